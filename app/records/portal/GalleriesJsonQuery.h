#pragma once
// The gallery query named by a tour link (share link, magic link, deep link): the query
// text appended to the portal's "/galleries" request, and the id under which the tour's
// gallery document is cached (id + ".json"). Values stay exactly as the link wrote them
// (still escaped); the id names a cache file only through engine::paths.
//
// JSON form: {"AbsoluteUri": link} alone; reading it sets AbsoluteUri, which parses again.
#include "engine/Seam.h"
#include <functional>
#include <optional>
#include <string>

#include "engine/Json.h"

namespace Varnok {

class GalleriesJsonQuery {
 public:
  // Reports a link without a gallery (error type, message); analytics, above the records,
  // fills it at start (scenes::ConnectSeams). Unset, nothing is reported.
  static inline engine::Seam<void(const std::string&, const std::string&)> ReportError{"GalleriesJsonQuery::ReportError"};

  GalleriesJsonQuery() = default;
  explicit GalleriesJsonQuery(const std::string& link);
  // A link already taken apart by the link handling: stackable only when the link says so.
  struct ParsedLink {
    std::string absoluteUri;
  };
  explicit GalleriesJsonQuery(const ParsedLink& link);

  // None until a link was set successfully; a text that is no absolute URI, or longer than
  // limits::kLinkBytes, is not stored.
  const std::optional<std::string>& AbsoluteUri() const { return _absoluteUri; }
  void SetAbsoluteUri(const std::string& link);

  std::string FullQuery;  // "?..." as the link carries it, "" without a query
  std::optional<std::string> GalleryId;
  std::optional<std::string> SharePublicId;
  std::optional<std::string> SpaceId;
  std::optional<std::string> RootSpaceId;
  std::optional<std::string> OrganizationSpaceId;
  std::optional<std::string> ShareType;  // "Project": a link to a whole project
  bool MagicLinkStackable = true;

  // GalleryId when not empty, else SharePublicId when not empty, else none.
  std::optional<std::string> Id() const;
  std::string ToString() const { return FullQuery; }
  std::string PrintForm() const;

  static const engine::json::MemberTable<GalleriesJsonQuery>& JsonTable();

 private:
  std::optional<std::string> _absoluteUri;
};

}  // namespace Varnok
