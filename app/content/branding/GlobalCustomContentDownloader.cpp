/*
 * The JSON overload ignores both records and returns at once.
 */
#include "content/branding/GlobalCustomContentDownloader.h"

namespace Varnok {

void GlobalCustomContentDownloader::DownloadCustomContent(const engine::json::Json&, const engine::json::Json&) {}

}  // namespace Varnok
