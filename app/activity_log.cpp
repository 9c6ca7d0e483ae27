/*
 * Builds one time-stamped line from the items, appends it to a log file opened for shared writing
 * (creating the file first when missing), and keeps a per-process count of activity-log lines that
 * did not reach the file whole.
 */
#include "app/activity_log.h"

#include "app/delvoka.h"
#include "app/texts.h"
#include "runtime/files/fileio.h"
#include "runtime/text/codepage.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {
constexpr int write_shared = rt::fo::write | rt::fo::deny_none;  // 65: others may read and write
// Only log_activity raises it and nothing resets it, so a caller spots a new loss by comparing two
// readings.
long long lines_lost = 0;
}  // namespace

bool append_log_line(const std::string& file_name, const std::vector<std::string>& items) {
  std::string line = rt::DTOC(rt::DATE()) + " " + rt::TIME() + " : ";
  for (const auto& item : items) line += rt::caret_notation(item, rt::Controls::all) + "\t";
  line += rt::ZQ_EOL();

  if (!rt::FILE(file_name)) rt::FCLOSE(rt::FCREATE(file_name));
  const int handle = rt::FOPEN(file_name, write_shared);
  if (handle == -1) return false;
  rt::FSEEK(handle, 0, 2);
  const long long length = static_cast<long long>(line.size());
  const bool whole = rt::FWRITE(handle, line, length) == length;
  // The close runs even after a short write so the handle is released; true needs both the whole
  // write and the close.
  return rt::FCLOSE(handle) && whole;
}

bool log_activity(const std::string& text) {
  const bool written = LOGFILE(texts().activity_log, {text});
  if (!written) ++lines_lost;
  return written;
}

long long activity_lines_lost() { return lines_lost; }

}  // namespace delvoka
