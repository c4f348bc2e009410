#pragma once
// Local cache paths made from document ids. Every id of a document or link names a file
// only through these (engine::paths underneath): an id with a separator, "." or ".." names
// no file, the element that needs it is skipped (and logged) or counts as missing.
#include <optional>
#include <string>

namespace Varnok::CachePaths {

// folder + id + suffix; folder is trusted and ends in "/".
std::optional<std::string> Local(const std::string& folder, const std::string& id, const std::string& suffix = "");
// folder + "up_" + id + suffix: a newer version waiting to replace the file.
std::optional<std::string> Pending(const std::string& folder, const std::string& id, const std::string& suffix = "");
// folder + sub + "/" + id (animation textures live in a folder per spot).
std::optional<std::string> Nested(const std::string& folder, const std::string& sub, const std::string& id);
// folder + id + "/": a gallery's or project's folder.
std::optional<std::string> Folder(const std::string& parent, const std::string& id);
// One log line for a refused id (the id itself is not repeated).
void LogRefused(const char* what);
bool FileExists(const std::string& path);

}  // namespace Varnok::CachePaths
