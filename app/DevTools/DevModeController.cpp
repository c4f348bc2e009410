/*
 * Runs the developer panel: counts presses until it unlocks, shows and hides it, and carries its
 * switches into the current developer settings and the running app. SetupPanels and BindToggles
 * connect the controls once they have been assigned. After that a control writes the settings
 * through its handler, and RefreshLabels brings the controls back in line with the settings. Some
 * handlers also note a named value in _changedValues, which is emptied when TogglePanel opens the
 * panel and reported when it closes it. The mip map and anisotropic switches also make the shown
 * pano unload and load again.
 */
#include "DevTools/DevModeController.h"

#include <ctime>

#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/LoadTimeNotifier.h"
#include "Networking/SessionManager.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/platform/DeviceInfo.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/VrUtils.h"
#include "viewer/SceneObject/TransparentSpotManager.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/PanoLoading/SphericalPanoProcesses.h"
#include "viewer/PanoLoading/VstripPanoProcesses.h"
#include "viewer/Viewer/PanoViewerManager.h"

namespace Varnok {

// Searches depth first: a child is compared before its own children, and its whole branch before
// the next sibling. The first match wins when names repeat, and the root's own name is not
// compared.
std::shared_ptr<engine::Object> FindChildByName(const std::shared_ptr<engine::Object>& root, const std::string& name) {
  if (!root) return nullptr;
  for (auto& c : root->children()) {
    if (c->name() == name) return c;
    if (auto found = FindChildByName(c, name)) return found;
  }
  return nullptr;
}

namespace {
std::shared_ptr<DevSettings> Dev() { return SettingsManager::CurrentDevSettings(); }

std::string LocalDateTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The format yields 19 characters and a terminator, so 32 bytes hold it with room to spare.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

// Calls the handler with the toggle's new state while the controller lives.
void Bind(const std::shared_ptr<DevToggle>& toggle, const std::weak_ptr<engine::Component>& owner,
          void (DevModeController::*handler)(bool)) {
  if (!engine::IsAlive(toggle)) return;
  toggle->onValueChanged += [owner, handler](bool on) {
    // The cast is unchecked, so the owner passed in must be a DevModeController, as it is in
    // BindToggles.
    auto c = std::static_pointer_cast<DevModeController>(owner.lock());
    if (c && c->alive()) (c.get()->*handler)(on);
  };
}
}  // namespace

bool DevModeController::IsPanelOpen() const { return m_devModePanel && m_devModePanel->activeSelf(); }

// The first press sets the count to 1 and nine quick ones bring it to 10, which unlocks and opens
// the panel at once. A pause of 1 s or more starts again at 1, so the late press already counts as
// the first of a new series.
void DevModeController::HandleDevActivationButtonClicked() {
  const double now = engine::Time::time();
  if (m_isDevModeActivated) {
    TogglePanel();
  } else if (now - m_lastActivationClickTime < m_activationClickMaxDelay) {
    if (++m_activationClickCount >= m_requiredActivationClickCount) {
      m_isDevModeActivated = true;
      KafkaAPI::LogEvent(std::make_shared<KafkaEvents::DevModeActivation>());
      TogglePanel();
    }
  } else {
    m_activationClickCount = 1;
  }
  // Stored on every press, so the delay is measured between neighbouring presses and not from the
  // start of the series.
  m_lastActivationClickTime = now;
}

void DevModeController::TogglePanel() {
  if (!m_devModePanel) return;
  const bool visible = !m_devModePanel->activeSelf();
  m_devModePanel->SetActive(visible);
  if (visible) {
    // Emptied before the labels are refreshed, so a report covers what was noted from this opening
    // on.
    _changedValues.clear();
    RefreshLabels();
  } else {
    LogValuesChanged();
  }
  // The stored key makes this a one-time step: the first opening after unlocking writes the local
  // time and reports it, and later runs find the key and skip it.
  if (m_isDevModeActivated && !engine::PlayerPrefs::HasKey(FirstActivationKey)) {
    const std::string stamp = LocalDateTimeText();
    engine::PlayerPrefs::SetString(FirstActivationKey, stamp);
    engine::PlayerPrefs::Save();
    AnalyticsLogger::LogEvent(FirstActivationKey, engine::json::Json{{"timestamp", stamp}});
  }
}

// Gives each assigned row its controller: a prefix, the row's object, a getter, a setter, the
// bounds and the step functions. The lambdas call Dev() anew every time instead of keeping a
// pointer, so they work on whichever settings object is current. The prefixes match those the
// scene builder uses to name the rows' parts; change both together.
void DevModeController::SetupPanels() {
  if (m_renderScalePanel)
    m_renderScalePanel->PanelController = std::make_unique<ValuePanelController<float>>(
        "RS", m_renderScalePanel->gameObject(), [] { return Dev()->RenderScale(); },
        [](float v) { Dev()->SetRenderScale(v); }, 0.1f, 10.0f, [](float v) { return v + 0.01f; },
        [](float v) { return v - 0.01f; }, [](float v) { return v + 0.1f; }, [](float v) { return v - 0.1f; });
  if (m_renderViewPortScalePanel)
    m_renderViewPortScalePanel->PanelController = std::make_unique<ValuePanelController<float>>(
        "RVPS", m_renderViewPortScalePanel->gameObject(), [] { return Dev()->ViewportScale(); },
        [](float v) {
          // Stored for saving and applied to the engine at once; the MSAA setter below does the
          // same.
          Dev()->SetViewportScale(v);
          engine::XRSettings::renderViewportScale = v;
        },
        0.0f, 1.0f, [](float v) { return v + 0.01f; }, [](float v) { return v - 0.01f; },
        [](float v) { return v + 0.1f; }, [](float v) { return v - 0.1f; });
  // Steps run through 0, 2, 4 and 8, since doubling 0 would never leave it and halving 2 would
  // give 1. This getter reads the engine's quality setting, not the developer settings.
  if (m_msaaPanel)
    m_msaaPanel->PanelController = std::make_unique<ValuePanelController<int>>(
        "MSAA", m_msaaPanel->gameObject(), [] { return engine::QualitySettings::antiAliasing; },
        [](int v) {
          Dev()->SetMsaa(v);
          engine::QualitySettings::antiAliasing = v;
        },
        0, 8, [](int v) { return v == 0 ? 2 : v * 2; }, [](int v) { return v <= 2 ? 0 : v / 2; });
  if (m_gyroSmoothingPanel)
    m_gyroSmoothingPanel->PanelController = std::make_unique<ValuePanelController<float>>(
        "GS", m_gyroSmoothingPanel->gameObject(), [] { return Dev()->GyroSmoothing(); },
        [](float v) { Dev()->SetGyroSmoothing(v); }, 0.0f, 10.0f, [](float v) { return v + 0.1f; },
        [](float v) { return v - 0.1f; }, [](float v) { return v + 1.0f; }, [](float v) { return v - 1.0f; });
}

void DevModeController::BindToggles() {
  // The switches start as the settings stand, so a first opening changes nothing.
  auto d = Dev();
  // Set without notifying; otherwise a handler already bound, such as ToggleMipMaps, would reload
  // the pano just for showing the stored state.
  auto init = [](const std::shared_ptr<DevToggle>& t, bool on) {
    if (engine::IsAlive(t)) t->SetIsOnWithoutNotify(on);
  };
  init(m_mipMapsToggle, d->MipMaps());
  init(m_anisoToggle, d->Aniso());
  init(m_fpsToggle, d->FpsDisplay());
  init(m_pirateModeToggle, d->PirateMode());
  init(_loadTimesNotificationsToggle, d->NotifyLoadTimes());
  init(_connectionStatusDisplayToggle, d->ConnectionStatusDisplay());
  init(_MaxFpsModeToggle, d->MaxFPSMode());
  init(_sharedExperienceToggle, d->SharedExperienceEnabled());
  init(_transparentSpotDebugToggle, d->TransparentSpotDebugEnabled());
  init(_downloaderToggle, d->UseSystemDownloader());
  init(_depthmapToggle, d->DisableDepthmaps());
  std::weak_ptr<engine::Component> self = weak_from_this();
  Bind(m_mipMapsToggle, self, &DevModeController::ToggleMipMaps);
  Bind(m_anisoToggle, self, &DevModeController::ToggleAnisoFiltering);
  Bind(m_fpsToggle, self, &DevModeController::ToggleFpsBox);
  Bind(m_pirateModeToggle, self, &DevModeController::TogglePirateMode);
  Bind(_loadTimesNotificationsToggle, self, &DevModeController::ToggleLoadTimesNotifications);
  Bind(_connectionStatusDisplayToggle, self, &DevModeController::ToggleConnectionStatusDisplay);
  Bind(_MaxFpsModeToggle, self, &DevModeController::ToggleMaxFpsMode);
  Bind(_sharedExperienceToggle, self, &DevModeController::SetSharedExperienceEnabled);
  Bind(_transparentSpotDebugToggle, self, &DevModeController::OnTransparentSpotDebugToggleChanged);
  Bind(_downloaderToggle, self, &DevModeController::OnDownloaderToggleChanged);
  Bind(_depthmapToggle, self, &DevModeController::ToggleDisableDepthmaps);
}

// Brings the value labels, switches, FPS box and connection light in line with the current
// settings. TogglePanel calls it on opening and ResetToDefaults after replacing values.
void DevModeController::RefreshLabels() {
  for (auto* p : {&m_renderScalePanel, &m_renderViewPortScalePanel, &m_gyroSmoothingPanel})
    if (*p && (*p)->PanelController) (*p)->PanelController->RefreshValueLabel();
  if (m_msaaPanel && m_msaaPanel->PanelController) m_msaaPanel->PanelController->RefreshValueLabel();
  auto d = Dev();
  auto set = [](const std::shared_ptr<DevToggle>& t, bool on) {
    // The notifying form, unlike in BindToggles: a switch that moves here can run its handler,
    // which carries a reset value into the running app.
    if (engine::IsAlive(t)) t->SetIsOn(on);
  };
  set(m_mipMapsToggle, d->MipMaps());
  set(m_anisoToggle, d->Aniso());
  set(m_pirateModeToggle, d->PirateMode());
  set(_loadTimesNotificationsToggle, d->NotifyLoadTimes());
  set(m_fpsToggle, d->FpsDisplay());
  if (m_fpsBox) m_fpsBox->SetActive(d->FpsDisplay());
  set(_connectionStatusDisplayToggle, d->ConnectionStatusDisplay());
  if (_sharedExperienceToggle) set(_sharedExperienceToggle, d->SharedExperienceEnabled());
  set(_transparentSpotDebugToggle, d->TransparentSpotDebugEnabled());
  set(_downloaderToggle, d->UseSystemDownloader());
  set(_depthmapToggle, d->DisableDepthmaps());
  set(_MaxFpsModeToggle, d->MaxFPSMode());
  // Called directly too, so the light follows the setting even if its switch did not move.
  ToggleConnectionStatusDisplay(d->ConnectionStatusDisplay());
  UpdateVALabel();
}

void DevModeController::UpdateVALabel() {
  if (engine::IsAlive(_vaSentSecondsLabel))
    _vaSentSecondsLabel->text = "VA: " + NumberText(WhisperVoiceAssistant::sentSeconds);
}

void DevModeController::LogValuesChanged() {
  if (_changedValues.empty()) return;
  engine::json::Json params = engine::json::Json::object();
  // The map keeps one entry per name, so a switch turned on and off again is reported once, with
  // its last value of 0. The Kafka event below is created without these values.
  for (auto& [name, value] : _changedValues) params[name] = value;
  params["DeviceModel"] = engine::platform::DeviceInfo::deviceModel();
  params["BundleId"] = engine::platform::DeviceInfo::bundleIdentifier();
  AnalyticsLogger::LogEvent("DevModeChangedValues", params);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::DevModeChangedValues>());
}

void DevModeController::AcknowledgeButtonClicked() {
  // The warning goes first, because DevPanelTabManager refuses to change tabs while it is active.
  if (_warningScreen) _warningScreen->SetActive(false);
  if (GeneralTab) GeneralTab->SetActive(true);
}

void DevModeController::CloseDevSettings() {
  if (m_devModePanel) m_devModePanel->SetActive(false);
}

void DevModeController::SaveSettings() {
  Settings<DevSettings>::Save(*Dev(), SettingsManager::DefaultDevSettingsPath());
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::DevModeSettingsSaved>());
}

void DevModeController::ResetToDefaults() {
  SettingsManager::ResetDevSettingsToDefault();
  RefreshLabels();
  ReloadPano();
}

// Unloads the selected pano and, once that has succeeded, loads it again and shows it, so changed
// texture settings take effect. The steps are chained through request callbacks and may finish
// after this method has returned. Nothing happens without a content manager, a selected pano or a
// suitable pano type.
void DevModeController::ReloadPano() {
  if (!Pano::ContentManager::HasInstance()) return;
  // The selected item may be something other than a pano; the cast then gives null and there is
  // nothing to reload.
  auto pano = std::dynamic_pointer_cast<Pano::Pano>(Pano::ContentManager::Instance()->SelectedPanoramic);
  if (!pano) return;
  const int type = static_cast<int>(pano->PanoType);
  // Types 1 to 4 take the spherical path, 5 and 6 the vstrip path. This one flag picks the request
  // and the process in both stages, and the two must belong together.
  const bool spherical = type >= 1 && type <= 4, vstrip = type == 5 || type == 6;
  if (!spherical && !vstrip) return;  // depth-map panos keep their textures

  std::shared_ptr<Pano::UnloadPanoFromMemoryRequest> unload;
  if (spherical)
    unload = std::make_shared<Pano::UnloadSphericalPanoFromMemoryRequest>(pano, false);
  else
    unload = std::make_shared<Pano::UnloadVstripPanoFromMemoryRequest>(pano, false);
  std::weak_ptr<engine::Component> self = weak_from_this();
  // Attached before the process runs, so even a request resolved during the run finds its
  // callback. The callback holds the pano by shared pointer, which keeps it alive between
  // unloading and loading.
  unload->E_OnRequestResolved += Pano::UnloadPanoFromMemoryRequest::TypedCallback(
      [self, pano, spherical](const std::shared_ptr<Pano::UnloadPanoFromMemoryResponse>& response) {
        if (!response->IsOperationSuccessful()) {
          engine::Log::Warning("developer panel: the pano could not be released for its reload");
          return;
        }
        std::shared_ptr<Pano::LoadPanoIntoMemoryRequest> load;
        if (spherical)
          load = std::make_shared<Pano::LoadSphericalPanoIntoMemoryRequest>(pano, true);
        else
          load = std::make_shared<Pano::LoadVstripPanoIntoMemoryRequest>(pano, true);
        load->E_OnRequestResolved += Pano::LoadPanoIntoMemoryRequest::TypedCallback(
            [self, pano](const std::shared_ptr<Pano::LoadPanoIntoMemoryResponse>& loaded) {
              // A failed load leaves the viewer as it was instead of showing a pano without
              // its pictures.
              if (!loaded->IsOperationSuccessful()) {
                engine::Log::Warning("developer panel: the pano could not be loaded again; the view stays");
                return;
              }
              // Checked only now, so a load already under way still completes when the panel's
              // scene has gone; just the viewer is left alone.
              auto owner = self.lock();
              if (!owner || !owner->alive()) return;
              if (auto viewer = engine::FindObjectOfType<Pano::PanoViewerManager>())
                viewer->ViewPanoInstantly(pano, false);
            });
        auto& processor = RequestProcessor<Pano::LoadPanoIntoMemoryRequest>::Instance();
        if (spherical)
          processor.RunProcessFromRequest<Pano::LoadSphericalPanoIntoMemoryProcess>(load);
        else
          processor.RunProcessFromRequest<Pano::LoadVstripPanoIntoMemoryProcess>(load);
      });
  auto& processor = RequestProcessor<Pano::UnloadPanoFromMemoryRequest>::Instance();
  if (spherical)
    processor.RunProcessFromRequest<Pano::UnloadSphericalPanoFromMemoryProcess>(unload);
  else
    processor.RunProcessFromRequest<Pano::UnloadVstripPanoFromMemoryProcess>(unload);
}

void DevModeController::ToggleMipMaps(bool on) {
  // Written before the reload, so the pano is loaded under the new setting.
  Dev()->SetMipMaps(on);
  ReloadPano();
  MarkValueChanged("Mipmaps", on ? 1.0f : 0.0f);
}

void DevModeController::ToggleAnisoFiltering(bool on) {
  Dev()->SetAniso(on);
  ReloadPano();
  MarkValueChanged("Aniso", on ? 1.0f : 0.0f);
}

void DevModeController::ToggleFpsBox(bool on) {
  Dev()->SetFpsDisplay(on);
  if (m_fpsBox) m_fpsBox->SetActive(on);
  MarkValueChanged("FPSBox", on ? 1.0f : 0.0f);
}

void DevModeController::TogglePirateMode(bool on) {
  Dev()->SetPirateMode(on);
  // Turning it off reaches the viewer at once. Turning it on only stores the setting here.
  if (!on)
    if (auto viewer = engine::FindObjectOfType<Pano::PanoViewerManager>()) viewer->SetPirateMode(false);
  MarkValueChanged("PirateMode", on ? 1.0f : 0.0f);
}

void DevModeController::ToggleDisableDepthmaps(bool on) { Dev()->SetDisableDepthmaps(on); }

void DevModeController::ToggleConnectionStatusDisplay(bool on) {
  Dev()->SetConnectionStatusDisplay(on);
  // The setting is kept even when the scene has no overlay to show the light.
  if (auto overlay = engine::FindObjectOfType<DebugInfoDisplayController>()) overlay->SetConnectionStatusLEDActive(on);
}

void DevModeController::ToggleLoadTimesNotifications(bool on) {
  Dev()->SetNotifyLoadTimes(on);
  if (on)
    LoadTimeNotifier::EnableNotifications();
  else
    LoadTimeNotifier::DisableNotifications();
}

void DevModeController::ToggleMaxFpsMode(bool on) {
  Dev()->SetMaxFPSMode(on);
  // The change of display frequency is a coroutine and is handed to Coroutiner to run.
  Coroutiner::RunCoroutine(VrUtils::SetFrequency(on));
}

// Goes through the session manager alone; the developer settings are not written here.
void DevModeController::SetSharedExperienceEnabled(bool on) {
  if (on)
    Networking::SessionManager::EnableSharedExperience();
  else
    Networking::SessionManager::DisableSharedExperience();
}

void DevModeController::ToggleIdleDebugPanel() {
  if (_idleDebugPanel) _idleDebugPanel->SetActive(!_idleDebugPanel->activeSelf());
}

void DevModeController::OnDownloaderToggleChanged(bool on) {
  Dev()->SetUseSystemDownloader(on);
  // The choice is stored in any case, but the two loaders' static flags are changed only while a
  // content manager exists.
  if (!Pano::ContentManager::HasInstance()) return;
  RemoteContentLoaderV2::UseSystemDownloader = on;
  GlobalCustomContentDownloader::UseSystemDownloader = on;
}

void DevModeController::OnTransparentSpotDebugToggleChanged(bool on) {
  Dev()->SetTransparentSpotDebugEnabled(on);
  if (!Pano::ContentManager::HasInstance()) return;
  // The spot manager may be missing even when the content manager exists; the stored setting
  // remains either way.
  if (auto spots = Pano::ContentManager::Instance()->transparentSpotManager) spots->EnableDebug(on);
}

}  // namespace Varnok
