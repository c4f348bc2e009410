// The developer gateway file ("gateway.txt" in the app's data folder): the portal address,
// key and app id every request then uses.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "DevMode/DebugCredentials.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"

using Varnok::DebugCredentials;

namespace {

// What the HTTP layer refuses in a header value.
bool HeaderSafe(const std::string& value) { return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::DataFolder("gateway");
  {
    std::ofstream out(DebugCredentials::GATEWAY_DEV_SETTING_FILE(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fuzz::Fail("cannot write the gateway file");
  }
  DebugCredentials::Reset();
  DebugCredentials::ReadOverride();
  const size_t firstLineEnd = text.find_first_of("\r\n");
  if (firstLineEnd == 0 || text.empty()) fuzz::Check(!DebugCredentials::Exists, "a file without an address overrides");
  if (DebugCredentials::Exists) {
    const auto override = DebugCredentials::Override();
    fuzz::Check(override.has_value(), "an override that gives no gateway");
    fuzz::Check(DebugCredentials::IsAcceptableGateway(override->Url), "an override to an address it may not use");
    fuzz::Check(override->Url.empty() || override->Url.back() != '/', "an address with a trailing slash");
    // Key and app id go out as request headers.
    fuzz::Check(HeaderSafe(override->Key) && HeaderSafe(override->AppId), "a key or app id no header can carry");
  } else {
    fuzz::Check(!DebugCredentials::Override().has_value(), "no file, yet an override");
  }
  (void)DebugCredentials::IsAcceptableGateway(text);
  return 0;
}
