/*
 * Creates both plug-ins together with the router, whose forwarding calls dereference them without
 * a null check.
 */
#include "viewer/TextureLoading/WindowsTexturePlugin.h"

#include "viewer/TextureLoading/WindowsNativeTexturePlugin.h"

namespace Varnok::Pano {

WindowsTexturePlugin::WindowsTexturePlugin()
    : _pluginJPG(std::make_shared<WindowsTexturePluginJPG>()), _pluginPNG(std::make_shared<WindowsTexturePluginPNG>()) {}

}  // namespace Varnok::Pano
