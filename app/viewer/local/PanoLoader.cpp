/*
 * Reads the local pano list from its file, validates it, reports the panos singly and then as a
 * whole, and writes the list back. PanoLoader is the static front that creates one loader on first
 * use and forwards its events. LocalPanoLoaderGVR hooks into the end of the cached list to add
 * pictures found in the download folder. LoadCachedPanos may report its end before it returns, so
 * handlers must be subscribed first, as both LoadPanos methods do.
 */
#include "viewer/local/PanoLoader.h"

#include <filesystem>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/startup/VrDevice.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/PanoValidator.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok::Pano {

std::string LocalPanoLoader::PanoListJSONPath() { return engine::platform::PersistentDataPath() + "/panoList-v1.json"; }

void LocalPanoLoader::LoadPanos() {
  // The capture copies the delegate at this moment, so handlers belong on E_OnLocalPanosLoaded
  // before LoadPanos is called.
  e_onPanoListLoaded += [handlers = E_OnLocalPanosLoaded](const std::vector<std::shared_ptr<Pano>>& panos) {
    ActionExtentions::InvokeIfNotNull(handlers, panos);
  };
  LoadCachedPanos();
}

bool LocalPanoLoader::TryReadPanoListJSON(std::string& json) {
  json.clear();
  auto text = engine::files::ReadAllText(PanoListJSONPath());
  if (!text) return false;
  json = std::move(*text);
  return true;
}

void LocalPanoLoader::LoadCachedPanos() {
  std::string json;
  if (!TryReadPanoListJSON(json)) {
    // No readable file counts as an empty list, and the event still fires, so whoever waits for
    // the end is not left waiting.
    ActionExtentions::InvokeIfNotNull(e_onPanoListLoaded, std::vector<std::shared_ptr<Pano>>{});
    return;
  }
  auto list = LocalPanoList::FromJson(engine::json::Json::parse(json));
  bool unreadable = false;
  for (auto& p : list.Panos)
    if (p && PanoValidator::CheckImages(p->Images) == PanoValidator::Files::Unreadable) unreadable = true;
  auto valid = std::make_shared<std::vector<std::shared_ptr<Pano>>>();
  list.LoadValidPanosAsync(
      [this, valid](const std::shared_ptr<Pano>& pano) {
        valid->push_back(pano);
        pano->DownloadStatus = DownloadStatus::Downloaded;
        // LoadLocalPanos later selects panos by this value when it links warps.
        pano->Source = ViewableSource::LocalStorage;
        pano->Setup();
        ActionExtentions::InvokeIfNotNull(E_OnPanoLoaded, pano);
      },
      [this, valid, unreadable] {
        // Panos that failed validation are absent from valid, so saving it would strike them from
        // the file, though their pictures may only be out of reach for now. If two of five fail
        // and storage is unreadable, three are reported but the file keeps five.
        if (unreadable) {
          engine::Log::Warning("[PanoLoader] Shared storage is not readable; the pano list is kept as it is");
        } else {
          PanoThumbnailManager::RemoveUnusedThumbnails(std::vector<std::shared_ptr<ViewableContent>>(valid->begin(), valid->end()));
          SavePanos(*valid);
        }
        ActionExtentions::InvokeIfNotNull(e_onPanoListLoaded, *valid);
      });
}

// Replaces the whole file, so callers pass the full list. Nulls and Google Drive panos are dropped
// here, predefined ones by LocalPanoList's constructor. Failures end in the log, and callers get
// no sign of them.
void LocalPanoLoader::SavePanos(const std::vector<std::shared_ptr<Pano>>& panos) {
  std::vector<std::shared_ptr<Pano>> kept;
  for (auto& p : panos)
    if (p && p->PanoSource != PanoSource::GoogleDrive) kept.push_back(p);
  try {
    if (!engine::files::WriteAllText(PanoListJSONPath(), LocalPanoList(kept).ToJson().dump()))
      engine::Log::Warning("[PanoLoader] Could not write the pano list");
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("[PanoLoader] Could not write the pano list: ") + e.what());
  }
}

std::string LocalPanoLoaderGVR::DownloadFolder() {
  return (std::filesystem::path(engine::platform::SharedStorageRoot()) / "Download").string() + "/";
}

void LocalPanoLoaderGVR::LoadPanos() {
  // The end of the cached list is not yet the end of loading here; LoadLocalPanos fires
  // E_OnLocalPanosLoaded once the folder is done too.
  e_onPanoListLoaded += [this](const std::vector<std::shared_ptr<Pano>>& panos) { LoadLocalPanos(panos); };
  LoadCachedPanos();
}

// Names need not be unique: the earliest match in the list wins.
std::shared_ptr<Pano> LocalPanoLoaderGVR::GetPanoByName(const std::string& panoName,
                                                        const std::vector<std::shared_ptr<Pano>>& panos) {
  for (auto& p : panos)
    if (p && p->Name() == panoName) return p;
  return nullptr;
}

void LocalPanoLoaderGVR::LoadLocalPanos(const std::vector<std::shared_ptr<Pano>>& loadedPanos) {
  // A shared copy, because the creation callbacks append to one list and may run after the
  // argument is gone.
  auto loaded = std::make_shared<std::vector<std::shared_ptr<Pano>>>(loadedPanos);
  if (!AppSettings::CanLoadLocalContent()) {
    ActionExtentions::InvokeIfNotNull(E_OnLocalPanosLoaded, *loaded);
    return;
  }
  std::vector<std::string> paths;
  for (auto& path : LocalPanoHelper::GetPanoTexturePaths(DownloadFolder())) {
    bool listed = false;
    for (auto& p : *loaded) {
      if (!p) continue;
      // Compared as exact strings, so a folder path spelled differently from the stored FilePath
      // would make a listed picture look new.
      for (auto& image : p->Images) listed = listed || (image && image->FilePath == path);
    }
    if (!listed) paths.push_back(path);
  }
  if (paths.empty()) {
    ActionExtentions::InvokeIfNotNull(E_OnLocalPanosLoaded, *loaded);
    return;
  }
  auto answered = std::make_shared<size_t>(0);
  const size_t count = paths.size();
  for (auto& path : paths) {
    std::weak_ptr<bool> alive = m_alive;
    RuntimePanoCreator::Instance()->CreateAsync(path, [this, alive, loaded, answered, count](const std::shared_ptr<Pano>& pano) {
      // Must come before any use of this: an expired token means the loader is gone.
      if (alive.expired()) return;
      // Failed creations count too. With three paths and one failure, two panos are added and the
      // end still fires once, at 3.
      ++*answered;
      if (pano) {
        loaded->push_back(pano);
        SavePanos(*loaded);
        ActionExtentions::InvokeIfNotNull(E_OnPanoLoaded, pano);
        // Warps link local panos by name, the new pano's to the others and theirs to it.
        std::vector<std::shared_ptr<Pano>> local;
        for (auto& p : *loaded)
          if (p && p->Source == ViewableSource::LocalStorage) local.push_back(p);
        // Links both ways: if new pano "B" has a warp to "A", this loop sets it, and the next one
        // sets a warp in "A" that names "B". Links that are still alive are left as they are.
        if (pano->Warps)
          for (auto& warp : *pano->Warps)
            if (warp && warp->DestinationPanoramic.expired())
              if (auto destination = GetPanoByName(warp->DestinationId, local)) warp->DestinationPanoramic = destination;
        for (auto& p : local)
          if (p->Warps)
            for (auto& warp : *p->Warps)
              if (warp && warp->DestinationPanoramic.expired() && warp->DestinationId == pano->Name())
                warp->DestinationPanoramic = pano;
      }
      if (*answered == count) ActionExtentions::InvokeIfNotNull(E_OnLocalPanosLoaded, *loaded);
    });
  }
}

void PanoLoader::LoadPanos() {
  if (!s_loader) {
    // Settled at compile time by the VR model; the loader is then kept, so SavePanos goes through
    // the same one.
    if constexpr (VrDevice::Model == VrDevice::VrModel::Daydream)
      s_loader = std::make_unique<LocalPanoLoaderGVR>();
    else
      s_loader = std::make_unique<LocalPanoLoader>();
  }
  LoadLocalPanos();
}

void PanoLoader::LoadLocalPanos() {
  // Subscribed before loading starts, since panos may be reported while LoadPanos is still
  // running.
  s_loader->E_OnPanoLoaded += [handlers = E_OnPanoLoaded](const std::shared_ptr<Pano>& pano) {
    ActionExtentions::InvokeIfNotNull(handlers, pano);
  };
  s_loader->LoadPanos();
}

void PanoLoader::SavePanos(const std::vector<std::shared_ptr<Pano>>& panos) {
  // Before the first LoadPanos there is no loader, and the call saves nothing.
  if (s_loader) s_loader->SavePanos(panos);
}

}  // namespace Varnok::Pano
