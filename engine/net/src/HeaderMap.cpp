#include "engine/HeaderMap.h"

#include <algorithm>
#include <cctype>

namespace engine::http {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const HeaderMap::Entry* HeaderMap::Find(std::string_view name) const {
  for (const auto& e : entries_)
    if (EqualsIgnoreCase(e.first, name)) return &e;
  return nullptr;
}

void HeaderMap::Add(std::string_view name, std::string_view value) {
  if (auto* found = const_cast<Entry*>(Find(name))) {
    found->second.append(", ").append(value);
    return;
  }
  entries_.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> HeaderMap::Get(std::string_view name) const {
  if (const auto* e = Find(name)) return e->second;
  return std::nullopt;
}

bool HeaderMap::Contains(std::string_view name) const { return Find(name) != nullptr; }

}  // namespace engine::http
