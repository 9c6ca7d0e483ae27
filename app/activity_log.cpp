#include "app/activity_log.h"

#include "app/texts.h"
#include "runtime/error/callstack.h"
#include "runtime/files/fileio.h"
#include "runtime/values/routines.h"

namespace delvoka {

namespace {
constexpr int write_shared = rt::fo::write | rt::fo::deny_none;  // 65: others may read and write
}  // namespace

std::string one_line(const std::string& text) {
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '\r') {
      safe += "^M";
    } else if (c == '\n') {
      safe += "^J";
    } else {
      safe += c;
    }
  }
  return safe;
}

void LOGFILE(const std::string& file_name, const std::vector<std::string>& items) {
  ROUTINE("LOGFILE", "delvoka");
  std::string line = rt::DTOC(rt::DATE()) + " " + rt::TIME() + " : ";
  for (const auto& item : items) line += one_line(item) + "\t";
  line += rt::ZQ_EOL();

  if (!rt::FILE(file_name)) rt::FCLOSE(rt::FCREATE(file_name));
  const int handle = rt::FOPEN(file_name, write_shared);
  if (handle == -1) return;
  rt::FSEEK(handle, 0, 2);
  rt::FWRITE(handle, line, static_cast<long long>(line.size()));
  rt::FCLOSE(handle);
}

void log_activity(const std::string& text) { LOGFILE(texts().activity_log, {text}); }

}  // namespace delvoka
