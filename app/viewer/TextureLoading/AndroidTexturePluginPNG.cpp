/*
 * Answers the PNG queries straight from the library's entry points, where any non-zero integer
 * counts as true.
 */
#include "viewer/TextureLoading/AndroidTexturePluginPNG.h"

namespace Varnok::Pano {

float AndroidTexturePluginPNG::GetProgressPNG() { return Library().getProgress(); }
bool AndroidTexturePluginPNG::GetIsPanoLoadedPNG() { return Library().isTextureLoaded() != 0; }
bool AndroidTexturePluginPNG::GetPluginIsReadyPNG() { return Library().isReady() != 0; }

}  // namespace Varnok::Pano
