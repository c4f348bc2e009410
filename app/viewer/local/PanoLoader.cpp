#include "viewer/local/PanoLoader.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "viewer/content_model/Pano.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoThumbnailManager.h"
#include "viewer/local/PanoValidator.h"

namespace Varnok::Pano {

std::string LocalPanoLoader::PanoListJSONPath() { return engine::platform::PersistentDataPath() + "/panoList-v1.json"; }

void LocalPanoLoader::LoadPanos() {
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
        pano->Source = ViewableSource::LocalStorage;
        pano->Setup();
        ActionExtentions::InvokeIfNotNull(E_OnPanoLoaded, pano);
      },
      [this, valid, unreadable] {
        if (unreadable) {
          engine::Log::Warning("[PanoLoader] Shared storage is not readable; the pano list is kept as it is");
        } else {
          PanoThumbnailManager::RemoveUnusedThumbnails(std::vector<std::shared_ptr<ViewableContent>>(valid->begin(), valid->end()));
          SavePanos(*valid);
        }
        ActionExtentions::InvokeIfNotNull(e_onPanoListLoaded, *valid);
      });
}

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

void PanoLoader::LoadPanos() {
  if (!s_loader) s_loader = std::make_unique<LocalPanoLoader>();
  LoadLocalPanos();
}

void PanoLoader::LoadLocalPanos() {
  s_loader->E_OnPanoLoaded += [handlers = E_OnPanoLoaded](const std::shared_ptr<Pano>& pano) {
    ActionExtentions::InvokeIfNotNull(handlers, pano);
  };
  s_loader->LoadPanos();
}

void PanoLoader::SavePanos(const std::vector<std::shared_ptr<Pano>>& panos) {
  if (s_loader) s_loader->SavePanos(panos);
}

}  // namespace Varnok::Pano
