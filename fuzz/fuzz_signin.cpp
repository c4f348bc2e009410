// The portal's answers to device pairing (the code, each poll of the exchange) and to the
// device sign-in, and the pairing outcome as the device stores it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "engine/Json.h"
#include "records/LoginPlugin/UserInfo.h"

namespace {

template <class T>
void ReadAnswer(const std::string& text) {
  try {
    const T answer = engine::json::FromText<T>(text);
    (void)engine::json::ToText(answer);
  } catch (const engine::json::FormatError&) {
  }
}

void CheckStoredForm(const std::string& publicId) {
  // The exchange's public id is kept as the pairing's login and read back at start.
  const Varnok::LogInData paired(0, 0, "", "", publicId, "");
  const Varnok::LogInData stored(paired.ToParamString());
  fuzz::Check(stored.PrimaryCredential.value_or("") == publicId, "a public id does not read back as stored");
  fuzz::Check(stored.UserName.value_or("").empty() && stored.SecondaryCredential.value_or("").empty(),
              "a public id spilled into another stored field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReadAnswer<Varnok::PairingCodeResponse>(text);
  ReadAnswer<Varnok::SignInResponse>(text);
  try {
    const auto exchange = engine::json::FromText<Varnok::ExchangeCredentialsResponse>(text);
    CheckStoredForm(exchange.PublicId);
  } catch (const engine::json::FormatError&) {
  }
  // The stored form read back, whatever another version wrote.
  try {
    const Varnok::LogInData stored(text);
    const Varnok::LogInData again(stored.ToParamString());
    fuzz::Check(again.ToParamString() == stored.ToParamString(), "the stored pairing does not read back the same");
  } catch (const std::invalid_argument&) {
  }
  CheckStoredForm(text);
  return 0;
}
