#pragma once
// The tile templates loaded by path ("Viewables/PanoViewObjectNonVR",
// "Viewables/GalleryViewObjectNonVR", "Viewables/ProjectViewObject"), as builders of
// object trees registered with engine::Resources. The first tile made registers those not
// registered yet.
namespace Varnok::Pano {

// Registers (or replaces) all three.
void RegisterViewableTemplates();
void RegisterMissingViewableTemplates();

}  // namespace Varnok::Pano
