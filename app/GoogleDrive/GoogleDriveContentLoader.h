#pragma once
// Panos from the JPEG pictures of the drive folder titled "#Brannix". Pictures already
// held (listed in "panoList.json" in the output folder, with their file present) are
// announced first, the others downloaded one at a time; each pano is announced as it
// becomes ready, then E_OnFinished. Pictures are stored under the drive file's ID (through
// the path helper: an unsafe ID is a failed download), and a pano's id is that ID whether
// it comes from the cache or from a fresh download.
//
// Owned by a shared_ptr (a run keeps its loader alive). Give it the output folder (the
// drive panos folder by default), call LoadCachedPanoList, subscribe, then
// GetDriveFileListAndRunDownload. Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GoogleDrive/GoogleDrive.h"
#include "records/Remote/RemotePanoramic.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace Varnok::Pano {
class Pano;
class ViewableContent;
}  // namespace Varnok::Pano

class GoogleDriveContentLoader : public std::enable_shared_from_this<GoogleDriveContentLoader> {
 public:
  using PanoPtr = std::shared_ptr<Varnok::Pano::Pano>;
  static inline const std::string REQUIRED_MIME = "image/jpeg";
  static constexpr const char* FOLDER_TITLE = "#Brannix";

  engine::Delegate<void()> E_OnFinished;
  engine::Delegate<void()> E_OnPanoDownloadFailed;
  engine::Delegate<void(std::shared_ptr<Varnok::Pano::ViewableContent>)> E_OnSingleContentLoaded;

  GoogleDriveContentLoader();

  bool AllPanosDownloaded() const { return allPanosDownloaded_; }
  void SetOutputDirectory(std::string folder);
  const std::string& OutputDirectory() const { return outputDirectory; }
  std::string CachedListPath() const { return outputDirectory + cachedPanosJsonFileName; }

  void GetDriveFileListAndRunDownload();
  void LoadCachedPanoList();
  void HandleDataDownloadFailure(const std::string& error, int statusCode);
  void DownloadPanos();
  void DownloadPano(const GoogleDrive::File& file);
  void OnPanoDownloadSucceeded(const PanoPtr& pano);
  void OnPanoDownloadFailed();
  static bool TrySaveFile(const std::vector<uint8_t>& bytes, const std::string& filePath);

  void PreparePanoLists();
  void DownloadNextPano();
  void GetPanoForDriveFile(const GoogleDrive::File& file, std::function<void(PanoPtr)> callback);
  void AddPanoToCache(const PanoPtr& pano, const GoogleDrive::File& file);
  PanoPtr LoadPanoForRemote(const RemotePanoramic& remotePano);
  void RemovePano(const RemotePanoramic& removedPano);

  std::deque<std::pair<GoogleDrive::FilePtr, std::shared_ptr<RemotePanoramic>>> panoPairQueue;
  std::vector<std::shared_ptr<RemotePanoramic>> cachedPanos;
  GoogleDrive::FileList remotePanoFiles;
  std::vector<std::shared_ptr<RemotePanoramic>> removedPanos;
  std::string outputDirectory;
  std::string cachedPanosJsonFileName = "panoList.json";
  std::shared_ptr<GoogleDrive> drive;

 private:
  engine::Routine InitGoogleDrive(std::shared_ptr<GoogleDriveContentLoader> self);
  engine::Routine DownloadPanoRoutine(std::shared_ptr<GoogleDriveContentLoader> self, GoogleDrive::FilePtr file);
  // The picture's path in the output folder, or empty when the ID cannot name a file.
  std::string PicturePath(const std::string& id) const;

  bool allPanosDownloaded_ = false;
  bool anyDownloadFailed_ = false;
  bool draining_ = false;  // inside DownloadNextPano's loop over cached pairs
};
