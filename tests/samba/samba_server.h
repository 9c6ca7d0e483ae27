// A real Samba server on the loopback interface for one test: its own configuration,
// port, state folders and user database in a temporary folder, nothing system-wide. It
// shares one folder as "data" to its own Samba user (the system's "nobody"), and is gone,
// every process of it, when the object is destroyed or the test process dies.
#pragma once

#include <memory>
#include <string>

#include "tests/support/child.h"
#include "tests/support/temp_dir.h"

namespace samba_testing {

struct ServerSettings {
  bool posix_locking = true;    // SMB byte-range locks taken as file locks
  bool kernel_oplocks = false;  // oplocks held as kernel leases
};

// The SMB client program (tests/samba/smb_client.py) connected to a server: one command
// line in, one answer line out (see the program for the commands).
class SmbClient {
 public:
  explicit SmbClient(int port);
  std::string command(const std::string& line);
  // The next answer to a command sent without waiting for it.
  void send(const std::string& line) { process_.send_line(line); }
  std::string answer(int timeout_ms = 60000) { return process_.read_line(timeout_ms); }

 private:
  testing_support::ChildProcess process_;
};

class SambaServer {
 public:
  inline static const std::string user = "nobody";
  inline static const std::string password = "delvoka-test";

  // Starts smbd sharing `shared_folder`, which the server's user must be able to reach;
  // returns once the server accepts connections (the test fails otherwise).
  explicit SambaServer(const std::string& shared_folder, ServerSettings settings = {});
  ~SambaServer();
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  const std::string& configuration() const { return configuration_; }
  int port() const { return port_; }
  bool running() const { return smbd_ != nullptr; }
  std::unique_ptr<SmbClient> connect() const { return std::make_unique<SmbClient>(port_); }

 private:
  void write_configuration(const std::string& shared_folder, ServerSettings settings);
  bool add_user();
  bool wait_until_listening();
  void stop();

  testing_support::TempDir state_;
  std::string configuration_;
  int port_ = 0;
  std::unique_ptr<testing_support::ChildProcess> smbd_;
};

// Whether this machine can run the server: root, smbd, smbpasswd and the client library.
std::string missing_for_samba();

// Gives the whole tree below `root` (and `root`) to the server's user, as the files of a
// share on a real server belong to the users who work in them.
void give_to_server_user(const std::string& root);

}  // namespace samba_testing
