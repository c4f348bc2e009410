#pragma once
// Analytics records, written in the JSON encoding of Apache Avro that the Kafka REST Proxy
// reads. A record is built at the moment of its event: the constructor snapshots the
// common fields (device, session, user, viewer and location state) and fills the event's
// own fields from its arguments. A record handed to a pipeline is never changed again.
//
// JSON form: every member is always written, in declaration order, compactly. A union
// field holds no wrapper (written null) or one wrapper, written under the name of its
// Avro branch: {"string": ...}, {"int": ...}, {"float": ...}, {"boolean": ...}.
//
// Event arguments typed std::optional<std::string> are those whose rule tells null apart
// ("if set", "if not empty", texts where a missing one counts as empty); the others are
// filled whatever they hold. No constructor puts a null text inside a wrapper: the proxy
// refuses {"string": null}, and with it the whole batch.
//
// Records are built on the main thread; the id counters may also be taken on pool threads.
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Seam.h"

struct BoundingBox;

namespace Varnok {

struct KafkaEvents {
  // The app's identifiers belong to the app entry above analytics; it fills these in at
  // start (GlobalInitializer::ConnectAnalytics). An unset one reads empty.
  struct IdentitySource {
    std::function<std::string()> DeviceGuid;
    std::function<std::string()> AppInstanceId;
    std::function<std::string()> AppSessionId;
  };
  static void SetIdentitySource(IdentitySource source);

  // The content manager's state the common fields read, from the viewer above analytics
  // (none while no content manager runs).
  struct ViewerState {
    bool isReady = true;             // no pano between its cover fading in and out
    bool readyToLoadContent = true;  // no selection on the road at all
    // The selected gallery's owner's public id, when a gallery with an owner is selected.
    std::optional<std::string> galleryOwnerPublicId;
  };
  static inline engine::Seam<std::optional<ViewerState>()> Viewer{"KafkaEvents::Viewer"};
  // The identity source cleared and both id counters back to 0 (tests).
  static void Reset();

  struct StringWrap {
    std::optional<std::string> value;
    static const engine::json::MemberTable<StringWrap>& JsonTable();
  };
  struct IntWrap {
    int32_t value = 0;
    static const engine::json::MemberTable<IntWrap>& JsonTable();
  };
  struct FloatWrap {
    float value = 0;
    static const engine::json::MemberTable<FloatWrap>& JsonTable();
  };
  struct BoolWrap {
    bool value = false;
    static const engine::json::MemberTable<BoolWrap>& JsonTable();
  };
  using OptString = std::optional<StringWrap>;
  using OptInt = std::optional<IntWrap>;
  using OptFloat = std::optional<FloatWrap>;
  using OptBool = std::optional<BoolWrap>;

  // The common fields of both record kinds.
  struct KafkaMessageRecordValueBase {
    virtual ~KafkaMessageRecordValueBase() = default;
    int32_t event_id = 0;
    std::string event_name;
    std::string device_guid;
    OptString app_instance_id;
    OptString public_id;
    OptString user_type;
    OptBool during_pano_load;
    OptBool during_idle_state;
    std::string session_guid;
    std::string device_model;
    std::string os;
    std::string bundle_id;
    std::string app_version;
    std::string timestamp;
    std::string local_time;
    bool vr_mode = false;
    OptString continent;
    OptString country_code;
    OptString continent_name;
    OptString country_name;
    OptString city;
    OptString postal_code;
    OptString region_code;
    OptString region_name;
    OptString time_zone;
    OptFloat lat;
    OptFloat lon;
    OptString additional_info;

    // The compact JSON text of the record.
    virtual engine::json::Json ToJson() const = 0;
    static const engine::json::MemberTable<KafkaMessageRecordValueBase>& JsonTable();

   protected:
    // Fills the common fields (not event_id, which each kind takes from its own counter).
    KafkaMessageRecordValueBase();
  };

  // The general record; base of every event class below.
  struct KafkaMessageRecordValue : KafkaMessageRecordValueBase {
    OptFloat device_temp;
    OptFloat fps_count;
    OptFloat fps_max;
    OptFloat fps_avg;
    OptInt max_users;
    OptFloat session_time;
    OptString pano_id;
    OptString pano_type;
    OptString prev_pano_id;
    OptFloat time_on_prev_pano;
    OptString gallery_id;
    OptString project_id;
    OptString bgm_id;
    OptBool enabled;
    OptString deeplink_url;
    OptString magic_code;

    engine::json::Json ToJson() const override;
    static const engine::json::MemberTable<KafkaMessageRecordValue>& JsonTable();

   protected:
    explicit KafkaMessageRecordValue(std::string eventName);
  };

  // A gaze sample of a heatmap session.
  struct KafkaHeatmapRecordValue : KafkaMessageRecordValueBase {
    float longitude = 0;
    float latitude = 0;
    std::string heatmap_id;
    std::string pano_id;
    std::string gallery_id;
    OptString bb_label;
    OptFloat bb_lon_min;
    OptFloat bb_lon_max;
    OptFloat bb_lat_min;
    OptFloat bb_lat_max;

    // `publicId`: the owner of the pano.
    KafkaHeatmapRecordValue(float longitude, float latitude, std::string heatmapId, std::string panoId,
                            std::string galleryId, const std::string& publicId);
    KafkaHeatmapRecordValue& SetBoundingBox(const BoundingBox& box);

    engine::json::Json ToJson() const override;
    static const engine::json::MemberTable<KafkaHeatmapRecordValue>& JsonTable();
  };

  using Text = std::string;
  using MaybeText = std::optional<std::string>;

  // ---- the event classes ----
  struct AppStart : KafkaMessageRecordValue { AppStart(); };
  struct FooEvent : KafkaMessageRecordValue { explicit FooEvent(int32_t fps); };
  struct MagicCodeEntered : KafkaMessageRecordValue { explicit MagicCodeEntered(const Text& code); };
  struct MagicCodeResolved : KafkaMessageRecordValue { MagicCodeResolved(const Text& code, const Text& resolvedUrl); };
  struct MagicCodeResolutionFailed : KafkaMessageRecordValue { explicit MagicCodeResolutionFailed(const Text& code); };
  struct ChangePano : KafkaMessageRecordValue {
    ChangePano(const Text& panoId, const Text& panoType, const MaybeText& prevPanoId, float timeOnPrevPano,
               const MaybeText& galleryId, const MaybeText& projectId);
  };
  struct DrawingToggle : KafkaMessageRecordValue {
    DrawingToggle(bool enabled, const Text& panoId, const MaybeText& galleryId);
  };
  struct SEMark : KafkaMessageRecordValue { SEMark(const Text& panoId, const MaybeText& galleryId); };
  struct ScreenshotTaken : KafkaMessageRecordValue { ScreenshotTaken(const Text& panoId, const MaybeText& galleryId); };
  struct UserCustomContentDownloaded : KafkaMessageRecordValue { explicit UserCustomContentDownloaded(const Text& elements); };
  struct FloorplanToggle : KafkaMessageRecordValue {
    FloorplanToggle(bool enabled, const Text& panoId, const MaybeText& galleryId, const MaybeText& floorplanId);
  };
  struct VoiceCommand : KafkaMessageRecordValue { VoiceCommand(const MaybeText& text, bool recognized); };
  struct VoipToggle : KafkaMessageRecordValue { explicit VoipToggle(bool enabled); };
  struct LocalPanoPick : KafkaMessageRecordValue { LocalPanoPick(); };
  // `command`: the name of the operation a special magic code runs; never the code itself.
  struct SpecialCommand : KafkaMessageRecordValue { explicit SpecialCommand(const MaybeText& command); };
  struct SpotLinkUsed : KafkaMessageRecordValue {
    SpotLinkUsed(const MaybeText& link, const Text& panoId, const MaybeText& galleryId);
  };
  struct ErrorReport : KafkaMessageRecordValue { ErrorReport(const MaybeText& errorType, const MaybeText& errorMsg); };
  struct MagicLinkActivated : KafkaMessageRecordValue {
    MagicLinkActivated(const Text& deeplinkUrl, const MaybeText& galleryId, const MaybeText& projectId);

   protected:
    MagicLinkActivated(std::string eventName, const Text& deeplinkUrl, const MaybeText& galleryId,
                       const MaybeText& projectId);
  };
  struct CachedDeeplinkLoaded : MagicLinkActivated {
    CachedDeeplinkLoaded(const Text& deeplinkUrl, const MaybeText& galleryId, const MaybeText& projectId);
  };
  struct DevModeChangedValues : KafkaMessageRecordValue { DevModeChangedValues(); };
  struct DevModeActivation : KafkaMessageRecordValue { DevModeActivation(); };
  struct DevModeSettingsSaved : KafkaMessageRecordValue { DevModeSettingsSaved(); };
  struct VRTourEntered : KafkaMessageRecordValue { VRTourEntered(const Text& galleryId, const MaybeText& projectId); };
  struct VRTourSelected : KafkaMessageRecordValue { VRTourSelected(const Text& galleryId, const MaybeText& projectId); };
  struct ProjectSelected : KafkaMessageRecordValue { explicit ProjectSelected(const Text& projectId); };
  struct PanoEntered : KafkaMessageRecordValue {
    PanoEntered(const Text& panoId, const MaybeText& galleryId, const MaybeText& projectId);
  };
  struct BGMAudioMuted : KafkaMessageRecordValue {
    BGMAudioMuted(const Text& bgmId, const Text& panoId, const MaybeText& galleryId);

   protected:
    BGMAudioMuted(std::string eventName, const Text& bgmId, const Text& panoId, const MaybeText& galleryId);
  };
  struct BGMAudioUnmuted : BGMAudioMuted {
    BGMAudioUnmuted(const Text& bgmId, const Text& panoId, const MaybeText& galleryId);
  };
  struct SharedExperienceStart : KafkaMessageRecordValue {
    SharedExperienceStart(const Text& panoId, const Text& galleryId);
  };
  struct PresenterModeEnabled : KafkaMessageRecordValue {
    PresenterModeEnabled(const Text& galleryId, const Text& panoId);
  };
  struct SharedSessionEnded : KafkaMessageRecordValue { SharedSessionEnded(int32_t maxUsers, float sessionDuration); };
  struct UserLoggedIn : KafkaMessageRecordValue { UserLoggedIn(bool renew, bool offline); };
  struct UserLoggedOut : KafkaMessageRecordValue { UserLoggedOut(); };
  struct UserLoginFaliure : KafkaMessageRecordValue { UserLoginFaliure(); };
  struct VRModeSelected : KafkaMessageRecordValue { explicit VRModeSelected(bool enabled); };
  struct PerformanceReport : KafkaMessageRecordValue {
    PerformanceReport(float fps, float fpsMax, float fpsAvg, std::optional<float> temperature);
  };
  struct ThermalWarningDisplayed : KafkaMessageRecordValue {
    ThermalWarningDisplayed(const Text& panoId, const MaybeText& galleryId, std::optional<float> temperature);
  };
  struct ControllerStateChange : KafkaMessageRecordValue { explicit ControllerStateChange(const Text& log); };
  struct VoiceAssistantToggled : KafkaMessageRecordValue { explicit VoiceAssistantToggled(bool enabled); };

  // The current id, then increments it; 0 first in each process run. Any thread.
  static int32_t PopEventId();
  static int32_t PopHeatmapEventId();
  // Both counters back to 0 (tests).
  static void ResetEventIds();

  // "dd/MM/yyyy HH:mm:ss" with "/" and ":" and ASCII digits, whatever the device's region.
  static std::string FormatInvariant(const std::tm& time);
  static std::string UtcNowText();
  static std::string LocalNowText();

 private:
  static inline std::mutex idLock;
  static inline int32_t _eventId = 0;
  static inline int32_t _heatmapEventId = 0;
};

// Compact JSON text; invalid UTF-8 in a text is replaced, never thrown.
std::string DumpCompact(const engine::json::Json& json);

}  // namespace Varnok
