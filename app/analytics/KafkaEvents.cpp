/*
 * Builds the analytics records and their JSON form. Creating an event first runs the base
 * constructor, which takes a snapshot of device, user, viewer and location; the event's own
 * constructor then adds its id, name and fields. Values meant for a nullable field are put into
 * small wrapper types, and the member tables write each one under its type name. The identity
 * source and Viewer are shared static hooks that should be set before the first event, since
 * without them the identifiers are empty and the viewer counts as absent. Ids come from two
 * counters under one lock.
 */
#include "analytics/KafkaEvents.h"

#include <chrono>
#include <cstdio>

#include "records/LoginPlugin/UserInfo.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "records/Remote/BoundingBox.h"
#include "content/portal/PortalAPI.h"
#include "engine/platform/DeviceInfo.h"
#include "foundation/startup/Temp.h"

namespace Varnok {

using engine::json::Json;
using engine::json::MemberTable;

namespace {

// The overloads pick the wrapper by argument type. An optional that is never given a wrapper stays
// unset, which differs from a wrapped empty string or zero.
KafkaEvents::OptString Wrap(std::string text) { return KafkaEvents::StringWrap{std::move(text)}; }
KafkaEvents::OptFloat Wrap(float v) { return KafkaEvents::FloatWrap{v}; }
// An overload of Wrap for bool would catch string literals, because pointer to bool is a standard
// conversion and ranks above the conversion to std::string. Wrap("skip") would then become true.
KafkaEvents::OptBool WrapBool(bool v) { return KafkaEvents::BoolWrap{v}; }

// "if set"
KafkaEvents::OptString IfSet(const std::optional<std::string>& text) {
  // A text that is set but empty is kept as a wrapped "". IfNotEmpty below treats the same input
  // as unset, so the choice between the two changes what an event reports for an empty gallery id.
  if (!text) return std::nullopt;
  return Wrap(*text);
}
// "if not empty"
KafkaEvents::OptString IfNotEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return Wrap(*text);
}
// For texts joined into additional_info, where a missing part leaves its label with nothing after
// it.
std::string OrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }
// These capitalised words become part of additional_info, so changing them changes the text that
// is sent.
const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// A function-local static is created on first use, so this also works when called during the
// start-up of other static objects.
KafkaEvents::IdentitySource& Identity() {
  static KafkaEvents::IdentitySource source;
  return source;
}

// The identifiers of the device, the data folder and the process run. A data folder that
// cannot be written leaves them empty rather than failing the event.
struct Identifiers {
  std::string device, instance, session;
};
// An unset function gives an empty text, as does one that throws a std::exception.
std::string Read(const std::function<std::string()>& f) {
  try {
    return f ? f() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}
// The functions are called anew for each record, as nothing is cached here. Each is guarded on its
// own: if DeviceGuid throws, the other two identifiers are still read.
Identifiers ReadIdentifiers() {
  const auto& source = Identity();
  return {Read(source.DeviceGuid), Read(source.AppInstanceId), Read(source.AppSessionId)};
}

// Returns nothing while no Viewer hook is set. Both constructors that use it then report
// during_pano_load as false.
std::optional<KafkaEvents::ViewerState> ViewerNow() {
  if (!KafkaEvents::Viewer) return std::nullopt;
  return KafkaEvents::Viewer();
}

// The _r variants fill the caller's tm instead of a shared static one, so two threads creating
// records at once do not overwrite each other's time.
std::string Format(bool utc) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  if (utc)
    gmtime_r(&now, &parts);
  else
    localtime_r(&now, &parts);
  return KafkaEvents::FormatInvariant(parts);
}

}  // namespace

void KafkaEvents::SetIdentitySource(IdentitySource source) { Identity() = std::move(source); }

// Drops the hooks as well as the counters, so a test has to set its identity source and Viewer
// again afterwards.
void KafkaEvents::Reset() {
  SetIdentitySource({});
  Viewer = nullptr;
  ResetEventIds();
}

// ---- wrappers ----

const MemberTable<KafkaEvents::StringWrap>& KafkaEvents::StringWrap::JsonTable() {
  // The key is the Avro name of the type, as Avro's JSON encoding asks for a non-null union value:
  // the text "a" is written as {"string": "a"}. The table is built once, at the first call, and
  // the language makes that initialisation thread-safe.
  static const auto t = MemberTable<StringWrap>().Field("string", &StringWrap::value);
  return t;
}
const MemberTable<KafkaEvents::IntWrap>& KafkaEvents::IntWrap::JsonTable() {
  // The number 7 is written as {"int": 7}.
  static const auto t = MemberTable<IntWrap>().Field("int", &IntWrap::value);
  return t;
}
const MemberTable<KafkaEvents::FloatWrap>& KafkaEvents::FloatWrap::JsonTable() {
  static const auto t = MemberTable<FloatWrap>().Field("float", &FloatWrap::value);
  return t;
}
const MemberTable<KafkaEvents::BoolWrap>& KafkaEvents::BoolWrap::JsonTable() {
  // Avro calls this type "boolean", so the shorter C++ name would not match.
  static const auto t = MemberTable<BoolWrap>().Field("boolean", &BoolWrap::value);
  return t;
}

// ---- common fields ----

const MemberTable<KafkaEvents::KafkaMessageRecordValueBase>& KafkaEvents::KafkaMessageRecordValueBase::JsonTable() {
  using B = KafkaMessageRecordValueBase;
  // A member is written only if it is listed here, so a new common field needs a line in this
  // table as well as a member. The general and the heatmap table both take these entries in
  // through Base.
  static const auto t = MemberTable<B>()
                            .Field("event_id", &B::event_id)
                            .Field("event_name", &B::event_name)
                            .Field("device_guid", &B::device_guid)
                            .Field("app_instance_id", &B::app_instance_id)
                            .Field("public_id", &B::public_id)
                            .Field("user_type", &B::user_type)
                            .Field("during_pano_load", &B::during_pano_load)
                            .Field("during_idle_state", &B::during_idle_state)
                            .Field("session_guid", &B::session_guid)
                            .Field("device_model", &B::device_model)
                            .Field("os", &B::os)
                            .Field("bundle_id", &B::bundle_id)
                            .Field("app_version", &B::app_version)
                            .Field("timestamp", &B::timestamp)
                            .Field("local_time", &B::local_time)
                            .Field("vr_mode", &B::vr_mode)
                            .Field("continent", &B::continent)
                            .Field("country_code", &B::country_code)
                            .Field("continent_name", &B::continent_name)
                            .Field("country_name", &B::country_name)
                            .Field("city", &B::city)
                            .Field("postal_code", &B::postal_code)
                            .Field("region_code", &B::region_code)
                            .Field("region_name", &B::region_name)
                            .Field("time_zone", &B::time_zone)
                            .Field("lat", &B::lat)
                            .Field("lon", &B::lon)
                            .Field("additional_info", &B::additional_info);
  return t;
}

// Runs before the bodies of the derived constructors, which may therefore overwrite what is set
// here, as the heatmap record does with public_id. It leaves event_id and event_name to them. The
// values describe the moment of creation, not of sending, which can be much later when the file
// waits in the cache.
KafkaEvents::KafkaMessageRecordValueBase::KafkaMessageRecordValueBase() {
  const Identifiers ids = ReadIdentifiers();
  device_guid = ids.device;
  app_instance_id = Wrap(ids.instance);
  session_guid = ids.session;
  device_model = engine::platform::DeviceInfo::deviceModel();
  os = engine::platform::DeviceInfo::operatingSystem();
  bundle_id = engine::platform::DeviceInfo::bundleIdentifier();
  app_version = engine::platform::DeviceInfo::appVersion();
  timestamp = UtcNowText();
  local_time = LocalNowText();
  // Set together with the phone input's VR flag whenever XR starts or stops.
  vr_mode = Temp::_VRMode;

  // Whose content this is: the selected gallery's owner (even with an empty id), else the
  // current user's public id, else the app's own.
  const auto viewer = ViewerNow();
  auto user = UserInfo::Instance();
  if (viewer && viewer->galleryOwnerPublicId)
    public_id = Wrap(*viewer->galleryOwnerPublicId);
  else
    public_id = Wrap(user && !user->PublicId.empty() ? user->PublicId : "varnok");
  // Without a current user the type is the text "skip" rather than unset.
  user_type = Wrap(user ? engine::json::EnumName(user->Source) : "skip");
  during_idle_state = WrapBool(!HeadsetIdleStateWatcher::IsHeadsetActive);
  // True only when a viewer exists and is not ready, so screens without a viewer do not count as
  // loading.
  during_pano_load = WrapBool(viewer && !viewer->isReady);

  // While no geolocation is known, the location fields stay unset instead of being sent as empty
  // texts or as the valid position 0, 0. Records created before it arrives are not filled in
  // later.
  if (const auto& geo = PortalAPI::geolocation()) {
    continent = Wrap(geo->Continent);
    country_code = Wrap(geo->CountryCode);
    continent_name = Wrap(geo->ContinentName);
    country_name = Wrap(geo->CountryName);
    city = Wrap(geo->City);
    postal_code = Wrap(geo->PostalCode);
    region_code = Wrap(geo->RegionCode);
    region_name = Wrap(geo->RegionName);
    time_zone = Wrap(geo->TimeZone);
    lat = Wrap(geo->Lat);
    lon = Wrap(geo->Lon);
  }
}

// ---- general record ----

const MemberTable<KafkaEvents::KafkaMessageRecordValue>& KafkaEvents::KafkaMessageRecordValue::JsonTable() {
  using R = KafkaMessageRecordValue;
  // One flat table serves all general events. Each event sets the few fields it needs and leaves
  // the other optional ones unset.
  static const auto t = MemberTable<R>()
                            .Base(KafkaMessageRecordValueBase::JsonTable())
                            .Field("device_temp", &R::device_temp)
                            .Field("fps_count", &R::fps_count)
                            .Field("fps_max", &R::fps_max)
                            .Field("fps_avg", &R::fps_avg)
                            .Field("max_users", &R::max_users)
                            .Field("session_time", &R::session_time)
                            .Field("pano_id", &R::pano_id)
                            .Field("pano_type", &R::pano_type)
                            .Field("prev_pano_id", &R::prev_pano_id)
                            .Field("time_on_prev_pano", &R::time_on_prev_pano)
                            .Field("gallery_id", &R::gallery_id)
                            .Field("project_id", &R::project_id)
                            .Field("bgm_id", &R::bgm_id)
                            .Field("enabled", &R::enabled)
                            .Field("deeplink_url", &R::deeplink_url)
                            .Field("magic_code", &R::magic_code);
  return t;
}

// The id is taken at creation, so ids follow the order in which events are built. A record that is
// built but then dropped by LogEvent leaves a gap in the sequence.
KafkaEvents::KafkaMessageRecordValue::KafkaMessageRecordValue(std::string eventName) {
  event_id = PopEventId();
  event_name = std::move(eventName);
}

// Writes through the table of this class, so an event class that added a data member of its own
// would not see it in the JSON. New data belongs in KafkaMessageRecordValue and its table.
Json KafkaEvents::KafkaMessageRecordValue::ToJson() const { return JsonTable().Write(*this); }

// ---- heatmap record ----

const MemberTable<KafkaEvents::KafkaHeatmapRecordValue>& KafkaEvents::KafkaHeatmapRecordValue::JsonTable() {
  using R = KafkaHeatmapRecordValue;
  static const auto t = MemberTable<R>()
                            .Base(KafkaMessageRecordValueBase::JsonTable())
                            .Field("longitude", &R::longitude)
                            .Field("latitude", &R::latitude)
                            .Field("heatmap_id", &R::heatmap_id)
                            .Field("pano_id", &R::pano_id)
                            .Field("gallery_id", &R::gallery_id)
                            .Field("bb_label", &R::bb_label)
                            .Field("bb_lon_min", &R::bb_lon_min)
                            .Field("bb_lon_max", &R::bb_lon_max)
                            .Field("bb_lat_min", &R::bb_lat_min)
                            .Field("bb_lat_max", &R::bb_lat_max);
  return t;
}

KafkaEvents::KafkaHeatmapRecordValue::KafkaHeatmapRecordValue(float longitude_, float latitude_, std::string heatmapId,
                                                              std::string panoId, std::string galleryId,
                                                              const std::string& publicId)
    : longitude(longitude_),
      latitude(latitude_),
      heatmap_id(std::move(heatmapId)),
      pano_id(std::move(panoId)),
      gallery_id(std::move(galleryId)) {
  // Heatmap samples count separately and so use up no general ids. The same number can occur in
  // both kinds of record.
  event_id = PopHeatmapEventId();
  event_name = "HeatmapRecord";
  auto user = UserInfo::Instance();
  // Replaces the public_id chosen by the base constructor in either case. The selected gallery's
  // owner is therefore not used here unless the caller passes that id as publicId.
  if (!publicId.empty())
    public_id = Wrap(publicId);
  else
    public_id = Wrap(user && !user->PublicId.empty() ? user->PublicId : "varnok");
  during_idle_state = WrapBool(!HeadsetIdleStateWatcher::IsHeadsetActive);
  const auto viewer = ViewerNow();
  // Looks at readyToLoadContent, whereas the base constructor looked at isReady, so the two kinds
  // of record can differ in this field at the same moment.
  during_pano_load = WrapBool(viewer && !viewer->readyToLoadContent);
}

// Sets the label and all four limits together; a sample that never gets a box leaves all five
// unset. It has to be called before the record is handed over as a pointer to const. Returning the
// record lets the call follow the construction directly.
KafkaEvents::KafkaHeatmapRecordValue& KafkaEvents::KafkaHeatmapRecordValue::SetBoundingBox(const BoundingBox& box) {
  bb_label = Wrap(box.Label);
  bb_lon_min = Wrap(box.LonMin);
  bb_lon_max = Wrap(box.LonMax);
  bb_lat_min = Wrap(box.LatMin);
  bb_lat_max = Wrap(box.LatMax);
  return *this;
}

Json KafkaEvents::KafkaHeatmapRecordValue::ToJson() const { return JsonTable().Write(*this); }

// ---- event classes ----

using K = KafkaEvents;

K::AppStart::AppStart() : KafkaMessageRecordValue("AppStart") {}

// The text given to the base is the name that is sent, and it need not match the class name: this
// class sends "foo_spam_test" and VoipToggle sends "MicrophoneToggled". Renaming a class therefore
// does not change the data, but editing the text does.
K::FooEvent::FooEvent(int32_t fps) : KafkaMessageRecordValue("foo_spam_test") {
  fps_count = Wrap(static_cast<float>(fps));
}

K::MagicCodeEntered::MagicCodeEntered(const Text& code) : KafkaMessageRecordValue("MagicCodeEntered") {
  magic_code = Wrap(code);
}

K::MagicCodeResolved::MagicCodeResolved(const Text& code, const Text& resolvedUrl)
    : KafkaMessageRecordValue("MagicCodeResolved") {
  magic_code = Wrap(code);
  deeplink_url = Wrap(resolvedUrl);
}

K::MagicCodeResolutionFailed::MagicCodeResolutionFailed(const Text& code)
    : KafkaMessageRecordValue("MagicCodeResolutionFailed") {
  magic_code = Wrap(code);
}

// Optional ids go through IfSet, so an empty but present gallery id is sent as empty here, while
// the toggle events below leave it out. The time on the previous pano is set even when there is no
// previous id.
K::ChangePano::ChangePano(const Text& panoId, const Text& panoType, const MaybeText& prevPanoId, float timeOnPrevPano,
                          const MaybeText& galleryId, const MaybeText& projectId)
    : KafkaMessageRecordValue("ChangePano") {
  pano_id = Wrap(panoId);
  pano_type = Wrap(panoType);
  time_on_prev_pano = Wrap(timeOnPrevPano);
  prev_pano_id = IfSet(prevPanoId);
  gallery_id = IfSet(galleryId);
  project_id = IfSet(projectId);
}

K::DrawingToggle::DrawingToggle(bool enabled_, const Text& panoId, const MaybeText& galleryId)
    : KafkaMessageRecordValue("DrawingPointerToggled") {
  enabled = WrapBool(enabled_);
  pano_id = Wrap(panoId);
  gallery_id = IfNotEmpty(galleryId);
}

K::SEMark::SEMark(const Text& panoId, const MaybeText& galleryId) : KafkaMessageRecordValue("SEMarkLeft") {
  pano_id = Wrap(panoId);
  gallery_id = IfNotEmpty(galleryId);
}

K::ScreenshotTaken::ScreenshotTaken(const Text& panoId, const MaybeText& galleryId)
    : KafkaMessageRecordValue("ScreenshotTaken") {
  pano_id = Wrap(panoId);
  gallery_id = IfNotEmpty(galleryId);
}

K::UserCustomContentDownloaded::UserCustomContentDownloaded(const Text& elements)
    : KafkaMessageRecordValue("UserCustomContentDownloaded") {
  additional_info = Wrap(elements);
}

// With no floorplan id, additional_info is still set and reads "floorplanId: " with nothing after
// it.
K::FloorplanToggle::FloorplanToggle(bool enabled_, const Text& panoId, const MaybeText& galleryId,
                                    const MaybeText& floorplanId)
    : KafkaMessageRecordValue("FloorplanToggled") {
  enabled = WrapBool(enabled_);
  pano_id = Wrap(panoId);
  gallery_id = IfNotEmpty(galleryId);
  additional_info = Wrap("floorplanId: " + OrEmpty(floorplanId));
}

// For the text "next" that was recognised, additional_info becomes "recognized: True, command:
// next". The command comes last, so commas inside it do not hide the first part.
K::VoiceCommand::VoiceCommand(const MaybeText& text, bool recognized) : KafkaMessageRecordValue("VoiceCommand") {
  additional_info = Wrap(std::string("recognized: ") + TrueFalse(recognized) + ", command: " + OrEmpty(text));
}

K::VoipToggle::VoipToggle(bool enabled_) : KafkaMessageRecordValue("MicrophoneToggled") { enabled = WrapBool(enabled_); }

K::LocalPanoPick::LocalPanoPick() : KafkaMessageRecordValue("LocalPanoPickerStart") {}

// KafkaAPI::SaveSpecialCommand takes this type and writes it to a cache file of its own.
K::SpecialCommand::SpecialCommand(const MaybeText& command) : KafkaMessageRecordValue("SpecialMagicCode") {
  additional_info = Wrap("specialCommand: " + OrEmpty(command));
}

K::SpotLinkUsed::SpotLinkUsed(const MaybeText& link, const Text& panoId, const MaybeText& galleryId)
    : KafkaMessageRecordValue("SpotLinkUsed") {
  additional_info = Wrap("usedLink: " + OrEmpty(link));
  pano_id = Wrap(panoId);
  gallery_id = IfNotEmpty(galleryId);
}

// The two parts are joined without escaping, so an error type that contains a comma cannot be
// split off reliably afterwards.
K::ErrorReport::ErrorReport(const MaybeText& errorType, const MaybeText& errorMsg)
    : KafkaMessageRecordValue("ErrorReport") {
  additional_info = Wrap("errorType: " + OrEmpty(errorType) + ", errorMsg: " + OrEmpty(errorMsg));
}

K::MagicLinkActivated::MagicLinkActivated(const Text& deeplinkUrl, const MaybeText& galleryId,
                                          const MaybeText& projectId)
    : MagicLinkActivated("MagicLinkActivated", deeplinkUrl, galleryId, projectId) {}

// Shared by this event and CachedDeeplinkLoaded, which differ only in the name they pass. A field
// added here appears in both.
K::MagicLinkActivated::MagicLinkActivated(std::string eventName, const Text& deeplinkUrl, const MaybeText& galleryId,
                                          const MaybeText& projectId)
    : KafkaMessageRecordValue(std::move(eventName)) {
  deeplink_url = Wrap(deeplinkUrl);
  gallery_id = IfNotEmpty(galleryId);
  project_id = IfNotEmpty(projectId);
}

K::CachedDeeplinkLoaded::CachedDeeplinkLoaded(const Text& deeplinkUrl, const MaybeText& galleryId,
                                              const MaybeText& projectId)
    : MagicLinkActivated("CachedDeeplinkLoaded", deeplinkUrl, galleryId, projectId) {}

K::DevModeChangedValues::DevModeChangedValues() : KafkaMessageRecordValue("DevModeChangedValues") {}
K::DevModeActivation::DevModeActivation() : KafkaMessageRecordValue("DevModeActivation") {}
K::DevModeSettingsSaved::DevModeSettingsSaved() : KafkaMessageRecordValue("DevModeSettingsSaved") {}

K::VRTourEntered::VRTourEntered(const Text& galleryId, const MaybeText& projectId)
    : KafkaMessageRecordValue("VRTourEntered") {
  gallery_id = Wrap(galleryId);
  project_id = IfSet(projectId);
}

K::VRTourSelected::VRTourSelected(const Text& galleryId, const MaybeText& projectId)
    : KafkaMessageRecordValue("VRTourSelected") {
  gallery_id = Wrap(galleryId);
  project_id = IfSet(projectId);
}

K::ProjectSelected::ProjectSelected(const Text& projectId) : KafkaMessageRecordValue("ProjectSelected") {
  project_id = Wrap(projectId);
}

K::PanoEntered::PanoEntered(const Text& panoId, const MaybeText& galleryId, const MaybeText& projectId)
    : KafkaMessageRecordValue("PanoEntered") {
  pano_id = Wrap(panoId);
  gallery_id = IfSet(galleryId);
  project_id = IfSet(projectId);
}

K::BGMAudioMuted::BGMAudioMuted(const Text& bgmId, const Text& panoId, const MaybeText& galleryId)
    : BGMAudioMuted("BGMAudioMuted", bgmId, panoId, galleryId) {}

// Takes the name as a parameter so that BGMAudioUnmuted can reuse the same fields.
K::BGMAudioMuted::BGMAudioMuted(std::string eventName, const Text& bgmId, const Text& panoId,
                                const MaybeText& galleryId)
    : KafkaMessageRecordValue(std::move(eventName)) {
  bgm_id = Wrap(bgmId);
  pano_id = Wrap(panoId);
  gallery_id = IfSet(galleryId);
}

// Derives from BGMAudioMuted, so a cast to that type also succeeds for an unmuted event. Use
// event_name to tell them apart.
K::BGMAudioUnmuted::BGMAudioUnmuted(const Text& bgmId, const Text& panoId, const MaybeText& galleryId)
    : BGMAudioMuted("BGMAudioUnmuted", bgmId, panoId, galleryId) {}

K::SharedExperienceStart::SharedExperienceStart(const Text& panoId, const Text& galleryId)
    : KafkaMessageRecordValue("SharedExperienceStart") {
  pano_id = Wrap(panoId);
  gallery_id = Wrap(galleryId);
}

// Takes the gallery first and the pano second, the reverse of SharedExperienceStart above. Both
// parameters have the same type, so the compiler does not notice swapped arguments.
K::PresenterModeEnabled::PresenterModeEnabled(const Text& galleryId, const Text& panoId)
    : KafkaMessageRecordValue("PresenterModeEnabled") {
  gallery_id = Wrap(galleryId);
  pano_id = Wrap(panoId);
}

K::SharedSessionEnded::SharedSessionEnded(int32_t maxUsers, float sessionDuration)
    : KafkaMessageRecordValue("SharedSessionEnded") {
  // The wrapper is named outright because Wrap has no overload for int: Wrap(maxUsers) would
  // convert the count and yield a FloatWrap.
  max_users = IntWrap{maxUsers};
  session_time = Wrap(sessionDuration);
}

// A renewed session that is online gives "isSessionRenew: True, isOffline: False".
K::UserLoggedIn::UserLoggedIn(bool renew, bool offline) : KafkaMessageRecordValue("UserLoggedIn") {
  additional_info = Wrap(std::string("isSessionRenew: ") + TrueFalse(renew) + ", isOffline: " + TrueFalse(offline));
}

K::UserLoggedOut::UserLoggedOut() : KafkaMessageRecordValue("UserLoggedOut") {}
K::UserLoginFaliure::UserLoginFaliure() : KafkaMessageRecordValue("UserLoginFailure") {}

K::VRModeSelected::VRModeSelected(bool enabled_) : KafkaMessageRecordValue("VRModeSelected") {
  enabled = WrapBool(enabled_);
}

K::PerformanceReport::PerformanceReport(float fps, float fpsMax, float fpsAvg, std::optional<float> temperature)
    : KafkaMessageRecordValue("PerformanceReport") {
  fps_count = Wrap(fps);
  fps_max = Wrap(fpsMax);
  fps_avg = Wrap(fpsAvg);
  // A missing reading leaves the field unset, so it cannot be mistaken for a temperature of 0.
  if (temperature) device_temp = Wrap(*temperature);
}

K::ThermalWarningDisplayed::ThermalWarningDisplayed(const Text& panoId, const MaybeText& galleryId,
                                                    std::optional<float> temperature)
    : KafkaMessageRecordValue("ThermalWarningDisplayed") {
  if (temperature) device_temp = Wrap(*temperature);
  pano_id = Wrap(panoId);
  gallery_id = IfSet(galleryId);
}

// KafkaAPI::OnControllerStateChange builds this event from the log text it receives and logs it at
// once.
K::ControllerStateChange::ControllerStateChange(const Text& log) : KafkaMessageRecordValue("ControllerStateChange") {
  additional_info = Wrap(log);
}

K::VoiceAssistantToggled::VoiceAssistantToggled(bool enabled_) : KafkaMessageRecordValue("VoiceAssistantToggled") {
  enabled = WrapBool(enabled_);
}

// ---- ids and times ----

namespace {
// Wraps around like the 32-bit counter it is, without signed overflow.
int32_t PostIncrement(int32_t& counter) {
  // Returns the value before the step, so the first id after a reset is 0. After 2147483647 the
  // next id is -2147483648, and counting goes on upwards from there.
  const int32_t id = counter;
  counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
  return id;
}
}  // namespace

// The lock gives each caller its own id when records are created on several threads.
int32_t KafkaEvents::PopEventId() {
  std::lock_guard lock(idLock);
  return PostIncrement(_eventId);
}

int32_t KafkaEvents::PopHeatmapEventId() {
  std::lock_guard lock(idLock);
  return PostIncrement(_heatmapEventId);
}

// Both counters go back under one lock, so no id can be taken between the two resets.
void KafkaEvents::ResetEventIds() {
  std::lock_guard lock(idLock);
  _eventId = _heatmapEventId = 0;
}

// Day comes first, then month. tm counts months from 0 and years from 1900, so tm_mday 5, tm_mon 2
// and tm_year 124 give "05/03/2024". Only integer formats are used, which keeps the text
// independent of the locale.
std::string KafkaEvents::FormatInvariant(const std::tm& t) {
  // An int takes at most 11 characters with its sign, so six of them, five separators and the
  // closing zero need 72.
  char text[80];  // room for six full-width ints, whatever the tm holds
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// The text carries no zone mark, so only the field it is stored in tells UTC from local time.
std::string KafkaEvents::UtcNowText() { return Format(true); }
std::string KafkaEvents::LocalNowText() { return Format(false); }

// An indent of -1 puts everything on one line. Bytes that are not valid UTF-8 are replaced by
// U+FFFD; the default handler would throw, and one bad byte in a record would then cost the whole
// message.
std::string DumpCompact(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace Varnok
