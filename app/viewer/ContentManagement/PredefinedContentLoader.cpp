/*
 * Turns one JSON document of panos and galleries into content objects and hands each to the
 * subscribers of a static event as soon as it is built. Load fetches the text and the folder path,
 * and LoadFromText does the parsing and delivery. Each pano goes through a fixed sequence:
 * pictures resolved to local files, source and status set, thumbnail ensured, Setup, then the
 * event. Nothing is kept here for late subscribers, so they must be attached before the load
 * starts.
 */
#include "viewer/ContentManagement/PredefinedContentLoader.h"

#include <filesystem>

#include "records/Remote/RemoteGallery.h"
#include "engine/Assets.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "foundation/Directories.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok::Pano {

namespace fs = std::filesystem;

namespace {

// A picture of the asset names a file of the app's asset folder.
void ResolvePicture(std::shared_ptr<Picture>& picture) {
  // Pictures from other sources stay as they are, and so does one whose path can't be resolved. A
  // resolved picture is a new object put in the caller's pointer; the old one is not modified.
  if (!picture || picture->FileSource != FileSource::Resources) return;
  if (auto path = engine::Resources::ResolvePath(picture->FilePath))
    picture = std::make_shared<Picture>(*path, FileSource::Local, picture->Mime, picture->TilesCols(), picture->TilesRows());
}

bool IsNewer(const std::string& a, const std::string& b) {
  // The error codes keep a missing file from throwing: with either time unreadable the answer is
  // false, so an absent thumbnail gets created. Equal times count as newer.
  std::error_code e1, e2;
  const auto ta = fs::last_write_time(a, e1), tb = fs::last_write_time(b, e2);
  return !e1 && !e2 && ta >= tb;
}

// The thumbnail of a predefined pano, made once by the thumbnail plug-in.
void EnsureThumbnail(Pano& pano) {
  // The id becomes part of a file name below, so an id that is not a bare file name gets no
  // thumbnail.
  if (pano.Thumbnail() || !pano.Image() || !LocalPanoHelper::IsBareFileName(pano.Id())) return;
  const std::string path = Directories::THUMBNAILS() + "Predefined/" + pano.Id() + ".jpg";
  if (IsNewer(path, pano.Image()->FilePath)) {
    pano.SetThumbnail(std::make_shared<Picture>(path, FileSource::Local, "image/jpeg", 1, 1));
    return;
  }
  const PanoType type = pano.PanoType;
  if (!PanoThumbnailManager::TryCreateThumbnail(pano, path))
    engine::Log::Warning("[PredefinedContent] No thumbnail for " + pano.Id());
  else if (type != PanoType::Unknown)
    pano.PanoType = type;  // the record's own type stands
}

}  // namespace

void PredefinedContentLoader::Load() {
  auto text = engine::Resources::LoadText(AssetPath);
  if (!text) {
    engine::Log::Warning("[PredefinedContent] The asset is missing");
    return;
  }
  LoadFromText(*text, engine::platform::AssetsPath() + "/" + AssetPath + "/");
}

bool PredefinedContentLoader::LoadFromText(const std::string& text, const std::string& assetFolder) {
  try {
    const auto document = engine::json::Json::parse(text);
    if (!document.is_object()) throw engine::json::FormatError("the document must be an object");
    // A missing or non-array section is skipped without failing the load.
    if (auto panos = document.find("Panos"); panos != document.end() && panos->is_array()) {
      for (auto& entry : *panos) {
        auto pano = PanoFromJson(entry);
        for (auto& p : pano->Images) ResolvePicture(p);
        if (pano->Depthmaps)
          for (auto& p : *pano->Depthmaps) ResolvePicture(p);
        // This is a copy of the pointer, so the resolved picture has to be set back on the pano.
        if (auto thumbnail = pano->Thumbnail()) {
          ResolvePicture(thumbnail);
          pano->SetThumbnail(thumbnail);
        }
        pano->Source = ViewableSource::Predefined;
        pano->DownloadStatus = DownloadStatus::Downloaded;
        // Must follow the resolving above, since the image's file path is used for the time
        // comparison.
        EnsureThumbnail(*pano);
        pano->Setup();
        ActionExtentions::InvokeIfNotNull(E_OnSingleContentLoaded, std::shared_ptr<ViewableContent>(pano));
      }
    }
    if (auto galleries = document.find("Galleries"); galleries != document.end() && galleries->is_array()) {
      for (auto& entry : *galleries) {
        RemoteGallery record;
        RemoteGallery::JsonTable().Read(record, entry);
        auto gallery = std::make_shared<Gallery>(record, std::vector<std::shared_ptr<PanoramicContent>>{}, nullptr, nullptr);
        gallery->LoadPanoramics(record, assetFolder);
        gallery->Source = ViewableSource::Predefined;
        gallery->DownloadStatus = DownloadStatus::Downloaded;
        gallery->Setup();
        ActionExtentions::InvokeIfNotNull(E_OnSingleContentLoaded, std::shared_ptr<ViewableContent>(gallery));
      }
    }
    return true;
  } catch (const std::exception& e) {
    // If the third of five panos throws, two have been delivered and no gallery is reached.
    engine::Log::Warning(std::string("[PredefinedContent] Load ended: ") + e.what());
    return false;
  }
}

}  // namespace Varnok::Pano
