#pragma once
// The lists that gallery, project and pano diffs hand to the download loops: files to
// fetch to their final name, files to fetch again beside the old one ("up_" + name), and
// files to delete. An entry's key names one file; keys are compared by identity (two keys
// made from the same values are two entries), and the lists keep insertion order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/sync/FileDownloadRequest.h"

class RemoteGallery;
class RemoteCustomSettings;

namespace Varnok {

enum class ContentType {
  Unknown = 0,
  Thumbnail = 1,
  Pano = 2,
  VideoPano = 3,
  ImageSpot = 4,
  VideoSpot = 5,
  AnimationSpot = 6,
  AnimationVideoSpot = 7,
  Minimap = 8,
  Bgm = 9,
  DepthMap = 10,
  CustomWarp = 11,
  CustomInfospot = 12,
  CustomImagespot = 13,
  CustomVideospot = 14,
  CustomFloorplanspot = 15,
  CustomLogo = 16,
  CustomSplash = 17,
  CustomWatermark = 18,
  CustomLandingPano = 19,
};

// How one arrived element is applied to a cached record.
enum class GalleryUpdateType { Unknown = 0, Add = 1, Update = 2, Remove = 3 };

// The key of one file entry. In entries to fetch `contentID` is the file's content id; in
// entries to delete it is the full local path of the file.
struct PanoElementPath {
  PanoElementPath(std::string panoID, Varnok::ContentType contentType, std::string Id, std::string contentID)
      : panoID(std::move(panoID)), contentType(contentType), Id(std::move(Id)), contentID(std::move(contentID)) {}
  std::string panoID;  // empty for gallery- and project-level elements
  Varnok::ContentType contentType;
  std::string Id;
  std::string contentID;
};

using ElementKey = std::shared_ptr<PanoElementPath>;
using ElementRequest = std::pair<ElementKey, std::shared_ptr<FileDownloadRequest>>;

// A dictionary from key (by identity) to request, in insertion order.
class ElementRequests {
 public:
  // Replaces the request of the very same key, else appends.
  void Set(const ElementKey& key, std::shared_ptr<FileDownloadRequest> request);
  void Set(std::string panoID, ContentType type, std::string id, std::string contentID,
           std::shared_ptr<FileDownloadRequest> request) {
    Set(std::make_shared<PanoElementPath>(std::move(panoID), type, std::move(id), std::move(contentID)),
        std::move(request));
  }
  void AddRange(const ElementRequests& entries) {
    for (const auto& [key, request] : entries.items_) Set(key, request);
  }
  const std::vector<ElementRequest>& Items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<ElementRequest> items_;
};

class ContentUpdateInfo {
 public:
  virtual ~ContentUpdateInfo() = default;
  ElementRequests FilesToUpdate;  // each request writes to the pending-update name
  ElementRequests FilesMissing;
  std::vector<ElementKey> FilesToRemove;

  void AddRangeToFilesMissing(const ElementRequests& entries) { FilesMissing.AddRange(entries); }
  void AddRangeToFilesToUpdate(const ElementRequests& entries) { FilesToUpdate.AddRange(entries); }
  void AddToRemove(std::string panoID, ContentType type, std::string id, std::string localPath) {
    FilesToRemove.push_back(std::make_shared<PanoElementPath>(std::move(panoID), type, std::move(id), std::move(localPath)));
  }
};

class GalleryUpdateInfo : public ContentUpdateInfo {
 public:
  std::shared_ptr<RemoteGallery> NewGalleryData;
  std::shared_ptr<FileDownloadRequest> ThumbnailDownloadRequest;  // fetched by the thumbnail loop
};

class ProjectUpdateInfo : public ContentUpdateInfo {
 public:
  std::shared_ptr<RemoteCustomSettings> NewProjectCustomSettings;
};

inline void ElementRequests::Set(const ElementKey& key, std::shared_ptr<FileDownloadRequest> request) {
  for (auto& item : items_)
    if (item.first == key) {
      item.second = std::move(request);
      return;
    }
  items_.emplace_back(key, std::move(request));
}

}  // namespace Varnok
