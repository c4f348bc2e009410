/*
 * Implements the helpers that are not templates: angle conversion, query-string parsing, a search
 * through scene children and path trimming. They keep no state between calls.
 */
#include "foundation/Extensions/Extensions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Varnok {

glm::vec3 Vector3Extensions::CylindricalToCartesian(const glm::vec3& c) {
  const float k = 0.017453292f;
  float lon = c.x * k, lat = c.y * k, r = c.z;
  // The latitude's cosine shrinks the horizontal part and its sine gives the height: (90, 0, 2)
  // comes out at about (2, 0, 0).
  return {r * std::cos(lat) * std::sin(lon), r * std::sin(lat), r * std::cos(lat) * std::cos(lon)};
}

glm::vec2 Vector3Extensions::CartesianToCylindrical(const glm::vec3& p, bool) {
  const float k = 57.29578f;
  // Passing x before z puts longitude 0 on +z, so (1, 0, 0) gives about (90, 0). The radius is not
  // returned, and a round trip has to keep it separately.
  return {std::atan2(p.x, p.z) * k, std::atan2(p.y, std::sqrt(p.x * p.x + p.z * p.z)) * k};
}

namespace {
// Empty pieces are dropped, so "a=1&&b=2" yields two parts.
std::vector<std::string> Split(const std::string& s, const std::string& seps) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (seps.find(c) != std::string::npos) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
}  // namespace

QueryDictionary UriExtensions::ParseQueryString(const std::optional<std::string>& uri) {
  if (!uri) throw std::invalid_argument("uri");
  QueryDictionary out;
  // The query ends at the fragment; a "?" inside the fragment starts none.
  std::string link = uri->substr(0, uri->find('#'));
  auto q = link.find('?');
  if (q == std::string::npos) return out;
  std::string query = link.substr(q);
  size_t start = query.find_first_not_of('?');
  if (start == std::string::npos) return out;
  for (auto& part : Split(query.substr(start), "&;")) {
    // The key is the first run without "="; the value is the rest after the "=" signs that
    // follow the key, its own "=" kept (padded ids such as "YWJj==" end in them).
    const size_t keyStart = part.find_first_not_of('=');
    if (keyStart == std::string::npos) continue;  // only "=" characters: no key to take
    // Without a "=" find returns npos, and min turns that into the part's length: "flag" becomes
    // the key "flag" with an empty value.
    const size_t keyEnd = std::min(part.find('=', keyStart), part.size());
    const std::string key = part.substr(keyStart, keyEnd - keyStart);
    // For "id=YWJj==" the key ends at 2 and the value starts at 3, giving "YWJj==".
    const size_t valueStart = std::min(part.find_first_not_of('=', keyEnd), part.size());
    const std::string value = part.substr(valueStart);
    bool merged = false;
    for (auto& [k, v] : out) {
      if (k == key) {
        // A repeated key keeps its first position and collects its values: "a=1&b=3&a=2" gives a
        // as "1,2", then b. Nothing is percent-decoded.
        v += "," + value;
        merged = true;
        break;
      }
    }
    if (!merged) out.emplace_back(key, value);
  }
  return out;
}

std::optional<std::string> UriExtensions::Get(const QueryDictionary& d, const std::string& key) {
  for (auto& [k, v] : d)
    if (k == key) return v;
  return std::nullopt;
}

std::shared_ptr<engine::Object> TransformExtensions::FindDescendant(const std::shared_ptr<engine::Object>& t,
                                                                     const std::string& name) {
  if (!t) return nullptr;
  for (auto& child : t->children()) {
    // A child is compared before its own subtree, and that subtree is searched before the next
    // sibling, so a deep match under the first child wins over a later sibling.
    if (child->name() == name) return child;
    if (auto f = FindDescendant(child, name)) return f;
  }
  return nullptr;
}

std::string PathUtils::ToRelative(const std::string& path) {
  auto pos = path.find("Assets");
  if (pos == std::string::npos) throw std::out_of_range("path");
  // "/work/Assets/a.png" becomes "Assets/a.png"; the search is case-sensitive.
  return path.substr(pos);
}

}  // namespace Varnok
