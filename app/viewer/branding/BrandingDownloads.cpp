// The branding pass of GlobalCustomContentDownloader. It loads sprites with the viewer's
// texture loader and landing panos with its pano creator, so it is built with the viewer.
#include <filesystem>

#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "viewer/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/sync/AWSDownloader.h"
#include "content/sync/DownloadHelper.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Wait.h"
#include "engine/ui/Sprite.h"
#include "foundation/Directories.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok {

namespace {

using Downloader = GlobalCustomContentDownloader;
using Sprite = std::shared_ptr<engine::ui::Sprite>;
using E = CustomSettingsElements;

constexpr int32_t kAllElements = 1023;  // BASE up to FLOORPLANSPOT

int32_t Bit(E e) { return static_cast<int32_t>(e); }

// Lets callers add their own single separator: "a/b//" becomes "a/b", and a text of slashes alone
// becomes empty.
std::string TrimSlashes(std::string text) {
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
  return text;
}

// The element's file in a folder; none (logged) for an id that names no file.
std::optional<std::string> ElementFile(const std::string& folder, const ContentInfo& element) {
  if (auto path = engine::paths::Join(folder, element.Id)) return path;
  engine::Log::Warning("[Branding] An element whose id names no file was refused");
  return std::nullopt;
}

// Id of the signed-in profile, or an empty string when there is no user, no profile object or no
// string under "Id".
std::string CurrentProfileId() {
  auto user = UserInfo::Instance();
  if (!user || !user->ProfileInfo.is_object()) return {};
  auto it = user->ProfileInfo.find("Id");
  return it != user->ProfileInfo.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Raise(const engine::Delegate<void()>& event) { ActionExtentions::InvokeIfNotNull(event); }

// The landing pano; the wait ends when the creator answers, with a pano or without one.
engine::Routine LoadLandingPano(std::string path) {
  // The creator's callback shares both values, so they stay valid for a late answer even if this
  // routine has been stopped meanwhile.
  auto finished = std::make_shared<bool>(false);
  auto result = std::make_shared<std::shared_ptr<Varnok::Pano::Pano>>();
  try {
    Varnok::Pano::RuntimePanoCreator::Instance()->CreateAsync(
        path, [finished, result](const std::shared_ptr<Varnok::Pano::Pano>& pano) {
          *result = pano;
          *finished = true;
        });
  } catch (const std::exception& e) {
    // Without the flag set here, a throw before any callback would leave the wait below spinning
    // for good.
    engine::Log::Warning(std::string("[Branding] The landing pano could not be made: ") + e.what());
    *finished = true;
  }
  while (!*finished) co_await engine::NextFrame{};
  // A load that brought no pano stores null here, so the previous landing pano does not survive
  // it.
  CustomContentManager::LandingPano = *result;
}

// Fetches one file and reports only that the attempt is over: a failure is logged and done still
// becomes true, so callers must look for the file to learn the outcome.
engine::Task<void> RunTransfer(std::string url, std::string path, std::shared_ptr<bool> done) {
  try {
    if (Downloader::UseSystemDownloader)
      co_await DownloadHelper::WaitForDownloaded(url, path, engine::CancellationToken{});
    else
      co_await AWSDownloader::DownloadFile(std::make_shared<FileDownloadRequest>(url, path), engine::CancellationToken{},
                                           nullptr, false);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("[Branding] A file could not be fetched: ") + e.what());
  }
  *done = true;
  // Erases the entry only if it still carries this transfer's own flag; an entry put there by
  // another transfer of the same path stays.
  auto it = Downloader::_transfers.find(path);
  if (it != Downloader::_transfers.end() && it->second.done == done) Downloader::_transfers.erase(it);
}

// The four pictures a link may bring too.
struct Picture {
  E bit;
  // Members are named by pointer so that one loop can read the same element from the new profile,
  // the previous profile and both link records.
  std::optional<ContentInfo> RemoteCustomSettings::*profile;
  std::optional<ContentInfo> RemoteSplashCustomContentInfo::*link;
  Sprite* target;  // none for the landing pano
  const engine::Delegate<void()>* event;
};

struct Icon {
  E bit;
  std::optional<ContentInfo> RemoteCustomSettings::*element;
  Sprite* target;
};

// Gate for icons, ignoring case, so "IMAGE/PNG" passes. An icon of another type is skipped and its
// target left as it was.
bool IsPicture(const std::string& mime) {
  return engine::json::EqualsIgnoreCase(mime, "image/jpeg") || engine::json::EqualsIgnoreCase(mime, "image/png");
}

// Marks an element as handled in the running pass, so that a replacing pass inherits only the work
// still open. With flags 6 and bit 2, 6 & ~2 leaves 4.
void ClearForced(int32_t Downloader::Pass::*flags, E bit) {
  if (Downloader::_running) (*Downloader::_running).*flags &= ~Bit(bit);
}

}  // namespace

// An empty id maps to the shared profiles folder, an id that cannot be joined to none. A named
// folder comes back with a closing slash because callers append file names directly.
std::optional<std::string> GlobalCustomContentDownloader::GetProfileInfoDir(const std::string& profileId) {
  if (profileId.empty()) return Directories::USER_PROFILES();
  auto folder = engine::paths::Join(Directories::USER_PROFILES(), profileId);
  if (!folder) return std::nullopt;
  return *folder + "/";
}

std::optional<std::string> GlobalCustomContentDownloader::GetProfileInfoFilepath(const std::string& profileId) {
  auto folder = GetProfileInfoDir(profileId);
  if (!folder) return std::nullopt;
  return *folder + "profileInfo.json";
}

// Never returns null: a refused id, a missing file or unreadable text yields an empty record. Its
// empty Id then makes UpdateGlobalCustomSettings flag everything as changed.
std::shared_ptr<RemoteCustomSettings> GlobalCustomContentDownloader::GetCachedProfile(const std::string& profileId) {
  try {
    auto path = GetProfileInfoFilepath(profileId);
    if (!path) return std::make_shared<RemoteCustomSettings>();
    auto text = engine::files::ReadAllText(*path);
    if (!text) return std::make_shared<RemoteCustomSettings>();
    return std::make_shared<RemoteCustomSettings>(engine::json::FromText<RemoteCustomSettings>(*text));
  } catch (...) {
    return std::make_shared<RemoteCustomSettings>();
  }
}

void GlobalCustomContentDownloader::WipeLoadedUserProfile() {
  CustomContentManager::Wipe();
  Raise(E_OnLogoUpdated);
  Raise(E_OnSplashUpdated);
  Raise(E_OnWatermarkUpdated);
}

// Compares Id and Timestamp only; two absent elements count as equal, one absent as a change. A
// difference in Mime alone goes unnoticed.
bool GlobalCustomContentDownloader::HasContentChanged(const std::optional<ContentInfo>& c1,
                                                      const std::optional<ContentInfo>& c2) {
  if (!c1 && !c2) return false;
  if (!c1 || !c2) return true;
  return c1->Id != c2->Id || c1->Timestamp != c2->Timestamp;
}

void GlobalCustomContentDownloader::TryRemoveFile(const std::string& dirpath, const std::optional<ContentInfo>& content) {
  if (!content) return;
  auto path = engine::paths::Join(dirpath, content->Id);
  if (!path) return;
  std::error_code ec;
  std::filesystem::remove(*path, ec);
}

// Compares the new record with the one on disk, stores it if something changed and returns the
// bits to fetch by force. Once stored, the same record with a non-empty Id compares as unchanged,
// so the caller has to hold on to the flags.
int32_t GlobalCustomContentDownloader::UpdateGlobalCustomSettings(const RemoteCustomSettings& newSettings) {
  auto cached = GetCachedProfile(newSettings.Id);
  int32_t flags = 0;
  if (cached->Id.empty() || cached->Id != newSettings.Id) {
    flags = kAllElements;
  } else {
    // Equal non-empty stamps settle it without looking at the elements; an empty stamp proves
    // nothing and falls through to the comparison.
    if (!cached->Timestamp.empty() && !newSettings.Timestamp.empty() && cached->Timestamp == newSettings.Timestamp)
      return 0;
    const auto folder = GetProfileInfoDir(newSettings.Id).value_or("");
    const std::pair<std::optional<ContentInfo> RemoteCustomSettings::*, E> elements[] = {
        {&RemoteCustomSettings::Logo, E::LOGO},
        {&RemoteCustomSettings::SplashScreenPortrait, E::SPLASH_PORTRAIT},
        {&RemoteCustomSettings::LandingPano, E::LANDING_PANO},
        {&RemoteCustomSettings::Warp, E::WARP},
        {&RemoteCustomSettings::InfoSpot, E::INFOSPOT},
        {&RemoteCustomSettings::Watermark, E::WATERMARK},
        {&RemoteCustomSettings::ImageSpot, E::IMAGESPOT},
        {&RemoteCustomSettings::VideoSpot, E::VIDEOSPOT},
        {&RemoteCustomSettings::FloorplanSpot, E::FLOORPLANSPOT},
        {&RemoteCustomSettings::Warp2, E::WARP2},
    };
    for (const auto& [member, bit] : elements) {
      if (!HasContentChanged((*cached).*member, newSettings.*member)) continue;
      // Removing the outdated file matters when the Id stays and only the stamp moves: the file
      // name is the same, and its absence makes a later pass fetch it even if the flag has been
      // lost.
      if (!folder.empty()) TryRemoveFile(folder, (*cached).*member);
      flags |= Bit(bit);
    }
    if (flags == 0) return 0;
  }
  if (auto path = GetProfileInfoFilepath(newSettings.Id)) {
    if (!engine::files::WriteAllText(*path, engine::json::ToText(newSettings)))
      engine::Log::Warning("[Branding] The profile record could not be stored");
  }
  return flags;
}

// Unlike the profile comparison, this one works against the record in memory and stores nothing. A
// pass takes the new link record over only at its end, so a change keeps being reported until
// then.
int32_t GlobalCustomContentDownloader::UpdateDlinkSplashCustomSettings(
    const std::optional<RemoteSplashCustomContentInfo>& newDlinkCustomSettings) {
  if (!DeepLink::IsSet) return 0;
  const RemoteSplashCustomContentInfo& current = CustomContentManager::DlinkSplashInfo;
  // Missing link branding is compared as an empty record, which makes pictures that have gone show
  // up as changes.
  const RemoteSplashCustomContentInfo fresh = newDlinkCustomSettings.value_or(RemoteSplashCustomContentInfo{});
  if (current.tourId != fresh.tourId) return kAllElements;
  if (!current.Timestamp.empty() && !fresh.Timestamp.empty() && current.Timestamp == fresh.Timestamp) return 0;
  int32_t flags = 0;
  if (HasContentChanged(current.Logo, fresh.Logo)) flags |= Bit(E::LOGO);
  if (HasContentChanged(current.SplashScreenPortrait, fresh.SplashScreenPortrait)) flags |= Bit(E::SPLASH_PORTRAIT);
  if (HasContentChanged(current.LandingPano, fresh.LandingPano)) flags |= Bit(E::LANDING_PANO);
  if (HasContentChanged(current.Watermark, fresh.Watermark)) flags |= Bit(E::WATERMARK);
  return flags;
}

engine::Routine GlobalCustomContentDownloader::DownloadCoroutine(std::string url, std::string outputPath) {
  // A transfer of the same path on its way is waited for; one of another address first
  // ends, then this one starts.
  while (true) {
    // Looked up again after each wait, since another waiter may have registered a transfer for
    // this path in the meantime.
    auto it = _transfers.find(outputPath);
    if (it == _transfers.end()) break;
    auto done = it->second.done;
    const bool same = it->second.url == url;
    while (!*done) co_await engine::NextFrame{};
    if (same) co_return;
  }
  auto done = std::make_shared<bool>(false);
  // Registered before the start, so a transfer that ends at once finds its entry and removes it.
  _transfers[outputPath] = Transfer{url, done};
  // The transfer runs on by itself when this pass is stopped.
  RunTransfer(url, outputPath, done);
  while (!*done) co_await engine::NextFrame{};
}

void GlobalCustomContentDownloader::DownloadCustomContent(const engine::json::Json& profile,
                                                          const engine::json::Json& linkSettings) {
  std::shared_ptr<RemoteCustomSettings> globalSettings;
  std::optional<RemoteSplashCustomContentInfo> dlinkSettings;
  try {
    if (profile.is_object()) {
      globalSettings = std::make_shared<RemoteCustomSettings>();
      engine::json::Codec<RemoteCustomSettings>::Read(profile, *globalSettings, engine::json::Options{});
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("[Branding] The profile record could not be read: ") + e.what());
    // Reading may stop halfway; a half-filled record is dropped, and without a profile the next
    // overload wipes the branding.
    globalSettings.reset();
  }
  try {
    if (linkSettings.is_object()) {
      RemoteSplashCustomContentInfo link;
      engine::json::Codec<RemoteSplashCustomContentInfo>::Read(linkSettings, link, engine::json::Options{});
      dlinkSettings = link;
    }
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("[Branding] The link branding could not be read: ") + e.what());
  }
  DownloadCustomContent(std::move(globalSettings), std::move(dlinkSettings));
}

void GlobalCustomContentDownloader::DownloadCustomContent(std::shared_ptr<RemoteCustomSettings> globalSettings,
                                                          std::optional<RemoteSplashCustomContentInfo> dlinkSettings) {
  const auto halt = [] {
    Coroutiner::HaltCoroutine(_downloadCoroutine);
    _downloadCoroutine = {};
    _running.reset();
  };
  // A refused id is handled as no profile at all, which also makes the unchecked dereference of
  // the folder below valid.
  if (globalSettings && !GetProfileInfoDir(globalSettings->Id)) {
    engine::Log::Warning("[Branding] A profile whose id names no folder was refused");
    globalSettings.reset();
  }
  if (dlinkSettings && !dlinkSettings->tourId.empty() && !engine::paths::IsSafeName(dlinkSettings->tourId)) {
    engine::Log::Warning("[Branding] Link branding whose tour id names no folder was refused");
    dlinkSettings.reset();
  }
  IsDownloading = true;
  if (!globalSettings) {
    // The pass is stopped before the wipe, as it could otherwise put pictures back afterwards.
    halt();
    WipeLoadedUserProfile();
    IsDownloading = false;
    return;
  }
  engine::files::CreateDirectories(*GetProfileInfoDir(globalSettings->Id));
  if (!UserInfo::HasInstance()) {
    halt();
    CustomContentManager::Wipe();
    Raise(E_OnLogoUpdated);
    Raise(E_OnSplashUpdated);
    Raise(E_OnWatermarkUpdated);
    IsDownloading = false;
    return;
  }
  int32_t profileFlags = UpdateGlobalCustomSettings(*globalSettings);
  int32_t linkFlags = UpdateDlinkSplashCustomSettings(dlinkSettings);
  const RemoteSplashCustomContentInfo link = dlinkSettings.value_or(RemoteSplashCustomContentInfo{});
  Pass pass{engine::json::ToText(*globalSettings), engine::json::ToText(link), profileFlags, linkFlags};
  // A repeated call with identical records and no new flags leaves the running pass alone rather
  // than starting its work over.
  if (_running && _downloadCoroutine && profileFlags == 0 && linkFlags == 0 && _running->profileText == pass.profileText &&
      _running->linkText == pass.linkText)
    return;  // the running pass already applies these records
  // The open flags of the replaced pass are carried over, because its profile record is already on
  // disk and will not compare as changed again. If it still had 4 open and the new comparison
  // gives 8, the new pass starts with 4 | 8 = 12.
  if (_running) {
    pass.profileFlags |= _running->profileFlags;
    pass.linkFlags |= _running->linkFlags;
  }
  // Only after the merge, since halting empties _running.
  halt();
  _running = pass;
  _downloadCoroutine = Coroutiner::RunCoroutine(
      DownloadGlobalCustomContentCoroutine(globalSettings, pass.profileFlags, link, pass.linkFlags));
}

// Handles the pictures first, then the icons, and publishes the records last. A forced element is
// fetched and loaded even if its file and target exist; an unforced one only fills what is
// missing. Pictures may come from profile or link, with the link winning because its stage runs
// second and overwrites path and forced.
engine::Routine GlobalCustomContentDownloader::DownloadGlobalCustomContentCoroutine(
    std::shared_ptr<RemoteCustomSettings> newUserSettings, int32_t updatedElements,
    RemoteSplashCustomContentInfo newDlinkInfo, int32_t updatedDlinkElements) {
  const RemoteSplashCustomContentInfo currentLink = CustomContentManager::DlinkSplashInfo;
  auto previous = CustomContentManager::GlobalSettingsInfo ? CustomContentManager::GlobalSettingsInfo
                                                           : std::make_shared<RemoteCustomSettings>();
  bool iconsChanged = false;
  const std::string profileId = TrimSlashes(newUserSettings->Id);
  // The trimming leaves one separator: ContentUrl "base/" and Id "p7/" give "base/p7/".
  const std::string profileBase = TrimSlashes(newUserSettings->ContentUrl) + "/" + profileId + "/";
  const std::string profileFolder = GetProfileInfoDir(newUserSettings->Id).value_or("");
  std::string tourFolder;
  std::string linkBase;
  if (DeepLink::IsSet && engine::paths::IsSafeName(newDlinkInfo.tourId)) {
    tourFolder = Directories::USER_GALLERIES() + newDlinkInfo.tourId + "/";
    engine::files::CreateDirectories(tourFolder);
    // Here ContentUrl is used untrimmed and must bring its own separator: "base/" with profile
    // "p7" and tour "t3" gives "base/p7/t3/".
    linkBase = newDlinkInfo.ContentUrl + CurrentProfileId() + "/" + newDlinkInfo.tourId + "/";
  }

  const Picture pictures[] = {
      {E::LOGO, &RemoteCustomSettings::Logo, &RemoteSplashCustomContentInfo::Logo, &CustomContentManager::Logo,
       &E_OnLogoUpdated},
      {E::SPLASH_PORTRAIT, &RemoteCustomSettings::SplashScreenPortrait,
       &RemoteSplashCustomContentInfo::SplashScreenPortrait, &CustomContentManager::SplashScreenPortrait,
       &E_OnSplashUpdated},
      {E::LANDING_PANO, &RemoteCustomSettings::LandingPano, &RemoteSplashCustomContentInfo::LandingPano, nullptr,
       nullptr},
      {E::WATERMARK, &RemoteCustomSettings::Watermark, &RemoteSplashCustomContentInfo::Watermark,
       &CustomContentManager::Watermark, &E_OnWatermarkUpdated},
  };
  for (const Picture& p : pictures) {
    const auto targetSet = [&p] { return p.target ? *p.target != nullptr : CustomContentManager::LandingPano != nullptr; };
    const auto clearTarget = [&p] {
      if (p.target) p.target->reset();
      else CustomContentManager::LandingPano.reset();
    };
    std::string path;
    bool forced = false;
    // Profile stage.
    if (const auto& element = (*newUserSettings).*p.profile) {
      if (auto file = ElementFile(profileFolder, *element)) {
        path = *file;
        forced = (updatedElements & Bit(p.bit)) != 0;
        if (forced || !engine::files::FileExists(path)) co_await DownloadCoroutine(profileBase + element->Id, path);
      }
    } else if ((*previous).*p.profile) {
      TryRemoveFile(profileFolder, (*previous).*p.profile);
    }
    // Link stage; without a deep link there is no tour folder to hold the link's files.
    if (const auto& element = newDlinkInfo.*p.link) {
      if (auto file = tourFolder.empty() ? std::nullopt : ElementFile(tourFolder, *element)) {
        path = *file;
        forced = (updatedDlinkElements & Bit(p.bit)) != 0;
        if (forced || !engine::files::FileExists(path)) co_await DownloadCoroutine(linkBase + element->Id, path);
      }
    } else if (currentLink.*p.link) {
      // Emptying the target lets the apply stage reload the profile's picture, although nothing
      // forced it.
      clearTarget();
    }
    // Apply stage.
    if (path.empty()) {
      if (targetSet()) {
        clearTarget();
        if (p.event) Raise(*p.event);
      }
    } else if ((forced || !targetSet()) && engine::files::FileExists(path)) {
      // Reached only with the file on disk; if the fetch brought none, the current picture stays.
      if (p.target) {
        // Loaded into a holder first, so the target keeps its old sprite while the load is
        // awaited.
        auto sprite = std::make_shared<Sprite>();
        co_await CustomContentManager::LoadSprite(path, sprite);
        *p.target = *sprite;
      } else {
        co_await LoadLandingPano(path);
      }
      if (p.event) Raise(*p.event);
    }
    // Cleared after the apply stage, so a pass stopped in the middle of a picture still hands its
    // flag on.
    ClearForced(&Pass::profileFlags, p.bit);
    ClearForced(&Pass::linkFlags, p.bit);
  }

  if (!CustomContentManager::GlobalSettings) CustomContentManager::GlobalSettings = std::make_shared<CustomSettings>();
  // The local shared pointer keeps the settings alive across the waits below, as the table holds
  // raw addresses inside them.
  const auto global = CustomContentManager::GlobalSettings;
  const Icon icons[] = {
      {E::WARP, &RemoteCustomSettings::Warp, &global->Warp},
      {E::WARP2, &RemoteCustomSettings::Warp2, &CustomContentManager::Warp2},
      {E::IMAGESPOT, &RemoteCustomSettings::ImageSpot, &global->ImageSpot},
      {E::INFOSPOT, &RemoteCustomSettings::InfoSpot, &global->InfoSpot},
      {E::VIDEOSPOT, &RemoteCustomSettings::VideoSpot, &global->VideoSpot},
      {E::FLOORPLANSPOT, &RemoteCustomSettings::FloorplanSpot, &global->FloorplanSpot},
  };
  for (const Icon& icon : icons) {
    const auto& element = (*newUserSettings).*icon.element;
    if (element) {
      if (!IsPicture(element->Mime)) continue;
      const auto file = ElementFile(profileFolder, *element);
      if (!file) continue;
      const bool forced = (updatedElements & Bit(icon.bit)) != 0;
      if (forced || !engine::files::FileExists(*file)) co_await DownloadCoroutine(profileBase + element->Id, *file);
      if (!engine::files::FileExists(*file)) {
        // Missing: the next pass fetches it again.
        if (CustomContentManager::GlobalSettingsInfo) (*CustomContentManager::GlobalSettingsInfo).*icon.element = std::nullopt;
      } else if (forced || !*icon.target) {
        auto sprite = std::make_shared<Sprite>();
        co_await CustomContentManager::LoadSprite(*file, sprite);
        *icon.target = *sprite;
        iconsChanged = true;
      }
    } else if ((*previous).*icon.element) {
      TryRemoveFile(profileFolder, (*previous).*icon.element);
      icon.target->reset();
      iconsChanged = true;
    }
    ClearForced(&Pass::profileFlags, icon.bit);
  }

  // Published only now: a stopped pass leaves the old records in place, so the next one can still
  // tell which elements have disappeared.
  CustomContentManager::GlobalSettingsInfo = newUserSettings;
  CustomContentManager::DlinkSplashInfo = newDlinkInfo;
  if (iconsChanged) CustomContentManager::RevalidateIcons();
  _running.reset();
  _downloadCoroutine = {};
  IsDownloading = false;
}

}  // namespace Varnok
