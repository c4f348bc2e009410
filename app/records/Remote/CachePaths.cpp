/*
 * Builds local cache paths from document ids and returns nullopt for a refused one, so callers
 * must test the result before using it.
 */
#include "records/Remote/CachePaths.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace Varnok::CachePaths {

std::optional<std::string> Local(const std::string& folder, const std::string& id, const std::string& suffix) {
  // The bare id is tested because a suffix could disguise it: ".." with ".jpg" would become
  // "...jpg".
  if (!engine::paths::IsSafeName(id)) return std::nullopt;
  return engine::paths::Join(folder, id + suffix);
}

std::optional<std::string> Pending(const std::string& folder, const std::string& id, const std::string& suffix) {
  if (!engine::paths::IsSafeName(id)) return std::nullopt;
  return engine::paths::Join(folder, "up_" + id + suffix);
}

std::optional<std::string> Nested(const std::string& folder, const std::string& sub, const std::string& id) {
  // Joined in two steps, so that sub and id are each handled as a single name.
  auto subFolder = engine::paths::Join(folder, sub);
  if (!subFolder) return std::nullopt;
  return engine::paths::Join(*subFolder, id);
}

std::optional<std::string> Folder(const std::string& parent, const std::string& id) {
  auto joined = engine::paths::Join(parent, id);
  if (!joined) return std::nullopt;
  // The closing slash lets the result serve as the folder of the other functions: "cache/" and
  // "g1" give "cache/g1/".
  return *joined + "/";
}

void LogRefused(const char* what) { engine::Log::Warning(std::string("Skipped a ") + what + " whose id names no file"); }

bool FileExists(const std::string& path) { return engine::files::FileExists(path); }

}  // namespace Varnok::CachePaths
