/*
 * Implements the in-memory toolkit. Windows are MemoryWindow objects, and boxes go to the options'
 * responder or else to a terminal responder made on first use. process_messages drains the queue
 * that post fills.
 */
#include <iostream>

#include "ui/memory/memory_toolkit_impl.h"
#include "ui/memory/memory_window.h"

namespace ui::memory {

MemoryToolkit::MemoryToolkit(Options options) : options_(std::move(options)) {}

std::unique_ptr<core::WindowPort> MemoryToolkit::create_window(const WindowDefinition& window,
                                                               core::WindowHooks hooks) {
  return std::make_unique<MemoryWindow>(*this, window, std::move(hooks));
}

BoxResponder& MemoryToolkit::own_boxes() {
  if (options_.boxes != nullptr) return *options_.boxes;
  if (!terminal_) terminal_ = std::make_unique<TerminalBoxes>(std::cin, std::cout);
  return *terminal_;
}

void MemoryToolkit::process_messages() {
  if (options_.between_events) options_.between_events();
  while (!posted_.empty()) {
    // Taken off the queue before it runs, so an event that posts another only appends to it, and
    // the loop runs the new one too.
    auto event = std::move(posted_.front());
    posted_.pop_front();
    event();
  }
}

std::unique_ptr<core::Toolkit> make_toolkit(Options options) {
  return std::make_unique<MemoryToolkit>(std::move(options));
}

void install(Options options) { core::install_toolkit(make_toolkit(std::move(options))); }

}  // namespace ui::memory
