#pragma once
// Whole-file helpers over std::filesystem. Writes replace the file whole: the text goes
// to a temporary beside the target, which is then renamed over it, so a reader never
// sees half a file and a failed write leaves the old file in place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::files {

bool Exists(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
std::optional<std::string> ReadAllText(const std::string& path);
std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path);
// Atomic replace (temporary file + rename). False on any failure.
bool WriteAllText(const std::string& path, const std::string& text);
bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool Delete(const std::string& path);
bool DeleteRecursive(const std::string& path);
// Files directly in the folder (not sub-folders), full paths, in name order.
std::vector<std::string> ListFiles(const std::string& folder);
int64_t FileLength(const std::string& path);

}  // namespace engine::files
