// Samba keeps its SMB clients' share modes in its own tables: they reach neither the
// local share-mode locks nor the kernel, so the layer asks the server's status tool.
// Only a server that root started is asked, only about its own configuration file when
// that file is root's alone, and only through the status tool at its fixed place: nothing
// an ordinary user or the data tree can arrange changes what runs as the tool.
#include "runtime/os/posix/samba_share_modes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "runtime/os/posix/json.h"
#include "runtime/os/posix/procfs.h"
#include "runtime/os/posix/program.h"

namespace os::posix {

namespace {

constexpr const char* status_tool = "/usr/bin/smbstatus";
constexpr auto status_time_limit = std::chrono::seconds(10);
constexpr std::size_t largest_report = 64u << 20;

// The real user id from a /proc/PID/status text; -1 when it cannot be read.
long real_user_of(const std::string& status) {
  const std::size_t line = status.find("\nUid:");
  if (line == std::string::npos) return -1;
  return std::strtol(status.c_str() + line + 5, nullptr, 10);
}

// The configuration file named on a server's command line ("" for the built-in one).
std::string configuration_named(const std::string& command_line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < command_line.size();) {
    const std::size_t end = command_line.find('\0', at);
    words.push_back(command_line.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::string named;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool takes_next = word == "-s" || word == "--configfile";
    if (takes_next && i + 1 < words.size()) {
      named = words[++i];
    } else if (word.rfind("--configfile=", 0) == 0) {
      named = word.substr(13);
    } else if (word.rfind("-s", 0) == 0 && word.size() > 2 && word[2] != '-') {
      named = word.substr(2);
    }
  }
  return named;
}

// A configuration the status tool may be pointed at: root's regular file that no one
// else may change.
bool trusted_configuration(const std::string& path) {
  if (path.empty()) return true;
  struct stat info {};
  if (path[0] != '/' || stat(path.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

struct RunningServers {
  std::vector<std::string> configurations;  // "" stands for the built-in one
  bool untrusted = false;                   // a root server names a file we will not use
  std::vector<std::string> processes;       // /proc folders of every smbd process
};

// The Samba servers root runs on this machine, by their configurations.
RunningServers running_samba_servers() {
  RunningServers found;
  OpenDir proc(opendir("/proc"));
  if (!proc) return found;
  while (const dirent* process = readdir(proc.get())) {
    if (!is_pid(process->d_name)) continue;
    const std::string folder = std::string("/proc/") + process->d_name;
    if (read_small_file(folder + "/comm") != "smbd\n") continue;
    found.processes.push_back(folder);
    if (real_user_of(read_small_file(folder + "/status")) != 0) continue;
    const std::string configuration = configuration_named(read_small_file(folder + "/cmdline"));
    if (!trusted_configuration(configuration)) {
      found.untrusted = true;
    } else if (std::find(found.configurations.begin(), found.configurations.end(), configuration) ==
               found.configurations.end()) {
      found.configurations.push_back(configuration);
    }
  }
  return found;
}

std::optional<std::uint32_t> hex_field(const json::Value& open, const char* name) {
  const json::Value* field = open.member(name);
  const json::Value* hex = field != nullptr ? field->member("hex") : nullptr;
  if (hex == nullptr || hex->kind != json::Value::Kind::string || hex->text.size() < 3 ||
      hex->text.size() > 10 || hex->text.compare(0, 2, "0x") != 0)
    return std::nullopt;
  std::uint32_t bits = 0;
  for (std::size_t i = 2; i < hex->text.size(); ++i) {
    const char c = hex->text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    bits = bits << 4 | static_cast<std::uint32_t>(digit);
  }
  return bits;
}

bool names_file(const json::Value& entry, const FileId& file) {
  const json::Value* id = entry.member("fileid");
  if (id == nullptr) return false;
  const json::Value* device = id->member("devid");
  const json::Value* inode = id->member("inode");
  if (device == nullptr || inode == nullptr) return false;
  return device->whole_number() == file.device && inode->whole_number() == file.inode;
}

// Whether a server process may hold the file: smbd keeps a descriptor for every open of
// its clients, so when every server process could be looked into and none holds one,
// no client has the file open and the status tool need not run. (Samba keeps an open
// without a descriptor only for a durable handle, which it grants only without posix
// locking: a share the tool must not be used on.)
bool maybe_held_by(const std::vector<std::string>& processes, const FileId& file) {
  for (const std::string& folder : processes) {
    const int process_folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (process_folder < 0) continue;  // ended meanwhile
    const DescriptorLook look = look_through_descriptors(
        process_folder, [&](const struct stat& held) { return id_of(held) == file; });
    close(process_folder);
    if (look != DescriptorLook::finished) return true;
  }
  return false;
}

// Asks the server of one configuration, in JSON first; where that fails (Samba 4.17's
// JSON writer aborts on an open with an access right it cannot name) in the text form.
// The failure is the text form's when neither answers.
Result<bool> ask_server(const std::string& configuration, const FileId& file, Access access, Share share) {
  std::vector<std::string> command{status_tool};
  if (!configuration.empty()) command.insert(command.end(), {"-s", configuration});
  command.push_back("-L");
  command.push_back("--json");
  auto report = run_program(command, status_time_limit, largest_report);
  if (report.ok()) {
    auto refused = report_names_refusing_open(report.value(), file, access, share);
    if (refused.ok()) return refused;
  }
  command.pop_back();
  report = run_program(command, status_time_limit, largest_report);
  if (!report.ok()) return Result<bool>::failure(report.code());
  const auto is_the_file = [&](const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && id_of(info) == file;
  };
  return text_report_names_refusing_open(report.value(), is_the_file, access, share);
}

}  // namespace

bool share_modes_conflict(std::uint32_t their_access, std::uint32_t their_share, Access access, Share share) {
  constexpr std::uint32_t reads = smb::read_data | smb::execute;
  constexpr std::uint32_t writes = smb::write_data | smb::append_data;
  if ((their_access & (reads | writes | smb::delete_access)) == 0) return false;
  const bool we_read = access != Access::write;
  const bool we_write = access != Access::read;
  if (we_read && (their_share & smb::share_read) == 0) return true;
  if (we_write && (their_share & smb::share_write) == 0) return true;
  const bool others_may_read_and_write = share == Share::shared;
  if ((their_access & (reads | writes)) != 0 && !others_may_read_and_write) return true;
  return (their_access & smb::delete_access) != 0;
}

Result<bool> report_names_refusing_open(std::string_view report, const FileId& file, Access access,
                                        Share share) {
  const auto parsed = json::parse(report);
  if (!parsed || parsed->kind != json::Value::Kind::object) return Result<bool>::failure(code::invalid_data);
  const json::Value* files = parsed->member("open_files");
  if (files == nullptr) return false;  // nothing open: this version leaves the member out
  if (files->kind != json::Value::Kind::object) return Result<bool>::failure(code::invalid_data);
  for (const auto& [path, entry] : files->members) {
    (void)path;
    if (!names_file(entry, file)) continue;
    const json::Value* opens = entry.member("opens");
    if (opens == nullptr || opens->kind != json::Value::Kind::object)
      return Result<bool>::failure(code::invalid_data);
    for (const auto& [key, open] : opens->members) {
      (void)key;
      const auto their_share = hex_field(open, "sharemode");
      const auto their_access = hex_field(open, "access_mask");
      if (!their_share || !their_access) return Result<bool>::failure(code::invalid_data);
      if (share_modes_conflict(*their_access, *their_share, access, share)) return true;
    }
  }
  return false;
}

Result<bool> held_by_file_server_client(const std::string& path, Access access, Share share) {
  const RunningServers servers = running_samba_servers();
  if (servers.configurations.empty() && !servers.untrusted) return false;
  auto found = existing_path(path);
  if (!found.ok()) return false;  // what does not exist is held by no one
  struct stat info {};
  if (stat(found->c_str(), &info) != 0) return false;
  const FileId file = id_of(info);
  if (!maybe_held_by(servers.processes, file)) return false;
  for (const std::string& configuration : servers.configurations) {
    auto refused = ask_server(configuration, file, access, share);
    if (!refused.ok() || refused.value()) return refused;
  }
  // A server whose configuration we will not hand to the status tool cannot be asked.
  if (servers.untrusted) return Result<bool>::failure(code::access_denied);
  return false;
}

}  // namespace os::posix
