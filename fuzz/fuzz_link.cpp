// Tour links (deep links, magic-code links, the "Location" of a resolved share code): the
// gallery query they name, and the stack of link queries as the device stores it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Json.h"
#include "foundation/Extensions/Extensions.h"
#include "records/portal/GalleriesJsonQuery.h"

using Varnok::GalleriesJsonQuery;

namespace {

void CheckQuery(const GalleriesJsonQuery& q, const std::string& link) {
  if (!q.AbsoluteUri()) return;
  fuzz::Check(*q.AbsoluteUri() == link, "the stored link is not the link given");
  fuzz::Check(q.FullQuery.empty() || (q.FullQuery[0] == '?' && link.find(q.FullQuery) != std::string::npos),
              "a query text the link does not hold");
  const auto id = q.Id();
  if (id) fuzz::Check(!id->empty() && (id == q.GalleryId || id == q.SharePublicId), "an id from no id key");
  // The query's JSON form reads back to the same query.
  const auto again = engine::json::FromText<GalleriesJsonQuery>(engine::json::ToText(q));
  fuzz::Check(again.AbsoluteUri() == q.AbsoluteUri() && again.FullQuery == q.FullQuery && again.Id() == q.Id() &&
                  again.MagicLinkStackable == q.MagicLinkStackable,
              "a stored link query does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const GalleriesJsonQuery query(text);
  CheckQuery(query, text);
  for (const auto& [key, value] : Varnok::UriExtensions::ParseQueryString(text))
    fuzz::Check(text.find(key) != std::string::npos, "a query key the link does not hold");
  // The stored stack ("dLinkQueries").
  try {
    const auto stack = engine::json::FromText<std::vector<std::shared_ptr<GalleriesJsonQuery>>>(text);
    for (const auto& q : stack)
      if (q && q->AbsoluteUri()) CheckQuery(*q, *q->AbsoluteUri());
  } catch (const engine::json::FormatError&) {
  }
  return 0;
}
