#pragma once
// One downloadable file of the gallery document: `Id` is the file's name (remote and in
// the cache folder), `Timestamp` its version; a different text means a changed file. A
// value record: copied, never shared.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Json.h"

struct ContentInfo {
  std::string Id;
  std::string OrigId;
  std::string Type;
  std::string Mime;
  std::string VersionId;
  std::string Timestamp;
  std::string OriginalName;
  std::string Name;
  std::optional<int64_t> Size;
  std::optional<int64_t> CreationDate;
  std::optional<int64_t> LastUpdateDate;

  bool operator==(const ContentInfo&) const = default;
  static const engine::json::MemberTable<ContentInfo>& JsonTable();
};
