#pragma once
// Base of the gallery document's identified records. Every record of the document reads
// with the same rules: keys exactly, then ignoring case, in document order; unknown keys
// ignored; a JSON null empties a member unless the member skips nulls; a value that does
// not fit fails the whole document (engine::json::FormatError).
//
// Texts hold no null: a JSON null reads as empty text. Lists that may be absent are
// RemoteList: none after a JSON null (and by default, unless the record says otherwise);
// readers treat none as empty through Items().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

template <class T>
using RemoteList = std::optional<std::vector<T>>;

template <class T>
const std::vector<T>& Items(const RemoteList<T>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

class RemoteObject {
 public:
  virtual ~RemoteObject() = default;

  std::string Id;  // unique within its list; compared ordinally
  std::string Name;

  static const engine::json::MemberTable<RemoteObject>& JsonTable();
};
