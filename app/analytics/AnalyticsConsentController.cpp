/*
 * Keeps the user's analytics consent as a one-byte file and, for a grant, delivers an audit
 * message through the proxy. The dialog's answer arrives in OnConsentDialogResult, which stores
 * it, writes the audit, starts EventUpload and then releases whoever waits in AskForConsent. The
 * audit lies in a payload file until it is settled, so an upload cut short is taken up again by
 * InitializeInstance at a later start. Static flags cache the answer after the first read.
 */
#include "analytics/AnalyticsConsentController.h"

#include <chrono>
#include <filesystem>

#include "analytics/AnalyticsUpload.h"
#include "analytics/KafkaEvents.h"
#include "content/portal/PortalAPI.h"
#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Wait.h"
#include "engine/platform/DeviceInfo.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/singletons/Coroutiner.h"
#include "ui/cursors/CenterCursor.h"

namespace Varnok {

using engine::json::Json;

namespace {
// A settled audit is renamed, not deleted: analyticsConsentPayload becomes
// analyticsConsentPayload.sent or .failed. AuditIsOwed needs that trace, or it would write the
// audit anew at each start.
constexpr const char* kSent = ".sent";
constexpr const char* kFailed = ".failed";

// Clears the running flag however the upload routine ends (its host's death included).
struct UploadingFlag {
  // Refers to a static flag, which outlives the coroutine frame that holds this guard.
  bool& flag;
  explicit UploadingFlag(bool& f) : flag(f) { flag = true; }
  ~UploadingFlag() { flag = false; }
};

// A nullable field names its type beside the value, as Avro's JSON form of a union does: "Oslo"
// becomes {"string": "Oslo"}, while a missing value is a bare null.
Json StringUnion(const std::string& text) { return Json{{"string", text}}; }
Json FloatUnion(float value) { return Json{{"float", engine::json::Codec<float>::Write(value, {})}}; }
}  // namespace

std::string AnalyticsConsentController::ConsentFilepath() {
  return engine::platform::PersistentDataPath() + "/analyticsConsent";
}
std::string AnalyticsConsentController::ConsentEventFilepath() {
  return engine::platform::PersistentDataPath() + "/analyticsConsentPayload";
}

void AnalyticsConsentController::Reload() {
  // First byte 1 means granted, any other value refused. A missing or empty file leaves the flag
  // alone, which is false in a fresh process.
  if (auto bytes = engine::files::ReadAllBytes(ConsentFilepath()); bytes && !bytes->empty())
    _wasConsentGranted = (*bytes)[0] == 1;
  _initialized = true;
}

bool AnalyticsConsentController::WasConsentGranted() {
  // Loads on demand, so the answer can be asked for before the singleton is set up.
  if (!_initialized) Reload();
  return _wasConsentGranted;
}

// Tests only that the file exists, so a stored refusal also counts as asked.
bool AnalyticsConsentController::WasAskedForConsent() { return engine::files::Exists(ConsentFilepath()); }

// A grant with neither a waiting audit nor a settled one: its audit could not be written then.
bool AnalyticsConsentController::AuditIsOwed() {
  const std::string payload = ConsentEventFilepath();
  return WasConsentGranted() && !engine::files::Exists(payload) && !engine::files::Exists(payload + kSent) &&
         !engine::files::Exists(payload + kFailed);
}

void AnalyticsConsentController::InitializeInstance() {
  if (!_initialized) Reload();
  // Comes before the upload check, so an audit written here is sent in this same start.
  if (AuditIsOwed()) SaveConsentGrantedEvent();
  if (engine::files::FileExists(ConsentEventFilepath())) Coroutiner::RunCoroutine(EventUpload());
  if (consentDialog)
    consentDialog->OnAnyButtonClicked += engine::Bind(this, &AnalyticsConsentController::OnConsentDialogResult);
}

void AnalyticsConsentController::ShowConsentDialog() {
  auto instance = Instance();
  if (instance->consentDialog) instance->consentDialog->ShowWindow();
}

engine::Routine AnalyticsConsentController::AskForConsent() {
  // A second caller while the question is open shows no second dialog; both wait for the same
  // flag.
  if (!_consentQuestionPending) {
    _consentQuestionPending = true;
    // The reticle stays on while the question waits, so the answer buttons can be aimed at.
    Pano::Pointer::ForceVisible = true;
    ShowConsentDialog();
  }
  while (_consentQuestionPending) co_await engine::NextFrame{};
  co_await engine::NextFrame{};
}

void AnalyticsConsentController::OnConsentDialogResult(bool answer) {
  // The cached answer is set before the file is written, so it holds for this run even if storing
  // it fails.
  _wasConsentGranted = answer;
  _initialized = true;
  engine::files::CreateDirectories(engine::platform::PersistentDataPath());
  if (!engine::files::WriteAllBytes(ConsentFilepath(), {static_cast<uint8_t>(answer ? 1 : 0)}))
    engine::Log::Warning("analytics consent: the answer could not be stored; it is asked again at the next start");
  // A refusal produces no audit, and the upload starts only once the message is on disk.
  if (answer && SaveConsentGrantedEvent()) Coroutiner::RunCoroutine(EventUpload());
  // Lowered before the subscribers run, so they already see the question as closed.
  _consentQuestionPending = false;
  Pano::Pointer::ForceVisible = false;
  ActionExtentions::InvokeAndClear(E_OnConsentResolvedOneShot, E_OnConsentResolvedOneShot, answer);
}

// Deletes the stored answer only: the cached flag keeps its value for this run, and the audit
// files stay.
void AnalyticsConsentController::WipeConsent() { engine::files::Delete(ConsentFilepath()); }

std::optional<std::string> AnalyticsConsentController::BuildConsentMessage() {
  auto form = engine::Resources::LoadText("legal-documents/ConsentForm");
  auto schema = engine::Resources::LoadText("consentSchema");
  // A missing form or schema gives no message, while a missing or malformed dictionary throws;
  // SaveConsentGrantedEvent turns both into false.
  if (!form || !schema) return std::nullopt;
  auto dictionaryText = engine::Resources::LoadText("legal-documents/LegalDictionary");
  if (!dictionaryText) throw std::runtime_error("the legal-documents dictionary is missing");
  const Json dictionary = engine::json::Parse(*dictionaryText);
  if (!dictionary.is_object()) throw std::runtime_error("the legal-documents dictionary is not a JSON object");
  // Gives a version as text whatever its JSON type: "1.2" stays 1.2, the number 3 becomes "3", and
  // a missing or null entry becomes empty.
  auto version = [&dictionary](const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || it->is_null()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
  };

  Json consent = Json::object();
  consent["event_name"] = ConsentEventName;
  consent["device_guid"] = engine::platform::DeviceInfo::deviceUniqueIdentifier();
  consent["timestamp"] = KafkaEvents::UtcNowText();
  consent["consent_action"] = ConsentAction;
  consent["consent_form"] = *form;
  consent["terms_of_service_version"] = version("TermsOfService");
  consent["privacy_policy_version"] = version("PrivacyPolicy");
  const auto& geo = PortalAPI::geolocation();
  // Takes a pointer to member so that one null check serves all the text fields; without a
  // geolocation each of them is null.
  auto text = [&geo](const std::string GeolocationResponse::*member) {
    return geo ? StringUnion((*geo).*member) : Json(nullptr);
  };
  consent["continent"] = text(&GeolocationResponse::Continent);
  consent["continent_name"] = text(&GeolocationResponse::ContinentName);
  consent["country_code"] = text(&GeolocationResponse::CountryCode);
  consent["country_name"] = text(&GeolocationResponse::CountryName);
  consent["region_code"] = text(&GeolocationResponse::RegionCode);
  consent["region_name"] = text(&GeolocationResponse::RegionName);
  consent["city"] = text(&GeolocationResponse::City);
  consent["postal_code"] = text(&GeolocationResponse::PostalCode);
  consent["time_zone"] = text(&GeolocationResponse::TimeZone);
  consent["lat"] = geo ? FloatUnion(geo->Lat) : Json(nullptr);
  consent["lon"] = geo ? FloatUnion(geo->Lon) : Json(nullptr);

  Json message = Json::object();
  // The schema travels inside the message as a string, next to a records list that holds this one
  // consent.
  message["value_schema"] = RemoveWhitespace(*schema);
  message["records"] = Json::array({Json{{"value", std::move(consent)}}});
  return DumpCompact(message);
}

bool AnalyticsConsentController::SaveConsentGrantedEvent() {
  try {
    auto message = BuildConsentMessage();
    if (!message) return false;
    if (!engine::files::WriteAllText(ConsentEventFilepath(), *message)) {
      engine::Log::Error("analytics consent: the audit message could not be written");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("analytics consent: no audit message (") + e.what() +
                       "); it is written at the next start");
    return false;
  }
}

engine::Routine AnalyticsConsentController::EventUpload() {
  const std::string payload = ConsentEventFilepath();
  // Set-up and the dialog's answer can both start this routine; the flag keeps a second upload of
  // the same file from running beside the first.
  if (_isUploading || !engine::files::FileExists(payload)) co_return;
  UploadingFlag running(_isUploading);
  // Read once, so each retry sends the same text.
  auto body = engine::files::ReadAllText(payload);
  if (!body) co_return;
  // Passed to the renames so that a failing one does not throw out of the routine. The payload
  // then keeps its name and is found again at the next start.
  std::error_code ec;
  while (true) {
    // Each pass builds a new request. An accepted audit, or a refusal whose request still ended in
    // Success, is renamed to .sent; any other refusal is renamed to .failed and not retried. Any
    // other outcome waits 10 seconds and tries again, for as long as the routine lives.
    auto request = MakeProxyRequest(AppSettings::AnalyticsAuditEndpointName, *body);
    co_await engine::http::WaitForDone(request);
    const ProxyAnswer answer = ClassifyProxyAnswer(*request);
    if (answer == ProxyAnswer::Accepted || (answer == ProxyAnswer::Refused && request->GetResult() ==
                                                                                  engine::http::Result::Success)) {
      // Any answer the proxy gives without an error status counts as delivered.
      std::filesystem::rename(payload, payload + kSent, ec);
      break;
    }
    if (answer == ProxyAnswer::Refused) {
      engine::Log::Warning("analytics consent: the proxy refused the audit message (" +
                           std::to_string(request->ResponseCode()) + ")");
      std::filesystem::rename(payload, payload + kFailed, ec);
      break;
    }
    co_await engine::WaitSecondsRealtime{10};
  }
  co_await engine::NextFrame{};
}

// Resets memory only; the consent and audit files stay, and the next query reads the stored answer
// again.
void AnalyticsConsentController::Reset() {
  E_OnConsentResolvedOneShot.Clear();
  _wasConsentGranted = _consentQuestionPending = _initialized = _isUploading = false;
}

}  // namespace Varnok
