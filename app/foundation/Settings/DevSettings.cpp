#include "foundation/Settings/DevSettings.h"

#include "foundation/startup/VrDevice.h"

namespace Varnok {

bool DevSettings::PirateMode() const { return VrDevice::Model == VrDevice::VrModel::NonVRWin || _pirateMode; }

const engine::json::MemberTable<DevSettings>& DevSettings::JsonTable() {
  using D = DevSettings;
  static const auto t = engine::json::MemberTable<D>()
                            .Field("_renderScale", &D::_renderScale)
                            .Field("_renderScaleHUD", &D::_renderScaleHUD)
                            .Field("_viewportScale", &D::_viewportScale)
                            .Field("_gyroSmoothing", &D::_gyroSmoothing)
                            .Field("_drawingSmoothing", &D::_drawingSmoothing)
                            .Field("_msaa", &D::_msaa)
                            .Field("_mipMaps", &D::_mipMaps)
                            .Field("_aniso", &D::_aniso)
                            .Field("_fpsDisplay", &D::_fpsDisplay)
                            .Field("_maxFPSMode", &D::_maxFPSMode)
                            .Field("_pirateMode", &D::_pirateMode)
                            .Field("_notifyLoadTimes", &D::_notifyLoadTimes)
                            .Field("_connectionStatusDisplay", &D::_connectionStatusDisplay)
                            .Field("_sharedExperienceEnabled", &D::_sharedExperienceEnabled)
                            .Field("_transparentSpotDebugEnabled", &D::_transparentSpotDebugEnabled)
                            .Field("_useSystemDownloader", &D::_useSystemDownloader)
                            .Field("_disableDepthmaps", &D::_disableDepthmaps);
  return t;
}

}  // namespace Varnok
