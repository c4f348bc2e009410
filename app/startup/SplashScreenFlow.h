#pragma once
// The edition-specific steps of the splash flow: the runtime permissions, whether login
// is skipped, and the VR device set-up. The Cardboard build uses SplashScreenFlow_CBD_Android.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "foundation/startup/PermissionChecker.h"

namespace Varnok {

class SplashFlowController;

class SplashScreenFlow {
 public:
  virtual ~SplashScreenFlow() = default;

  SplashFlowController* Controller = nullptr;  // the owner; set by the controller
  bool VRDeviceInitialized = false;
  bool PermissionsHandled = false;

  // Login is switched off, or a deep link is set.
  virtual bool ShouldSkipLogin() const;
  virtual engine::Routine CheckPermissions() = 0;
  // On the Cardboard (or an unknown) model: switches the VR pointer input module off.
  virtual engine::Routine VRDeviceInitialization();

  // The stored checker, else the first PermissionChecker of the loaded scenes (then stored).
  std::shared_ptr<Varnok::PermissionChecker> PermissionChecker();
  void Init(SplashFlowController* controller) { Controller = controller; }

 protected:
  engine::Routine BaseVRDeviceInitialization();
  std::shared_ptr<Varnok::PermissionChecker> _permissionChecker;
};

class SplashScreenFlow_CBD_Android : public SplashScreenFlow {
 public:
  SplashScreenFlow_CBD_Android();

  std::vector<PermissionHelper> _permissions;
  int32_t whichAsked = 0;
  static inline const std::vector<std::string> m_requiredPermissions = {
      "android.permission.RECORD_AUDIO", "android.permission.READ_EXTERNAL_STORAGE",
      "android.permission.READ_PHONE_STATE"};

  // Asks every permission of _permissions in order, one finished before the next, records
  // each answer, then switches the checker off. Denials are recorded, not acted on.
  engine::Routine CheckPermissions() override;
  engine::Routine VRDeviceInitialization() override;
};

}  // namespace Varnok
