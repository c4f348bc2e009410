/*
 * Runs the app's start-up once and supplies the ids that analytics asks for. Awake settles engine
 * analytics and logging, then starts a coroutine that waits for permissions and runs the remaining
 * steps in a fixed order, each guarded by Step. The ids are made on demand and cached in shared
 * fields: the checksum lives in both the preferences and a file, the instance id in a file, and
 * the session id in memory alone. Comparing the two checksum copies shows whether the preferences
 * still belong to this data folder.
 */
#include "startup/GlobalInitializer.h"

#include <stdexcept>

#include "DevMode/DataInjectorReceiver.h"
#include "DevMode/NetworkConnectionTester.h"
#include "foundation/Settings/SettingsManager.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "records/LoginPlugin/UserInfo.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "accounts/links/DeepLink.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/KafkaEvents.h"
#include "viewer/branding/CustomContentManager.h"
#include "viewer/packages/PackageLoader.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Guid.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Wait.h"
#include "engine/platform/DeviceInfo.h"
#include "startup/SplashFlowController.h"

namespace Varnok {
namespace {

std::string DataFile(const char* name) { return engine::platform::PersistentDataPath() + "/" + name; }

// Creates the data folder if needed and throws when the write fails, so callers must expect an
// exception. Step and InstallationCheck catch it during start-up; the id getters pass it on.
void WriteIdentifier(const char* name, const std::string& guid) {
  engine::files::CreateDirectories(engine::platform::PersistentDataPath());
  if (!engine::files::WriteAllText(DataFile(name), guid))
    throw std::runtime_error(std::string("the file ") + name + " could not be written");
}

// Runs one start-up step; a failure is logged and start-up goes on.
template <class F>
void Step(const char* name, F&& step) {
  // Each step has its own try block, so settings that fail to load, for example, don't keep the
  // deep-link set-up from running.
  try {
    step();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("start-up step \"") + name + "\" failed: " + e.what());
  }
}

}  // namespace

std::string GlobalInitializer::Checksum() {
  // Looks in the cache first, then in the preferences, and makes a new checksum only when both are
  // empty.
  if (_checksum.empty()) _checksum = engine::PlayerPrefs::GetString(CHECKSUM_PREFS_KEY);
  if (_checksum.empty()) NewChecksum(&_checksum);
  return _checksum;
}

void GlobalInitializer::NewChecksum(std::string* cache) {
  std::string guid = engine::NewGuid();
  // Cached before the writes, so a folder that cannot be written fails only the first read.
  if (cache) *cache = guid;
  // The preference and the file must get the same guid, because InstallationCheck compares them at
  // the next start.
  engine::PlayerPrefs::SetString(CHECKSUM_PREFS_KEY, guid);
  WriteIdentifier("checksum", guid);
}

void GlobalInitializer::ConnectAnalytics() {
  // Functions are passed, not values, so an id is read or created when it is first asked for and
  // not at this point.
  KafkaEvents::SetIdentitySource({&DeviceGuid, &AppInstanceId, &AppSessionId});
}

std::string GlobalInitializer::AppInstanceId() {
  if (_appInstanceId.empty()) {
    std::string stored;
    if (engine::files::FileExists(DataFile("instanceId"))) {
      auto text = engine::files::ReadAllText(DataFile("instanceId"));
      // A file that exists but can't be read is an error, not a reason for a new id: replacing it
      // would lose the identity already stored there.
      if (!text) throw std::runtime_error("the file instanceId could not be read");
      stored = *text;
    }
    if (!engine::IsGuid(stored)) {
      // No file, an empty one or one that holds no id: that would be sent everywhere, so make one.
      if (!stored.empty()) engine::Log::Warning("the file instanceId holds no id; a new one is made");
      stored = engine::NewGuid();
      WriteIdentifier("instanceId", stored);
    }
    // Cached only after the write has succeeded. If the write throws, the next call starts over
    // and makes another id, unlike the checksum, which is cached first.
    _appInstanceId = stored;
  }
  return _appInstanceId;
}

std::string GlobalInitializer::AppSessionId() {
  if (_appSessionId.empty()) _appSessionId = engine::NewGuid();
  return _appSessionId;
}

std::string GlobalInitializer::DeviceGuid() {
  // The cache is an optional, so having no value yet is distinct from any string the device may
  // report. A device id of "n/a" counts as none, and the instance id is used instead.
  if (!_deviceGuid) {
    const std::string& id = engine::platform::DeviceInfo::deviceUniqueIdentifier();
    _deviceGuid = id == "n/a" ? AppInstanceId() : id;
  }
  return *_deviceGuid;
}

void GlobalInitializer::SwitchEngineAnalytics(bool on) { engine::platform::EngineAnalytics::SetEnabled(on); }

void GlobalInitializer::Awake() {
  engine::Application::SetTargetFrameRate(60);
  // Later Awake calls end here, which keeps the coroutine from running twice and adding its event
  // hooks a second time.
  if (Initialized) return;
  Initialized = true;

  if (AnalyticsConsentController::WasAskedForConsent()) {
    SwitchEngineAnalytics(AnalyticsConsentController::WasConsentGranted());
  } else {
    // Without an answer about consent, engine analytics stays off; the one-shot event then passes
    // the answer to the switch when it comes.
    SwitchEngineAnalytics(false);
    AnalyticsConsentController::E_OnConsentResolvedOneShot += &GlobalInitializer::SwitchEngineAnalytics;
  }

  engine::Log::SetStackTraceType(engine::LogLevel::Info, engine::StackTraceType::None);
  engine::Log::SetStackTraceType(engine::LogLevel::Warning, engine::StackTraceType::None);
  engine::Log::SetStackTraceType(engine::LogLevel::Error, engine::StackTraceType::ScriptOnly);

  StartCoroutine(StartUp());
}

// Polls once a frame until the splash flow has its permissions, then runs the steps in an order
// that matters. The installation check comes first, since it may wipe preferences that later steps
// read or write. Both hooks are in place before DeepLink::Initialize, so a link found during
// set-up reaches OnDeepLinkSet. The brand user is loaded earlier still, so a user from a link
// replaces it and not the reverse.
engine::Routine GlobalInitializer::StartUp() {
  while (!SplashFlowController::GotPermissions) co_await engine::NextFrame{};

  Step("installation check", &GlobalInitializer::InstallationCheck);
  Step("offline packages", &PackageLoader::TryDeserializeOfflinePackages);
  Step("settings", &SettingsManager::LoadSettings);
  Step("brand user info", &GlobalInitializer::LoadBrandUserInfo);
  Step("deep-link user hook", [] { DeepLink::E_Set += &GlobalInitializer::OnDeepLinkSet; });
  Step("branding hook", [] {
    UserInfo::E_Set += &CustomContentManager::DownloadGlobalSettings;
    UserInfo::BrandingDownload = [](const engine::json::Json& profile, const engine::json::Json& link) {
      GlobalCustomContentDownloader::DownloadCustomContent(profile, link);
    };
  });
  Step("deep-link set-up", &DeepLink::Initialize);
  // Replaces the 60 set in Awake with the configured rate, once the steps above are done.
  Step("frame rate", [this] { engine::Application::SetTargetFrameRate(m_targetFrameRate); });
  Step("connectivity probe", &NetworkConnectionTester::Start);

  co_await engine::NextFrame{};
}

void GlobalInitializer::InstallationCheck() {
  try {
    std::string stored = engine::PlayerPrefs::GetString(CHECKSUM_PREFS_KEY);
    if (stored.empty()) {
      // With no stored checksum this counts as a first start: a new pair is written and nothing is
      // wiped. The null cache means that Checksum() reads the value back from the preferences
      // later.
      NewChecksum(nullptr);
      return;
    }
    auto file = engine::files::ReadAllText(DataFile("checksum"));
    // Only a readable file with exactly the stored text passes. If the preferences hold A and the
    // file holds B, or there is no file, the code goes on to the wipe.
    if (file && *file == stored) return;
    // The preference store no longer belongs to this data folder.
    engine::Log::Warning(std::string("installation check: the file checksum ") +
                         (!engine::files::FileExists(DataFile("checksum")) ? "is missing"
                          : !file                                           ? "cannot be read"
                                                                            : "does not match the preference store") +
                         "; the preference store is wiped");
    // This removes the checksum key too. A new one is made by the next Checksum() call with an
    // empty cache, or by the check at the next start.
    engine::PlayerPrefs::DeleteAll();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("installation check: ") + e.what());
  }
}

void GlobalInitializer::LoadBrandUserInfo() {
  // A developer's override record takes the place of the brand user.
  if (auto dev = UserInfo::GetDevUserInfo()) {
    UserInfo::Set(dev);
    return;
  }
  auto text = engine::Resources::LoadText(RESOURCE_BRAND_USERINFO_PATH);
  // A missing or empty resource means the build has no brand user, and no user is set. Text that
  // can't be parsed ends the same way, without a log entry.
  if (!text || text->empty()) return;
  std::shared_ptr<UserInfo> record;
  try {
    engine::json::Codec<std::shared_ptr<UserInfo>>::Read(engine::json::Parse(*text), record, {});
  } catch (const std::exception&) {
    return;
  }
  if (record) UserInfo::Set(record);
}

void GlobalInitializer::OnDeepLinkSet() {
  // A cleared link, or one without a user record, leaves the current user as it is.
  if (!DeepLink::UserInfo) return;
  // Works on a copy marked as coming from a deep link, so the link's own record is left unchanged.
  auto copy = UserInfo::FromRawUser(*DeepLink::UserInfo, UserInfo::UserInfoSource::Deeplink);
  engine::PlayerPrefs::SetString(UserAuthenticator::USERNAME_PREFS_KEY, copy->Name);
  // The session cookie and the provider belong to the previous login. They are dropped before
  // UserInfo::Set, so they are gone by the time the new user is announced.
  UserAuthenticator::DeleteSessionIdCookie();
  engine::PlayerPrefs::DeleteKey(UserAuthenticator::AUTH_PROVIDER_KEY);
  UserInfo::Set(copy);
}

void GlobalInitializer::OnApplicationPause(bool paused) {
  if (!paused) LastUnpauseTime = static_cast<float>(engine::Time::time());
}

void GlobalInitializer::OnApplicationQuit() {
  NetworkConnectionTester::Stop();
  DataInjectorReceiver::StopListener();
}

// Clears the cached ids but not their stored copies: the checksum and instance id are read back on
// the next request, while the session id is made anew. Event hooks added by StartUp are not
// removed here.
void GlobalInitializer::Reset() {
  Initialized = false;
  LastUnpauseTime = 0;
  _checksum.clear();
  _appInstanceId.clear();
  _appSessionId.clear();
  _deviceGuid.reset();
  NetworkConnectionTester::Reset();
}

}  // namespace Varnok
