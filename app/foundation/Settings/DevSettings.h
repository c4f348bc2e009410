#pragma once
// The developer settings, "devSettings.json": render scales, smoothing, anti-aliasing,
// texture filtering and debug switches. The properties read and write the fields and
// save nothing; the developer panel saves the document with Settings<DevSettings>::Save.
#include <cstdint>

#include "foundation/Settings/Settings.h"

namespace Varnok {

class DevSettings : public Settings<DevSettings> {
 public:
  float RenderScale() const { return _renderScale; }
  void SetRenderScale(float v) { _renderScale = v; }
  float RenderScaleHUD() const { return _renderScaleHUD; }
  void SetRenderScaleHUD(float v) { _renderScaleHUD = v; }
  float ViewportScale() const { return _viewportScale; }
  void SetViewportScale(float v) { _viewportScale = v; }
  float GyroSmoothing() const { return _gyroSmoothing; }
  void SetGyroSmoothing(float v) { _gyroSmoothing = v; }
  float DrawingSmoothing() const { return _drawingSmoothing; }
  void SetDrawingSmoothing(float v) { _drawingSmoothing = v; }
  int32_t Msaa() const { return _msaa; }
  void SetMsaa(int32_t v) { _msaa = v; }
  bool MipMaps() const { return _mipMaps; }
  void SetMipMaps(bool v) { _mipMaps = v; }
  bool Aniso() const { return _aniso; }
  void SetAniso(bool v) { _aniso = v; }
  bool FpsDisplay() const { return _fpsDisplay; }
  void SetFpsDisplay(bool v) { _fpsDisplay = v; }
  bool MaxFPSMode() const { return _maxFPSMode; }
  void SetMaxFPSMode(bool v) { _maxFPSMode = v; }
  // Always true on the NonVRWin model, whatever is stored.
  bool PirateMode() const;
  void SetPirateMode(bool v) { _pirateMode = v; }
  bool NotifyLoadTimes() const { return _notifyLoadTimes; }
  void SetNotifyLoadTimes(bool v) { _notifyLoadTimes = v; }
  bool ConnectionStatusDisplay() const { return _connectionStatusDisplay; }
  void SetConnectionStatusDisplay(bool v) { _connectionStatusDisplay = v; }
  bool SharedExperienceEnabled() const { return _sharedExperienceEnabled; }
  void SetSharedExperienceEnabled(bool v) { _sharedExperienceEnabled = v; }
  bool TransparentSpotDebugEnabled() const { return _transparentSpotDebugEnabled; }
  void SetTransparentSpotDebugEnabled(bool v) { _transparentSpotDebugEnabled = v; }
  bool UseSystemDownloader() const { return _useSystemDownloader; }
  void SetUseSystemDownloader(bool v) { _useSystemDownloader = v; }
  bool DisableDepthmaps() const { return _disableDepthmaps; }
  void SetDisableDepthmaps(bool v) { _disableDepthmaps = v; }

  static const engine::json::MemberTable<DevSettings>& JsonTable();

 private:
  float _renderScale = 1.0f;
  float _renderScaleHUD = 1.2f;
  float _viewportScale = 1.0f;
  float _gyroSmoothing = 1.0f;
  float _drawingSmoothing = 5.0f;
  int32_t _msaa = 0;
  bool _mipMaps = false;
  bool _aniso = false;
  bool _fpsDisplay = false;
  bool _maxFPSMode = true;
  bool _pirateMode = true;
  bool _notifyLoadTimes = false;
  bool _connectionStatusDisplay = false;
  bool _sharedExperienceEnabled = true;
  bool _transparentSpotDebugEnabled = false;
  bool _useSystemDownloader = false;
  bool _disableDepthmaps = false;
};

}  // namespace Varnok
