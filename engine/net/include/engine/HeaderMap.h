#pragma once
// Response headers: names looked up ignoring case, kept in arrival order. A name that
// comes more than once holds one entry whose values are joined with ", " (so Count() is
// the number of distinct names).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::http {

class HeaderMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  void Add(std::string_view name, std::string_view value);
  std::optional<std::string> Get(std::string_view name) const;
  bool Contains(std::string_view name) const;
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  const std::vector<Entry>& Entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  const Entry* Find(std::string_view name) const;
  std::vector<Entry> entries_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace engine::http
