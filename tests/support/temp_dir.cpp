/*
 * Manages a scratch folder for one test and reads and writes files by UTF-8 path strings. Each
 * string goes through as_path before it reaches std::filesystem, so non-ASCII names are taken as
 * UTF-8 and not in the platform's narrow encoding. TempDir joins its paths with "/" and removes
 * the whole folder in its destructor.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/host.h"

namespace fs = std::filesystem;

namespace testing_support {

// Copying the bytes into a u8string makes the path constructor read them as UTF-8.
fs::path as_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() : path_(new_temporary_folder()) {}

TempDir::~TempDir() { remove_tree(path_); }

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  // The parent folders are created first because the ofstream in write_file does not create them.
  fs::create_directories(as_path(*this / relative).parent_path());
  write_file(*this / relative, bytes);
}

std::string TempDir::read(const std::string& relative) const { return read_file(*this / relative); }

bool TempDir::exists(const std::string& relative) const {
  std::error_code ignored;
  // symlink_status looks at a link itself, so a link whose target is gone still counts as
  // existing; an error gives a status that makes exists false, not an exception.
  return fs::exists(fs::symlink_status(as_path(*this / relative), ignored));
}

void TempDir::make_dirs(const std::string& relative) const {
  fs::create_directories(as_path(*this / relative));
}

std::string read_file(const std::string& path) {
  std::ifstream in(as_path(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(as_path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testing_support
