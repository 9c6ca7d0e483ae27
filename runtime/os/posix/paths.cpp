/*
 * Turns a spelled path into the file system's own spelling, matching each component exactly and
 * otherwise taking the one folder entry equal to it with ASCII letters folded. resolve_path first
 * tries the whole path in one fstatat and only walks component by component when that fails. The
 * walk is what tells code 2 (only the last component is missing) from code 3 (a folder above it is
 * missing or is not a folder). existing_path and existing_entry build on resolve_path and turn a
 * missing entry into a failure.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "runtime/os/posix/posix_internal.h"

namespace os::posix {

namespace {

// Both separators split, and empty components are dropped: "\\x//y/" gives absolute true and the
// parts "x" and "y".
std::vector<std::string> split_components(const std::string& spelled, bool& absolute) {
  std::vector<std::string> parts;
  std::string current;
  absolute = !spelled.empty() && (spelled[0] == '/' || spelled[0] == '\\');
  for (char c : spelled) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// An empty base keeps a relative path relative, and a base of "/" avoids a doubled slash.
std::string join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base == "/") return "/" + name;
  return base + "/" + name;
}

// The one entry of `folder` that equals `name` with ASCII letters folded.
Result<std::string> find_in(const std::string& folder, const std::string& name) {
  // An empty folder is the current directory, reached while a relative path is still being built.
  OpenDir dir(opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return Result<std::string>::failure(from_errno(errno));
  return find_folded(name, next_name_of(dir.get()));
}

// stat follows links, so a link to a folder counts as a folder; any failure counts as not a
// folder.
bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_component(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result<ResolvedPath> resolve_path(const std::string& spelled) {
  bool absolute = false;
  std::vector<std::string> parts = split_components(spelled, absolute);
  // Rebuilding the path normalises its separators, so "a\\b//c" is tried as "a/b/c".
  std::string direct = absolute ? "/" : "";
  for (const auto& part : parts) direct = join(direct, part);
  if (direct.empty()) direct = ".";

  // Fast path: when the whole path exists as spelled, every component matched exactly.
  struct stat info {};
  // With AT_SYMLINK_NOFOLLOW a final link is described itself rather than its target, which is the
  // lstat data that described promises.
  if (fstatat(AT_FDCWD, direct.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return ResolvedPath{direct, code::ok, true, info};
  }

  std::string built = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string exact = join(built, part);
    // "." and ".." are taken as spelled, without being looked up or folded.
    if (part == "." || part == ".." || fstatat(AT_FDCWD, exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      built = exact;
    } else {
      // The errno left by the fstatat above; only "not there" leads to a folded search, and
      // anything else, such as a refused permission, fails the call.
      if (errno != ENOENT && errno != ENOTDIR) return Result<ResolvedPath>::failure(from_errno(errno));
      // A component cannot be searched for when what was built so far is not a folder, so the
      // answer is code 3.
      if (!is_directory(built)) return ResolvedPath{exact, code::path_not_found};
      auto found = find_in(built, part);
      if (found.code() == code::file_not_found)
        return ResolvedPath{exact, last ? code::file_not_found : code::path_not_found};
      if (!found.ok()) return Result<ResolvedPath>::failure(found.code());
      built = join(built, found.value());
    }
    // Each component but the last must be a folder, so "notes.txt/x" stops at "notes.txt" with
    // code 3.
    if (!last && !is_directory(built)) return ResolvedPath{built, code::path_not_found};
  }
  // The slow path leaves described false, and existing_entry fills in the lstat data.
  return ResolvedPath{built.empty() ? "." : built, code::ok};
}

Result<ResolvedPath> existing_entry(const std::string& spelled) {
  auto resolved = resolve_path(spelled);
  if (!resolved.ok()) return resolved;
  if (resolved->missing != code::ok) return Result<ResolvedPath>::failure(resolved->missing);
  if (!resolved->described) {
    // Only the slow path gets here, so the entry is described just once.
    if (lstat(resolved->path.c_str(), &resolved->info) != 0)
      return Result<ResolvedPath>::failure(from_errno(errno));
    resolved->described = true;
  }
  return resolved;
}

Result<std::string> existing_path(const std::string& spelled) {
  auto resolved = resolve_path(spelled);
  if (!resolved.ok()) return Result<std::string>::failure(resolved.code());
  if (resolved->missing != code::ok) return Result<std::string>::failure(resolved->missing);
  return std::move(resolved->path);
}

}  // namespace os::posix
