// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

  // Writes bytes to a file below the folder, creating missing folders.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void make_dirs(const std::string& relative) const;

 private:
  std::string path_;
};

// Test texts are UTF-8, names in files among them, whatever the platform's own narrow
// encoding is (the Windows build's std::filesystem speaks the ANSI code page).
std::filesystem::path as_path(const std::string& utf8);
std::string utf8_of(const std::filesystem::path& path);

// Reads a whole file by absolute path ("" when missing).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace testing_support
