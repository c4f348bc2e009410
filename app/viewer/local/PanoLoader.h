#pragma once
// Local panos: panos whose pictures are files on the device, remembered between runs in
// "panoList-v1.json" in the persistent data folder and checked against their files each
// time they are read back. Every valid pano is raised through E_OnPanoLoaded.
//
// The list file is rewritten after every complete read, without the panos whose pictures
// are gone, unless a picture's folder could not be read (shared storage not mounted or not
// readable): then nothing is rewritten and no thumbnail is deleted. A file that is not
// valid JSON makes LoadPanos throw and is left unchanged. The Daydream model's loader also
// scans the download folder (LocalPanoLoaderGVR). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace Varnok::Pano {

class Pano;

class IPanoLoader {
 public:
  virtual ~IPanoLoader() = default;
  engine::Delegate<void(const std::shared_ptr<Pano>&)> E_OnPanoLoaded;
  virtual void LoadPanos() = 0;
  virtual void SavePanos(const std::vector<std::shared_ptr<Pano>>& panos) = 0;
};

class LocalPanoLoader : public IPanoLoader {
 public:
  engine::Delegate<void(const std::vector<std::shared_ptr<Pano>>&)> E_OnLocalPanosLoaded;

  static std::string PanoListJSONPath();
  void LoadPanos() override;
  void LoadCachedPanos();
  static bool TryReadPanoListJSON(std::string& json);
  void SavePanos(const std::vector<std::shared_ptr<Pano>>& panos) override;

 protected:
  // The panos read from the list file, once they are all checked.
  engine::Delegate<void(const std::vector<std::shared_ptr<Pano>>&)> e_onPanoListLoaded;
};

// The Daydream model's local panos: those of the list, then a pano made of every picture in
// the shared storage's "Download/" folder (a ".jpg", ".jpeg" or ".png" file directly in it)
// that no listed pano shows yet, each saved to the list as it is made and its warps linked
// to the local panos by name, both ways. Nothing is scanned when the app settings forbid
// local content.
class LocalPanoLoaderGVR : public LocalPanoLoader {
 public:
  static std::string DownloadFolder();
  void LoadPanos() override;
  void LoadLocalPanos(const std::vector<std::shared_ptr<Pano>>& loadedPanos);
  static std::shared_ptr<Pano> GetPanoByName(const std::string& panoName, const std::vector<std::shared_ptr<Pano>>& panos);

 private:
  // Thumbnail answers that come after the loader went find nothing to call.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class PanoLoader {
 public:
  static inline engine::Delegate<void(const std::shared_ptr<Pano>&)> E_OnPanoLoaded;

  static void LoadPanos();
  static void LoadLocalPanos();
  static void SavePanos(const std::vector<std::shared_ptr<Pano>>& panos);
  static IPanoLoader* Loader() { return s_loader.get(); }
  // Forgets the loader and the event (tests).
  static void Reset() {
    s_loader.reset();
    E_OnPanoLoaded = nullptr;
  }

 private:
  static inline std::unique_ptr<IPanoLoader> s_loader;
};

}  // namespace Varnok::Pano
