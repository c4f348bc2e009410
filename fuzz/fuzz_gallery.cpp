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
  std::string viaDocument = "refused", viaDom = "refused";
  try {
    auto document = engine::json::FromText<RemoteData>(text);
    // What was read can be written again.
    viaDocument = engine::json::ToText(document);
  } catch (const engine::json::FormatError& e) {
    // An error quotes at most an excerpt of the input.
    fuzz::Check(std::string_view(e.what()).size() < 400 + engine::limits::kErrorExcerptBytes, "long error text");
  }
  // The fast parser and the DOM read every text to the same records.
  try {
    RemoteData document;
    engine::json::Codec<RemoteData>::Read(engine::json::Parse(text), document, {});
    viaDom = engine::json::ToText(document);
  } catch (const engine::json::FormatError&) {
  }
  fuzz::Check(viaDocument == viaDom, "the document and the DOM read differently");
  try {
    std::shared_ptr<Varnok::UserInfo> user;
    engine::json::Codec<std::shared_ptr<Varnok::UserInfo>>::Read(engine::json::Parse(text), user, {});
  } catch (const engine::json::FormatError&) {
  }
  return 0;
}
