#pragma once
// Directory and list helpers.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Varnok {

struct DirectoryUtils {
  // Creates the directory (and its parents) when it does not exist.
  static void EnsureDirectoryExistance(const std::string& path);
  // The first file (by name) of the directory itself whose name starts with fileName.
  static bool TryGetFile(const std::string& directory, const std::string& fileName, std::optional<std::string>& path);
  // The directory's files matching the pattern (shell wildcards), then each subdirectory's
  // in turn (by name), depth first.
  static std::vector<std::string> FindFilesRecursively(const std::string& path, const std::string& searchPattern);
  // Cuts from every path as many leading characters as precede "Assets" in the first.
  // Throws std::invalid_argument for an empty list or a first path without "Assets".
  static void TrimPathsToRelative(std::vector<std::string>& paths);
  // Copies the directory's files (and, recursive, its subdirectories) into destination.
  // Throws std::runtime_error for a missing source or a file already at the destination.
  static void CopyDirectory(const std::string& source, const std::string& destination, bool recursive);
};

struct ListExtensions {
  template <class T>
  static void Swap(std::vector<T>& list, size_t a, size_t b) {
    std::swap(list.at(a), list.at(b));
  }
};

}  // namespace Varnok
