#pragma once
// The one place where names from outside (portal ids, file names from documents and
// packages, user names) are turned into paths. Such a name must stay inside its folder:
// separators, ".", "..", absolute forms, NUL, empty names and names over limits::kNameBytes
// bytes are refused.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::paths {

class UnsafePathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `name` is one plain path component.
bool IsSafeName(std::string_view name);

// folder + name, where folder is trusted and name is outside input. A folder that does
// not end in "/" gets one. Empty optional when the name is unsafe.
std::optional<std::string> Join(std::string_view folder, std::string_view name);
// The same, throwing UnsafePathError (the message never repeats the name).
std::string JoinOrThrow(std::string_view folder, std::string_view name);

// Maps any text to a folder name that IsSafeName accepts; a safe name without "%" maps
// to itself, others get "%XX" escapes. Distinct inputs give distinct folder names. A name
// that would pass limits::kNameBytes keeps a prefix and ends in "%~" and a hash of the
// whole text.
std::string SafeFolderName(std::string_view name);

std::string FileName(std::string_view path);
std::string Directory(std::string_view path);
std::string WithoutExtension(std::string_view path);

}  // namespace engine::paths
