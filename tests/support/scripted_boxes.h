// The tests' box responder, which the window layer's library does not carry.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/boxes.h"

namespace ui {

// Answers from a script queued in advance and records every box, in order.
//  - OK boxes are answered OK and take nothing from the queue.
//  - A yes_no box takes the next queued answer; with none queued it throws
//    std::logic_error (a script that did not expect the question).
//  - A wait box takes the next queued wait script: poll up to `polls` times, sleeping
//    poll_interval_ms between polls (through the platform, so a test platform can
//    skip the sleep), then press the button. With none queued it polls until poll
//    returns true, at most unanswered_wait_polls times, then throws std::logic_error.
//  - A file choice takes the next queued file (nullopt: the dialog cancelled); with none
//    queued it throws std::logic_error.
class ScriptedBoxes final : public BoxResponder {
 public:
  void queue_answer(bool yes);
  void queue_wait_cancel_after(int polls);
  void queue_file(std::optional<std::string> path);

  const std::vector<BoxRequest>& boxes() const { return boxes_; }
  const std::vector<FileChoice>& file_choices() const { return file_choices_; }
  std::size_t pending_answers() const { return answers_.size() + waits_.size() + files_.size(); }

  int poll_interval_ms = 25;
  int unanswered_wait_polls = 100000;

  BoxAnswer show(const BoxRequest& box) override;
  bool wait(const BoxRequest& box, const std::function<bool()>& poll) override;
  std::optional<std::string> choose_file(const FileChoice& choice) override;

 private:
  std::vector<BoxRequest> boxes_;
  std::vector<FileChoice> file_choices_;
  std::deque<bool> answers_;
  std::deque<int> waits_;
  std::deque<std::optional<std::string>> files_;
};

}  // namespace ui
