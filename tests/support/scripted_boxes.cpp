/*
 * Implements the scripted responder: the queue_* calls fill three FIFO queues before the code
 * under test runs, and show, wait and choose_file each record the request first and then take from
 * their own queue in order. When the script runs out, the call throws std::logic_error, so a box
 * the test did not expect fails it.
 */
#include "tests/support/scripted_boxes.h"

#include <stdexcept>

#include "runtime/os/os.h"

namespace ui {

void ScriptedBoxes::queue_answer(bool yes) { answers_.push_back(yes); }

// A negative count is stored as 0, so that wait returns false at once without calling poll.
void ScriptedBoxes::queue_wait_cancel_after(int polls) { waits_.push_back(polls < 0 ? 0 : polls); }

void ScriptedBoxes::queue_file(std::optional<std::string> path) { files_.push_back(std::move(path)); }

std::optional<std::string> ScriptedBoxes::choose_file(const FileChoice& choice) {
  file_choices_.push_back(choice);
  if (files_.empty()) throw std::logic_error("no file queued for the dialog: " + choice.title);
  std::optional<std::string> path = std::move(files_.front());
  files_.pop_front();
  return path;
}

BoxAnswer ScriptedBoxes::show(const BoxRequest& box) {
  boxes_.push_back(box);
  if (box.kind != BoxKind::yes_no) return BoxAnswer::ok;
  if (answers_.empty()) throw std::logic_error("no answer queued for the question: " + box.text);
  const bool yes = answers_.front();
  answers_.pop_front();
  return yes ? BoxAnswer::yes : BoxAnswer::no;
}

bool ScriptedBoxes::wait(const BoxRequest& box, const std::function<bool()>& poll) {
  boxes_.push_back(box);
  const bool scripted = !waits_.empty();
  // Unscripted waits poll until the limit; with the defaults, 100000 polls at 25 ms is 2500 s,
  // about 42 minutes, before the throw.
  const int limit = scripted ? waits_.front() : unanswered_wait_polls;
  if (scripted) waits_.pop_front();
  for (int polls = 0; polls < limit; ++polls) {
    if (poll()) return true;
    os::platform().sleep_ms(poll_interval_ms);
  }
  if (scripted) return false;
  throw std::logic_error("a wait box was never answered: " + box.text);
}

}  // namespace ui
