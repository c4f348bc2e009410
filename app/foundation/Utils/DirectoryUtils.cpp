/*
 * Lists, searches and copies directories on top of one helper, Entries, which returns the files or
 * the subdirectories of a single directory in sorted order. The recursive functions call it twice
 * per level, first for files and then for subdirectories to descend into. Listing errors are
 * swallowed and shorten the result, while copying and trimming report bad input by throwing.
 */
#include "foundation/Utils/DirectoryUtils.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Varnok {

namespace fs = std::filesystem;

namespace {
// Entries of one directory, sorted by name, files or directories.
std::vector<fs::path> Entries(const fs::path& dir, bool directories) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // The type queries get their own error code, so an entry that cannot be examined is skipped
    // instead of ending the loop through ec.
    std::error_code typeError;
    const bool isDir = it->is_directory(typeError);
    const bool isFile = it->is_regular_file(typeError);
    if (directories ? isDir : isFile) out.push_back(it->path());
  }
  // Directory iteration has no defined order; sorting is what makes "first by name" in TryGetFile
  // hold.
  std::sort(out.begin(), out.end());
  return out;
}

void FindInto(const fs::path& dir, const std::string& pattern, std::vector<std::string>& out) {
  for (auto& file : Entries(dir, false))
    if (fnmatch(pattern.c_str(), file.filename().c_str(), 0) == 0) out.push_back(file.string());
  for (auto& sub : Entries(dir, true)) FindInto(sub, pattern, out);
}
}  // namespace

void DirectoryUtils::EnsureDirectoryExistance(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) fs::create_directories(path, ec);
}

bool DirectoryUtils::TryGetFile(const std::string& directory, const std::string& fileName,
                                std::optional<std::string>& path) {
  path.reset();
  for (auto& file : Entries(directory, false)) {
    // A prefix test: "map" accepts both "map.json" and "map2.json", and the former is returned
    // because '.' sorts before '2'.
    if (file.filename().string().rfind(fileName, 0) == 0) {
      path = file.string();
      return true;
    }
  }
  return false;
}

std::vector<std::string> DirectoryUtils::FindFilesRecursively(const std::string& path, const std::string& searchPattern) {
  std::vector<std::string> out;
  FindInto(path, searchPattern, out);
  return out;
}

void DirectoryUtils::TrimPathsToRelative(std::vector<std::string>& paths) {
  if (paths.empty()) throw std::invalid_argument("no paths to trim");
  // The cut is measured once, on the first path: "/home/p/Assets/a.png" gives 8, and then every
  // path loses 8 characters whatever it contains. A path shorter than the cut ends up empty.
  const size_t at = paths.front().find("Assets");
  if (at == std::string::npos) throw std::invalid_argument("the first path has no \"Assets\": " + paths.front());
  for (auto& p : paths) p.erase(0, std::min(at, p.size()));
}

void DirectoryUtils::CopyDirectory(const std::string& source, const std::string& destination, bool recursive) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) throw std::runtime_error("Source directory not found: " + source);
  fs::create_directories(destination, ec);
  for (auto& file : Entries(source, false)) {
    const fs::path target = fs::path(destination) / file.filename();
    // With copy_options::none an existing target is an error, so nothing is overwritten. Files
    // copied before the failure stay at the destination.
    if (!fs::copy_file(file, target, fs::copy_options::none, ec))
      throw std::runtime_error("cannot copy " + file.string() + " to " + target.string() +
                               (ec ? ": " + ec.message() : std::string()));
  }
  if (!recursive) return;
  for (auto& sub : Entries(source, true)) {
    // A destination inside the source is not copied into itself.
    if (fs::equivalent(sub, destination, ec)) continue;
    CopyDirectory(sub.string(), (fs::path(destination) / sub.filename()).string(), true);
  }
}

}  // namespace Varnok
