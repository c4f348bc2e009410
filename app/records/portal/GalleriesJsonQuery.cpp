/*
 * Checks a tour link and takes its query apart into the members of `GalleriesJsonQuery`. Both link
 * constructors and the JSON reader go through `SetAbsoluteUri`, so one set of checks covers them.
 * A refused link changes no member, while an accepted one is stored last, after its values were
 * read. `Id` then picks the identifier from those values.
 */
#include "records/portal/GalleriesJsonQuery.h"

#include <cctype>
#include <memory>

#include "engine/Limits.h"
#include "engine/Utf8.h"
#include "foundation/Extensions/Extensions.h"

namespace Varnok {

namespace {

// An absolute URI: a scheme, ":", and for hierarchical schemes an authority with a host.
// No blanks or control characters anywhere, and whole UTF-8 (the link is stored as JSON).
bool IsAbsoluteUri(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (unsigned char c : text)
    if (c <= ' ' || c == 0x7f) return false;
  // Bytes that do not survive decoding and encoding again are not whole UTF-8.
  if (engine::EncodeUtf8(engine::DecodeUtf8(text)) != text) return false;
  size_t colon = 0;
  while (colon < text.size() && (std::isalnum(static_cast<unsigned char>(text[colon])) || text[colon] == '+' ||
                                 text[colon] == '-' || text[colon] == '.'))
    ++colon;
  if (colon == text.size() || text[colon] != ':') return false;
  std::string rest = text.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) {
    size_t end = rest.find_first_of("/?#", 2);
    std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
    // Drops user information up to the last "@", so that only host and port are judged: "me@:80"
    // becomes ":80", which has no host and is refused.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    return !authority.empty() && authority[0] != ':';
  }
  // Without "//", any text after the colon is enough: "mailto:x" passes, "mailto:" does not.
  return !rest.empty();
}

// The query part, fragment excluded, with its "?"; "" when there is none.
std::string QueryPart(const std::string& link) {
  // The fragment goes first, because a "?" behind the "#" belongs to it: "a:b#c?d" has no query.
  std::string noFragment = link.substr(0, link.find('#'));
  auto q = noFragment.find('?');
  return q == std::string::npos ? std::string() : noFragment.substr(q);
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Testing both hex digits first keeps `std::stoi` from throwing. An incomplete escape such as
    // "%4" at the end is copied as it stands, and "+" is not turned into a blank.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<bool> ReadBool(std::string text) {
  auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && isBlank(text.front())) text.erase(text.begin());
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace

GalleriesJsonQuery::GalleriesJsonQuery(const std::string& link) { SetAbsoluteUri(link); }

GalleriesJsonQuery::GalleriesJsonQuery(const ParsedLink& link) {
  // Must come before the parse, which touches the switch only when the link carries the key; set
  // afterwards, it would overwrite the link's own choice.
  MagicLinkStackable = false;
  SetAbsoluteUri(link.absoluteUri);
}

void GalleriesJsonQuery::SetAbsoluteUri(const std::string& link) {
  try {
    if (link.size() > engine::limits::kLinkBytes || !IsAbsoluteUri(link)) return;
    const QueryDictionary query = UriExtensions::ParseQueryString(link);
    FullQuery = QueryPart(link);
    const std::pair<const char*, std::optional<std::string>*> keys[] = {
        {"galleryId", &GalleryId},     {"sharePublicId", &SharePublicId},
        {"spaceId", &SpaceId},         {"rootSpaceId", &RootSpaceId},
        {"organizationSpaceId", &OrganizationSpaceId}, {"shareType", &ShareType}};
    // A key the link lacks leaves its member as it was.
    for (auto& [key, member] : keys)
      if (auto v = UriExtensions::Get(query, key)) *member = *v;
    // Reads the members just filled, so it must follow the loop. A missing gallery is only
    // reported, except for a "Project" link; parsing continues and the link is still stored. The
    // message carries the unescaped link, the members keep the escaped text.
    if ((!GalleryId || GalleryId->empty()) && ShareType.value_or("") != "Project")
      if (ReportError) ReportError("GalleryJsonQuery error", "Query has no gallery defined:  [" + Unescape(link) + "]");
    // A value other than true or false, in any case, counts as true: "False" gives false, "0"
    // gives true.
    if (auto stackable = UriExtensions::Get(query, "magicLinkStackable"))
      MagicLinkStackable = ReadBool(*stackable).value_or(true);
    _absoluteUri = link;
  } catch (...) {
    // What was read so far stays; the link is not stored.
  }
}

std::optional<std::string> GalleriesJsonQuery::Id() const {
  if (GalleryId && !GalleryId->empty()) return GalleryId;
  if (SharePublicId && !SharePublicId->empty()) return SharePublicId;
  return std::nullopt;
}

std::string GalleriesJsonQuery::PrintForm() const {
  auto v = [](const std::optional<std::string>& s) { return s.value_or(""); };
  return "FullQuery: " + FullQuery + "\nSharePublicId: " + v(SharePublicId) + "\nSpaceId: " + v(SpaceId) +
         "\nShareType: " + v(ShareType) + "\nGalleryId: " + v(GalleryId) + "\nRootSpaceId: " + v(RootSpaceId) +
         "\nOrganizationSpaceId: " + v(OrganizationSpaceId) +
         "\nMagicLinkStackable: " + (MagicLinkStackable ? "True" : "False") + "\nId: " + v(Id()) + "\n";
}

const engine::json::MemberTable<GalleriesJsonQuery>& GalleriesJsonQuery::JsonTable() {
  static const auto t = engine::json::MemberTable<GalleriesJsonQuery>().Property(
      "AbsoluteUri",
      [](const GalleriesJsonQuery& q) { return q._absoluteUri; },
      [](GalleriesJsonQuery& q, const std::optional<std::string>& link) {
        // A null link is skipped, which leaves the object as it was.
        if (link) q.SetAbsoluteUri(*link);
      });
  return t;
}

}  // namespace Varnok
