#include "foundation/Settings/SettingsManager.h"

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Screen.h"
#include "foundation/startup/VrUtils.h"

namespace Varnok {
namespace {
constexpr float kMinimumScale = 0.2f;
}  // namespace

std::string SettingsManager::DefaultUserSettingsPath() { return InDataFolder(UserSettings::FileName); }
std::string SettingsManager::DefaultDevSettingsPath() { return InDataFolder("devSettings.json"); }
std::string SettingsManager::DefaultDevGateway() { return InDataFolder("gateway.txt"); }

std::shared_ptr<UserSettings> SettingsManager::CurrentUserSettings() {
  if (!_currentUserSettings) LoadUserSettings();
  return _currentUserSettings;
}
void SettingsManager::SetCurrentUserSettings(std::shared_ptr<UserSettings> s) { _currentUserSettings = std::move(s); }

std::shared_ptr<DevSettings> SettingsManager::CurrentDevSettings() {
  if (!_currentDevSettings) LoadDevSettings();
  return _currentDevSettings;
}
void SettingsManager::SetCurrentDevSettings(std::shared_ptr<DevSettings> s) { _currentDevSettings = std::move(s); }

void SettingsManager::LoadSettings() {
  if (!_currentDevSettings) LoadDevSettings();
  if (!_currentUserSettings) LoadUserSettings();
}

void SettingsManager::LoadUserSettings() {
  auto settings = std::make_shared<UserSettings>();
  const auto path = DefaultUserSettingsPath();
  if (engine::files::FileExists(path)) {
    try {
      auto text = engine::files::ReadAllText(path);
      if (!text) throw std::runtime_error("unreadable");
      engine::json::FromText(*text, *settings);
    } catch (const std::exception&) {
      settings = std::make_shared<UserSettings>();
    }
  }
  _currentUserSettings = settings;
}

const DevSettings& SettingsManager::DefaultDevSettings() {
  if (!_defaultDevSettings) {
    auto d = std::make_shared<DevSettings>();
    float eye = engine::XRSettings::eyeTextureResolutionScale;
    float viewport = engine::XRSettings::renderViewportScale;
    d->SetRenderScale(eye < kMinimumScale ? 1.0f : eye);
    d->SetRenderScaleHUD(eye < kMinimumScale ? 1.0f : eye);
    d->SetMsaa(engine::QualitySettings::antiAliasing);
    d->SetViewportScale(viewport < kMinimumScale ? 1.0f : viewport);
    _defaultDevSettings = d;
  }
  return *_defaultDevSettings;
}

void SettingsManager::LoadDevSettings() {
  const DevSettings& defaults = DefaultDevSettings();
  const auto path = DefaultDevSettingsPath();
  if (!engine::files::FileExists(path)) {
    ResetDevSettingsToDefault();
    return;
  }
  try {
    auto text = engine::files::ReadAllText(path);
    if (!text) throw std::runtime_error("unreadable");
    auto settings = std::make_shared<DevSettings>();
    engine::json::FromText(*text, *settings);
    if (settings->RenderScale() < kMinimumScale) settings->SetRenderScale(defaults.RenderScale());
    if (settings->RenderScaleHUD() < kMinimumScale) settings->SetRenderScaleHUD(defaults.RenderScaleHUD());
    if (settings->ViewportScale() < kMinimumScale) settings->SetViewportScale(defaults.ViewportScale());
    _currentDevSettings = settings;
    ApplyDevSettings();
  } catch (const std::exception&) {
    ResetDevSettingsToDefault();
  }
}

void SettingsManager::ApplyDevSettings() {
  auto s = _currentDevSettings;
  if (!s) return;
  engine::XRSettings::renderViewportScale = s->ViewportScale();
  bool hudInViewer = engine::SceneManager::activeBuildIndex() == 1 && _hudOpen && _hudOpen();
  engine::XRSettings::eyeTextureResolutionScale = hudInViewer ? s->RenderScaleHUD() : s->RenderScale();
  VrUtils::ValidateRenderScale(engine::XRSettings::eyeTextureResolutionScale, s->MaxFPSMode());
  engine::QualitySettings::antiAliasing = s->Msaa();
  if (s->NotifyLoadTimes() && _enableLoadTimeNotices) _enableLoadTimeNotices();
}

void SettingsManager::ResetDevSettingsToDefault() {
  const DevSettings& d = DefaultDevSettings();
  auto s = std::make_shared<DevSettings>();
  s->SetAniso(d.Aniso());
  s->SetFpsDisplay(d.FpsDisplay());
  s->SetGyroSmoothing(d.GyroSmoothing());
  s->SetMipMaps(d.MipMaps());
  s->SetMsaa(d.Msaa());
  s->SetPirateMode(d.PirateMode());
  s->SetRenderScale(d.RenderScale());
  s->SetRenderScaleHUD(d.RenderScaleHUD());
  s->SetViewportScale(d.ViewportScale());
  s->SetTransparentSpotDebugEnabled(d.TransparentSpotDebugEnabled());
  s->SetUseSystemDownloader(d.UseSystemDownloader());
  s->SetDisableDepthmaps(d.DisableDepthmaps());
  _currentDevSettings = s;
  ApplyDevSettings();
}

float SettingsManager::GetDefaultRenderScale() { return engine::XRSettings::eyeTextureResolutionScale; }
float SettingsManager::GetDefaultHUDRenderScale() { return engine::XRSettings::eyeTextureResolutionScale; }
float SettingsManager::GetRequestedOculusDisplayFrequency(int32_t) { return 60.0f; }

void SettingsManager::Forget() {
  _currentUserSettings.reset();
  _currentDevSettings.reset();
  _defaultDevSettings.reset();
}

void SettingsManager::SetHUDOpenSource(std::function<bool()> source) { _hudOpen = std::move(source); }
void SettingsManager::SetLoadTimeNotices(std::function<void()> enable) { _enableLoadTimeNotices = std::move(enable); }

void SettingsManager::Reset() {
  Forget();
  _hudOpen = nullptr;
  _enableLoadTimeNotices = nullptr;
}

}  // namespace Varnok
