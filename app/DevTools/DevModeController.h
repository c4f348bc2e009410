#pragma once
// The hidden developer panel of the viewer scene. Ten presses of the unlock control, each
// less than 1 s after the one before, unlock it for the scene's life; from then on the
// control opens and closes the panel. Its value panels and toggles edit the current
// developer settings in place; "Save" writes "devSettings.json", "Reset" restores the
// device defaults without saving. Opening, changed switches and saving are reported.
#include <map>
#include <memory>
#include <string>

#include "DevMode/DevToggle.h"
#include "DevMode/ValuePanelController.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class FloatValuePanel : public engine::Component {
 public:
  std::unique_ptr<ValuePanelController<float>> PanelController;
};
class IntValuePanel : public engine::Component {
 public:
  std::unique_ptr<ValuePanelController<int>> PanelController;
};

class DevModeController : public engine::Component {
 public:
  static constexpr const char* FirstActivationKey = "FirstDevmodeActivation";

  std::shared_ptr<engine::Object> m_devModePanel;
  std::shared_ptr<engine::Object> GeneralTab;
  std::shared_ptr<FloatValuePanel> m_renderScalePanel, m_renderScaleHUDPanel, m_renderViewPortScalePanel;
  std::shared_ptr<IntValuePanel> m_msaaPanel;
  std::shared_ptr<FloatValuePanel> m_DrawSmoothPanel, m_gyroSmoothingPanel;
  std::shared_ptr<DevToggle> m_mipMapsToggle, m_anisoToggle, m_fpsToggle, m_pirateModeToggle,
      _loadTimesNotificationsToggle, _connectionStatusDisplayToggle, _MaxFpsModeToggle, _sharedExperienceToggle,
      _transparentSpotDebugToggle, _downloaderToggle, _depthmapToggle;
  std::shared_ptr<engine::Object> m_fpsBox;
  std::shared_ptr<engine::Object> _warningScreen, _idleDebugPanel;
  std::shared_ptr<engine::ui::Text> _vaSentSecondsLabel;

  int m_activationClickCount = 0;
  double m_lastActivationClickTime = 0;
  bool m_isDevModeActivated = false;
  int m_requiredActivationClickCount = 10;
  double m_activationClickMaxDelay = 1.0;

  void HandleDevActivationButtonClicked();
  void SetupPanels();
  void AcknowledgeButtonClicked();
  void CloseDevSettings();
  void SaveSettings();
  void ResetToDefaults();
  void ReloadPano();
  void RefreshLabels();
  // "VA: " + the seconds of speech the voice assistant has sent.
  void UpdateVALabel();
  void MarkValueChanged(const std::string& valueName, float value) { _changedValues[valueName] = value; }
  void LogValuesChanged();

  void ToggleMipMaps(bool on);
  void ToggleAnisoFiltering(bool on);
  void ToggleFpsBox(bool on);
  void TogglePirateMode(bool on);
  void ToggleDisableDepthmaps(bool on);
  void ToggleConnectionStatusDisplay(bool on);
  void ToggleLoadTimesNotifications(bool on);
  void ToggleMaxFpsMode(bool on);
  void SetSharedExperienceEnabled(bool on);
  void ToggleIdleDebugPanel();
  void OnDownloaderToggleChanged(bool on);
  void OnTransparentSpotDebugToggleChanged(bool on);

  // Binds every set toggle to its handler (the scene's wiring).
  void BindToggles();
  const std::map<std::string, float>& ChangedValues() const { return _changedValues; }
  bool IsPanelOpen() const;

 private:
  void TogglePanel();
  std::map<std::string, float> _changedValues;
};

}  // namespace Varnok
