// The gallery document as the portal, a link or the cache hands it over, and the user
// record stored beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/RemoteData.h"
#include "engine/Json.h"
#include "engine/Limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto document = engine::json::FromText<RemoteData>(text);
    // What was read can be written again.
    (void)engine::json::ToText(document);
  } catch (const engine::json::FormatError& e) {
    // An error quotes at most an excerpt of the input.
    fuzz::Check(std::string_view(e.what()).size() < 400 + engine::limits::kErrorExcerptBytes, "long error text");
  }
  try {
    std::shared_ptr<Varnok::UserInfo> user;
    engine::json::Codec<std::shared_ptr<Varnok::UserInfo>>::Read(engine::json::Parse(text), user, {});
  } catch (const engine::json::FormatError&) {
  }
  return 0;
}
