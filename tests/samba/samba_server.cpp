/*
 * Runs a private smbd for the Samba tests and talks to it. SambaServer picks a free loopback port,
 * writes a configuration whose state directories all live under state_, adds the fixed user with
 * smbpasswd, then starts smbd in the foreground and waits until it accepts connections. stop, also
 * called from the destructor, ends smbd and then reaps the helper processes that were reparented
 * to this process. SmbClient drives a Python helper script over one line per request and one line
 * per reply. missing_for_samba gives the reason a test must skip, and give_to_server_user hands
 * the shared tree to the server's user.
 */
#include "tests/samba/samba_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace samba_testing {

namespace {

constexpr const char* smbd = "/usr/sbin/smbd";
constexpr const char* smbpasswd = "/usr/bin/smbpasswd";
constexpr const char* python = "/usr/bin/python3";

// A port on the loopback interface that nothing listens on now.
int free_port() {
  // sin_port stays 0 from the zero-initialised address, so bind lets the kernel choose a port, and
  // getsockname reads it back. If either call fails, 0 is returned.
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(probe);
  return port;
}

// True as soon as a TCP connect to the loopback port succeeds; used to poll for smbd.
bool accepts_connections(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return connected;
}

// The server's processes (its helpers have names of their own) whose parent is this
// process, ended or not.
std::vector<pid_t> server_children_of_this_process() {
  // Reads /proc/<pid>/stat for every numeric entry. Processes that have ended but are not yet
  // reaped are still listed there, which lets stop wait for them.
  std::vector<pid_t> found;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string line;
    std::getline(in, line);
    // The command name sits in parentheses and may itself contain spaces or ')', so the last ')'
    // ends it. The next fields are the state and then the parent pid.
    const std::size_t name_end = line.rfind(')');
    const std::size_t name_start = line.find('(');
    if (name_end == std::string::npos || name_start == std::string::npos) continue;
    const std::string name = line.substr(name_start + 1, name_end - name_start - 1);
    std::istringstream rest(line.substr(name_end + 1));
    std::string state, parent;
    rest >> state >> parent;
    const bool of_server = name.rfind("smbd", 0) == 0 || name == "cleanupd" || name.rfind("samba-", 0) == 0;
    if (of_server && parent == self) found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

}  // namespace

// Starts the Python client with the port, the user, the password and the share "data". Its first
// line must be "ready"; anything else records a failure, but construction still goes on.
SmbClient::SmbClient(int port)
    : process_({python, SMB_CLIENT_SCRIPT, std::to_string(port), SambaServer::user, SambaServer::password,
                "data"}) {
  const std::string ready = process_.read_line();
  if (ready != "ready") ADD_FAILURE() << "the SMB client did not connect: " << ready;
}

// Blocks until the helper answers; each request gets exactly one reply line.
std::string SmbClient::command(const std::string& line) {
  process_.send_line(line);
  return process_.read_line();
}

SambaServer::SambaServer(const std::string& shared_folder, ServerSettings settings) {
  // The port is chosen before the configuration is written, because the configuration names it.
  port_ = free_port();
  write_configuration(shared_folder, settings);
  // On failure smbd_ stays empty, so stop later does nothing.
  if (!add_user()) {
    ADD_FAILURE() << "smbpasswd could not add the server's user";
    return;
  }
  // The server dies with this process, whatever ends it; its children follow it. They
  // come to this process when the server ends before them, so that it can see them end.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  smbd_ = std::make_unique<testing_support::ChildProcess>(std::vector<std::string>{
      "/usr/bin/setpriv", "--pdeathsig", "KILL", smbd, "-F", "-s", configuration_, "-l", state_ / "log"});
  // A server that never listens records a failure but stays constructed; running is left to the
  // caller to check.
  if (!wait_until_listening()) ADD_FAILURE() << "smbd never accepted connections on port " << port_;
}

SambaServer::~SambaServer() { stop(); }

void SambaServer::write_configuration(const std::string& shared_folder, ServerSettings settings) {
  // The directories exist before the configuration points smbd at them.
  for (const char* folder : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log"})
    state_.make_dirs(folder);
  configuration_ = state_ / "smb.conf";
  std::ofstream conf(configuration_);
  conf << "[global]\n"
       << "  smb ports = " << port_ << "\n"
       << "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n"
       << "  server role = standalone server\n  map to guest = never\n"
       << "  load printers = no\n  printing = bsd\n  printcap name = /dev/null\n  disable spoolss = yes\n"
       << "  private dir = " << (state_ / "private") << "\n"
       << "  lock directory = " << (state_ / "lock") << "\n"
       << "  state directory = " << (state_ / "state") << "\n"
       << "  cache directory = " << (state_ / "cache") << "\n"
       << "  pid directory = " << (state_ / "pid") << "\n"
       << "  ncalrpc dir = " << (state_ / "ncalrpc") << "\n"
       << "  log file = " << (state_ / "log/smbd.log") << "\n"
       << "  posix locking = " << (settings.posix_locking ? "yes" : "no") << "\n"
       << "  kernel oplocks = " << (settings.kernel_oplocks ? "yes" : "no") << "\n"
       << "[data]\n  path = " << shared_folder << "\n  read only = no\n";
}

bool SambaServer::add_user() {
  // -s makes smbpasswd read the password from stdin, where it expects it twice; -c points it at
  // this server's configuration.
  testing_support::ChildProcess add({smbpasswd, "-L", "-c", configuration_, "-s", "-a", user});
  add.send_line(password);
  add.send_line(password);
  // The output is drained before waiting, so the child cannot block on a full pipe.
  add.read_all();
  return add.wait() == 0;
}

bool SambaServer::wait_until_listening() {
  // 600 tries 50 ms apart allow smbd about 30 seconds.
  for (int tries = 0; tries < 600; ++tries) {
    if (accepts_connections(port_)) return true;
    usleep(50000);
  }
  return false;
}

void SambaServer::stop() {
  // Does nothing if smbd never started or was already stopped, so the destructor can call it
  // again.
  if (!smbd_) return;
  kill(static_cast<pid_t>(smbd_->process_id()), SIGTERM);
  smbd_->read_all(20000);
  smbd_->wait();
  smbd_.reset();
  // Its children end once they see it gone, and come to this process to be waited for;
  // any that linger are ended here.
  for (int tries = 0; tries < 200; ++tries) {
    const std::vector<pid_t> left = server_children_of_this_process();
    if (left.empty()) return;
    for (pid_t child : left) {
      int status = 0;
      if (tries == 199) kill(child, SIGKILL);
      waitpid(child, &status, tries == 199 ? 0 : WNOHANG);
    }
    usleep(50000);
  }
}

std::string missing_for_samba() {
  // Checks are ordered: root first, then the three programs, then the impacket module. An empty
  // string means all are present.
  if (geteuid() != 0) return "the Samba tests start smbd and must run as root";
  for (const char* program : {smbd, smbpasswd, python})
    if (access(program, X_OK) != 0) return std::string(program) + " is missing (scripts/install-deps)";
  testing_support::ChildProcess probe({python, "-c", "import impacket.smbconnection"});
  probe.read_all();
  if (probe.wait() != 0) return "python3-impacket is missing (scripts/install-deps)";
  return std::string();
}

void give_to_server_user(const std::string& root) {
  const passwd* account = getpwnam(SambaServer::user.c_str());
  if (account == nullptr) throw std::runtime_error("no user " + SambaServer::user);
  auto give = [&](const std::filesystem::path& path) {
    // lchown changes a symbolic link itself rather than its target. The first failure throws and
    // leaves the rest of the tree unchanged.
    if (lchown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
      throw std::runtime_error("cannot give " + path.string() + " away");
  };
  // The root is given away first, then every entry below it.
  give(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) give(entry.path());
}

}  // namespace samba_testing
