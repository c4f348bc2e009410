/*
 * Answers the JPEG queries straight from the library's entry points, where any non-zero integer
 * counts as true.
 */
#include "viewer/TextureLoading/AndroidTexturePluginJPEG.h"

namespace Varnok::Pano {

float AndroidTexturePluginJPEG::GetProgressJPG() { return Library().getProgress(); }
bool AndroidTexturePluginJPEG::GetIsPanoLoadedJPG() { return Library().isTextureLoaded() != 0; }
bool AndroidTexturePluginJPEG::GetPluginIsReadyJPG() { return Library().isReady() != 0; }

}  // namespace Varnok::Pano
