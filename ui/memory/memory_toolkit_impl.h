// The in-memory toolkit's parts that the name dispatch and the operator share.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ui/core/toolkit.h"
#include "ui/memory_toolkit.h"

namespace ui::memory {

class MemoryToolkit final : public core::Toolkit {
 public:
  explicit MemoryToolkit(Options options);

  std::string name() const override { return "in-memory window"; }

  std::unique_ptr<core::WindowPort> create_window(const WindowDefinition& window,
                                                  core::WindowHooks hooks) override;
  BoxResponder& own_boxes() override;
  // Runs the posted events, also those that the events post, until none is left.
  void process_messages() override;

  void post(std::function<void()> event) { posted_.push_back(std::move(event)); }
  const Options& options() const { return options_; }

 private:
  Options options_;
  std::unique_ptr<BoxResponder> terminal_;
  std::deque<std::function<void()>> posted_;
};

std::unique_ptr<core::Toolkit> make_toolkit(Options options);

}  // namespace ui::memory
