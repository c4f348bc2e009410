/*
 * Offers a gyro toggle and keeps the stored setting, icon, swipe mode and head tracking in step.
 * Start and ToggleGyro both go through SetGyroMode, so the stored value is also applied when the
 * button first appears.
 */
#include "ui/widgets/GyroButton.h"

#include "engine/Engine.h"
#include "engine/platform/Sensors.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/InputManagement/InputManager.h"
#include "input/camera/CameraController.h"
#include "input/camera/Swipe.h"

namespace Varnok {

void GyroButton::Awake() {
  if (auto o = gameObject()) m_button = o->GetComponent<engine::ui::Button>();
  if (m_button) m_button->onClick += engine::Bind(this, &GyroButton::ToggleGyro);
}

void GyroButton::Start() {
  const bool shown = !InputManagement::InputManager::CBD_VRMode &&
                     (engine::Sensors::supportsGyroscope() || engine::Application::isEditor());
  if (auto o = m_button ? m_button->gameObject() : nullptr) o->SetActive(shown);
  // When the button is hidden, the stored setting is left as it is.
  if (shown) SetGyroMode(SettingsManager::CurrentUserSettings()->GyroEnabled());
}

void GyroButton::SetGyroMode(bool gyroEnabled) {
  SettingsManager::CurrentUserSettings()->SetGyroEnabled(gyroEnabled);
  // The icon shows what a press will do, not the current state.
  if (m_image) m_image->overrideSprite = gyroEnabled ? m_disableIcon : m_enableIcon;
  if (m_swipe) m_swipe->SelectSwipeMode();
  // Locking and unlocking must use the same GyroDisabled reason to cancel each other.
  if (_cameraController) {
    if (gyroEnabled)
      _cameraController->UnlockLocalHeadRotationTracking(CameraController::GyroDisabled);
    else
      _cameraController->LockLocalHeadRotationTracking(CameraController::GyroDisabled);
  }
}

void GyroButton::ToggleGyro() { SetGyroMode(!SettingsManager::CurrentUserSettings()->GyroEnabled()); }

}  // namespace Varnok
