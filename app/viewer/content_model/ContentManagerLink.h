#pragma once
// What the content records ask of the viewer scene's content manager and of the branding
// manager while they update. The content manager sets these when it starts and clears them
// when it goes; unset, a gallery update acts as if no gallery were selected and no project
// loaded.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <string>

class Warp;

namespace Varnok::Pano {

class Gallery;
class Project;
class MainLibrary;
class PanoramicContent;

struct ContentManagerLink {
  // The selected gallery, or none.
  static inline engine::Seam<std::shared_ptr<Gallery>()> SelectedGallery{"ContentManagerLink::SelectedGallery"};
  // The project of that id in the project library, or none.
  static inline engine::Seam<std::shared_ptr<Project>(const std::string&)> GetProject{"ContentManagerLink::GetProject"};
  // Applies a gallery's branding icons again (the branding routine of a gallery selection).
  static inline engine::Seam<void(const std::shared_ptr<Gallery>&)> ReloadGalleryIcons{"ContentManagerLink::ReloadGalleryIcons"};
  // The content manager's main library (its gallery and project libraries); none, or a
  // null answer, while no content manager exists (ContentManager.HasInstance false).
  static inline engine::Seam<MainLibrary*()> Library{"ContentManagerLink::Library"};
  // ContentManager.RemoveContent: the content of that id leaves the libraries (the gallery
  // being viewed stays unless forced).
  static inline engine::Seam<void(const std::string&, bool)> RemoveContent{"ContentManagerLink::RemoveContent"};
  // Rebuilds the content list view.
  static inline engine::Seam<void()> RefreshContentView{"ContentManagerLink::RefreshContentView"};
  // ContentManager.OnWarpSelected: a used warp's destination is to be shown.
  static inline engine::Seam<void(const std::shared_ptr<Warp>&)> OnWarpSelected{"ContentManagerLink::OnWarpSelected"};
  // ContentManager.GetFreshPanoramicContentFromGalleryLibrary: the current gallery's pano of
  // that id after an update, or none.
  static inline engine::Seam<std::shared_ptr<PanoramicContent>(const std::string&)> GetFreshPanoramicContentFromGalleryLibrary{"ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary"};

  static void Reset() {
    SelectedGallery = nullptr;
    GetProject = nullptr;
    ReloadGalleryIcons = nullptr;
    Library = nullptr;
    RefreshContentView = nullptr;
    RemoveContent = nullptr;
    OnWarpSelected = nullptr;
    GetFreshPanoramicContentFromGalleryLibrary = nullptr;
  }
};

}  // namespace Varnok::Pano
