/*
 * Turns the JPEG files of one drive folder into viewer panos and keeps them on disk beside a JSON
 * list of records. InitGoogleDrive signs in, lists and filters the folder; PreparePanoLists pairs
 * its files with cached records in panoPairQueue, and DownloadNextPano drains that queue. A pair
 * with a record is rebuilt from disk, one without goes through DownloadPanoRoutine, whose outcome
 * handler asks for the next pair, so downloads run one after another. LoadCachedPanoList has to
 * come before the listing, or pictures already held are fetched again.
 */
#include "GoogleDrive/GoogleDriveContentLoader.h"

#include <algorithm>

#include "engine/Files.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "engine/Guid.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/image/Codec.h"
#include "foundation/Directories.h"
#include "foundation/singletons/Coroutiner.h"
#include "ui/widgets/Toast.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/PanoThumbnailManager.h"

using Varnok::Pano::FileSource;
using Varnok::Pano::Pano;
using Varnok::Pano::Picture;

namespace {

using PanoPtr = GoogleDriveContentLoader::PanoPtr;

}  // namespace

GoogleDriveContentLoader::GoogleDriveContentLoader() : outputDirectory(Varnok::Directories::GDRIVE_PANOS()) {}

// CachedListPath appends the file name by plain concatenation, so a non-empty folder must end in a
// slash: "data/panos" is stored as "data/panos/" and the list becomes "data/panos/panoList.json".
void GoogleDriveContentLoader::SetOutputDirectory(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  outputDirectory = std::move(folder);
}

std::string GoogleDriveContentLoader::PicturePath(const std::string& id) const {
  return engine::paths::Join(outputDirectory, id).value_or("");
}

void GoogleDriveContentLoader::GetDriveFileListAndRunDownload() {
  // The shared_ptr handed over lives in the coroutine's frame and keeps the loader alive across
  // its suspensions. shared_from_this throws if no shared_ptr owns the loader.
  Varnok::Coroutiner::RunCoroutine(InitGoogleDrive(shared_from_this()));
}

void GoogleDriveContentLoader::LoadCachedPanoList() {
  if (engine::files::DirectoryExists(outputDirectory)) {
    if (auto text = engine::files::ReadAllText(CachedListPath())) {
      try {
        auto list = engine::json::FromText<std::vector<std::shared_ptr<RemotePanoramic>>>(*text);
        // Drops null entries and records whose picture is gone. Later code dereferences
        // cachedPanos without a check, and a dropped record's file counts as new, so it is
        // downloaded again.
        std::erase_if(list, [this](const std::shared_ptr<RemotePanoramic>& r) {
          if (!r) return true;
          const std::string path = PicturePath(r->Id);
          return path.empty() || !engine::files::FileExists(path);
        });
        // Replaced only after parsing and filtering succeed; a missing folder, a missing list or a
        // parse error leaves cachedPanos as it was.
        cachedPanos = std::move(list);
      } catch (const std::exception& e) {
        engine::Log::Warning(std::string("GoogleDrive: the cached pano list cannot be read: ") + e.what());
      }
    }
  }
}

void GoogleDriveContentLoader::HandleDataDownloadFailure(const std::string& /*error*/, int statusCode) {
  // Only -1 shows the toasts. InitGoogleDrive passes 1337, so a run with nothing to load ends
  // silently, but E_OnFinished is raised in both cases.
  if (statusCode == -1) {
    Varnok::GlobalToastPoster::Post("Couldn't connect to the server", 0);
    Varnok::GlobalToastPoster::Post("Make sure you have a good internet connection", 0);
  }
  E_OnFinished();
}

engine::Routine GoogleDriveContentLoader::InitGoogleDrive(std::shared_ptr<GoogleDriveContentLoader> /*keepAlive*/) {
  drive = std::make_shared<GoogleDrive>();
  // The local copy keeps this client alive through the awaits below, even if another run replaces
  // the member meanwhile.
  auto drv = drive;
  // Null is the mark of "nothing to load" that the last line of this routine tests, so a list left
  // from an earlier run must go first.
  remotePanoFiles = nullptr;
  {
    auto init = drv->Initialize();
    co_await init;
  }
  if (drv->IsAuthorized()) {
    auto all = drv->ListAllFiles();
    co_await all;
    auto list = GoogleDrive::GetResult<GoogleDrive::FileList>(all);
    GoogleDrive::FilePtr folder;
    if (list) {
      // Two folders of that title: the first listed one is taken.
      int found = 0;
      for (const auto& f : *list)
        if (f && f->IsFolder() && f->Title == std::string(FOLDER_TITLE) && found++ == 0) folder = f;
      if (found > 1) engine::Log::Warning("GoogleDrive: more than one \"#Brannix\" folder; the first is used");
    }
    if (folder) {
      auto files = drv->ListFiles(*folder);
      co_await files;
      remotePanoFiles = GoogleDrive::GetResult<GoogleDrive::FileList>(files);
      if (remotePanoFiles) {
        // Removing null entries here is what lets the sort below and PreparePanoLists dereference
        // each file without a check.
        std::erase_if(*remotePanoFiles, [](const GoogleDrive::FilePtr& f) {
          return !f || f->IsTrashed || f->MimeType != REQUIRED_MIME;
        });
        // Descending ModifiedDate, so new files are downloaded latest first; equal dates keep the
        // order of the listing.
        std::stable_sort(remotePanoFiles->begin(), remotePanoFiles->end(),
                         [](const GoogleDrive::FilePtr& a, const GoogleDrive::FilePtr& b) {
                           return a->ModifiedDate > b->ModifiedDate;
                         });
        if (remotePanoFiles->empty()) {
          // A folder without usable pictures is treated like a failed listing, so the check at the
          // end still raises E_OnFinished.
          remotePanoFiles = nullptr;
        } else {
          DownloadPanos();
        }
      }
    }
  }
  // Covers a failed sign-in, a missing folder and an empty list. When DownloadPanos ran, the list
  // is non-null and DownloadNextPano raises E_OnFinished instead, so the two paths don't both
  // report the end.
  if (!remotePanoFiles) HandleDataDownloadFailure("", 1337);
}

void GoogleDriveContentLoader::DownloadPanos() {
  PreparePanoLists();
  DownloadNextPano();
}

// Compares the drive's files with the cached records by ID and queues the work, known files first.
// With records A and B and drive files B and C, the queue becomes (B, its record), (C, null), and
// A's picture is deleted.
void GoogleDriveContentLoader::PreparePanoLists() {
  // Mixing an lvalue with a temporary makes this expression a copy of the pointer list, whose life
  // the reference extends; the files themselves are shared, not copied.
  const auto& files = remotePanoFiles ? *remotePanoFiles : std::vector<GoogleDrive::FilePtr>{};
  for (const auto& record : cachedPanos)
    for (const auto& file : files)
      if (file->ID && *file->ID == record->ContentId()) panoPairQueue.emplace_back(file, record);
  removedPanos.clear();
  for (const auto& file : files) {
    const bool cached = std::any_of(cachedPanos.begin(), cachedPanos.end(),
                                    [&](const auto& r) { return file->ID && *file->ID == r->ContentId(); });
    // The null record is the signal to DownloadNextPano that this file has to be downloaded.
    if (!cached) panoPairQueue.emplace_back(file, nullptr);
  }
  for (const auto& record : cachedPanos) {
    const bool present =
        std::any_of(files.begin(), files.end(), [&](const auto& f) { return f->ID && *f->ID == record->ContentId(); });
    if (!present) removedPanos.push_back(record);
  }
  for (const auto& record : removedPanos) RemovePano(*record);
}

void GoogleDriveContentLoader::RemovePano(const RemotePanoramic& removedPano) {
  const std::string path = PicturePath(removedPano.Id);
  if (!path.empty() && engine::files::FileExists(path)) engine::files::Delete(path);
}

void GoogleDriveContentLoader::DownloadNextPano() {
  // Cached pairs are announced one after another inside this loop; the success and failure
  // handlers' own calls return at once while it runs.
  if (draining_) return;
  draining_ = true;
  while (true) {
    // The end of a run, reached after cached pairs and downloads alike. draining_ is cleared
    // before the event so that a handler may call back into this method.
    if (panoPairQueue.empty()) {
      draining_ = false;
      allPanosDownloaded_ = !anyDownloadFailed_;
      E_OnFinished();
      return;
    }
    // Copies the pair out, because pop_front destroys the element it came from.
    auto [file, record] = panoPairQueue.front();
    panoPairQueue.pop_front();
    if (!record) {
      // Must be cleared before the download starts: its outcome handler calls DownloadNextPano to
      // go on with the queue, and that call would return at once if the flag were still set.
      draining_ = false;
      DownloadPano(*file);
      return;
    }
    if (auto pano = LoadPanoForRemote(*record))
      OnPanoDownloadSucceeded(pano);
    else
      OnPanoDownloadFailed();
  }
}

void GoogleDriveContentLoader::DownloadPano(const GoogleDrive::File& file) {
  Varnok::Coroutiner::RunCoroutine(
      DownloadPanoRoutine(shared_from_this(), std::make_shared<GoogleDrive::File>(file)));
}

void GoogleDriveContentLoader::OnPanoDownloadSucceeded(const PanoPtr& pano) {
  E_OnSingleContentLoaded(pano);
  DownloadNextPano();
}

void GoogleDriveContentLoader::OnPanoDownloadFailed() {
  // One failure, cached or downloaded, is enough to keep AllPanosDownloaded false when the queue
  // runs out.
  anyDownloadFailed_ = true;
  E_OnPanoDownloadFailed();
  DownloadNextPano();
}

// Creates the folder if needed, then writes. A thrown file error comes back as false, so the
// download routine has a single failure result to handle.
bool GoogleDriveContentLoader::TrySaveFile(const std::vector<uint8_t>& bytes, const std::string& filePath) {
  try {
    const std::string folder = engine::paths::Directory(filePath);
    if (!folder.empty()) Varnok::DirectoryUtils::EnsureDirectoryExistance(folder);
    return engine::files::WriteAllBytes(filePath, bytes);
  } catch (const std::exception&) {
    return false;
  }
}

engine::Routine GoogleDriveContentLoader::DownloadPanoRoutine(std::shared_ptr<GoogleDriveContentLoader> self,
                                                              GoogleDrive::FilePtr file) {
  auto drv = drive;
  auto download = drv->DownloadFile(*file);
  co_await download;
  auto bytes = GoogleDrive::GetResult<GoogleDrive::Bytes>(download);
  const std::string path = PicturePath(file->ID.value_or(""));
  // The path is tested before the write, so an ID that cannot name a file never reaches the disk.
  // Failed downloads, unusable IDs and failed writes all end in OnPanoDownloadFailed below.
  if (bytes && !path.empty() && TrySaveFile(*bytes, path)) {
    // The callback holds self because it may run after this coroutine has ended. Each branch calls
    // exactly one outcome handler; without that the queue would stop here.
    GetPanoForDriveFile(*file, [self, file](PanoPtr pano) {
      if (!pano) return self->OnPanoDownloadFailed();
      pano->Setup();
      pano->PanoSource = Varnok::Pano::PanoSource::GoogleDrive;
      // Recorded before the pano is announced, so a listener to E_OnSingleContentLoaded already
      // finds it in cachedPanos.
      self->AddPanoToCache(pano, *file);
      self->OnPanoDownloadSucceeded(pano);
    });
    co_return;
  }
  if (path.empty()) engine::Log::Warning("GoogleDrive: a drive file id cannot name a picture file");
  OnPanoDownloadFailed();
}

// Builds a pano over the saved picture and reports through the callback: null when the file is
// absent or the thumbnail fails, otherwise the pano once its thumbnail is made.
void GoogleDriveContentLoader::GetPanoForDriveFile(const GoogleDrive::File& file, std::function<void(PanoPtr)> callback) {
  const std::string path = PicturePath(file.ID.value_or(""));
  if (path.empty() || !engine::files::FileExists(path)) return callback(nullptr);
  auto image = std::make_shared<Picture>(path, FileSource::Local, "image/jpeg", 1, 1);
  auto pano = std::make_shared<Pano>(*file.ID, file.Title, PanoType::SphericalMonoStandard, image, nullptr, nullptr,
                                     nullptr, false, Varnok::Pano::ContentAttribute::None);
  Varnok::Pano::PanoThumbnailManager::CreateThumbnailAsync(pano,
                                                          [pano, callback](bool ok) { callback(ok ? pano : nullptr); });
}

// Describes a downloaded pano as a record and rewrites the whole list file. Writing after each
// download means that an interrupted run keeps the pictures it finished.
void GoogleDriveContentLoader::AddPanoToCache(const PanoPtr& pano, const GoogleDrive::File& file) {
  auto record = std::make_shared<RemotePanoramic>();
  // The same ID goes into two fields with different uses: Id leads to the picture through
  // PicturePath, while the content ID is what PreparePanoLists matches against the drive.
  record->Id = file.ID.value_or("");
  record->Name = file.Title.value_or("");
  record->SetContentId(file.ID.value_or(""));
  record->Size = static_cast<double>(file.FileSize);
  record->ThumbnailId = pano->Thumbnail() ? pano->Thumbnail()->Id : std::string();
  record->Type = engine::json::EnumName(pano->PanoType);
  // Makes the list present but empty, so a pano without warps is stored as an empty list and not
  // as an absent one; InfoSpots below follows the same rule.
  record->Warps.emplace();
  if (pano->Warps)
    for (const auto& w : *pano->Warps) {
      RemoteWarp r;
      r.Name = w->Name;
      r.Longitude = w->Longitude;
      r.Latitude = w->Latitude;
      r.DestinationId = w->DestinationId;
      record->Warps->push_back(r);
    }
  record->InfoSpots.emplace();
  if (pano->InfoSpots)
    for (const auto& s : *pano->InfoSpots) {
      RemoteInfoSpot r;
      r.Title = s->Title;
      r.Description = s->Description;
      r.Longitude = s->Longitude;
      r.Latitude = s->Latitude;
      record->InfoSpots->push_back(r);
    }
  // A fresh download of a file already listed replaces its record.
  std::erase_if(cachedPanos, [&](const auto& r) { return r->ContentId() == record->ContentId(); });
  cachedPanos.push_back(record);
  engine::files::CreateDirectories(outputDirectory);
  if (!engine::files::WriteAllText(CachedListPath(), engine::json::ToText(cachedPanos)))
    engine::Log::Warning("GoogleDrive: the cached pano list cannot be written");
}

// The cached counterpart of GetPanoForDriveFile. Returns null for a missing picture, an unknown
// type name or an exception while rebuilding, and DownloadNextPano counts each of these as a
// failed pano.
PanoPtr GoogleDriveContentLoader::LoadPanoForRemote(const RemotePanoramic& remotePano) {
  const std::string path = PicturePath(remotePano.Id);
  if (path.empty() || !engine::files::FileExists(path)) return nullptr;
  // Reads back the name that AddPanoToCache wrote with EnumName.
  auto type = engine::json::ParseEnum<PanoType>(remotePano.Type, false);
  if (!type) return nullptr;
  try {
    auto pano = std::make_shared<Pano>(remotePano, false);
    pano->PanoType = *type;
    pano->SetImage(std::make_shared<Picture>(path, FileSource::Local, "image/jpeg", 1, 1));
    // JoinOrThrow makes one unusable music ID abandon the whole pano through the catch below,
    // whereas an unusable thumbnail ID merely leaves the thumbnail unset.
    for (const auto& music : Items(remotePano.Bgm))
      if (music) pano->BgmPlaylist.emplace_back(*music, engine::paths::JoinOrThrow(outputDirectory, music->ContentId));
    if (auto thumb = engine::paths::Join(Varnok::Directories::THUMBNAILS(), remotePano.ThumbnailId + ".jpg"))
      pano->SetThumbnail(std::make_shared<Picture>(*thumb, FileSource::Local, "image/jpeg", 1, 1));
    pano->Setup();
    pano->PanoSource = Varnok::Pano::PanoSource::GoogleDrive;
    return pano;
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("GoogleDrive: a cached drive pano cannot be rebuilt: ") + e.what());
    return nullptr;
  }
}
