/*
 * Supplies the start-up steps that depend on the edition, written as engine routines that can
 * spread over several frames. The base class finds the permission checker and holds the common VR
 * set-up; the Android class asks for its permissions through that checker and reuses the set-up.
 * Outcomes are left in fields for other code to read.
 */
#include "startup/SplashScreenFlow.h"

#include <stdexcept>

#include "foundation/Settings/AppSettings.h"
#include "accounts/links/DeepLink.h"
#include "engine/Engine.h"
#include "engine/Wait.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "foundation/startup/VrDevice.h"

namespace Varnok {

bool SplashScreenFlow::ShouldSkipLogin() const { return !AppSettings::LoginEnabled || DeepLink::IsSet; }

std::shared_ptr<Varnok::PermissionChecker> SplashScreenFlow::PermissionChecker() {
  // An empty search result is not remembered, so the next call searches again.
  if (!_permissionChecker) _permissionChecker = engine::FindObjectOfType<Varnok::PermissionChecker>();
  return _permissionChecker;
}

engine::Routine SplashScreenFlow::VRDeviceInitialization() { return BaseVRDeviceInitialization(); }

engine::Routine SplashScreenFlow::BaseVRDeviceInitialization() {
  if (VrDevice::Model == VrDevice::VrModel::Cardboard || VrDevice::Model == VrDevice::VrModel::Unknown)
    if (auto module = LumoraInputModule::Instance()) module->SetEnabled(false);
  VRDeviceInitialized = true;
  co_await engine::NextFrame{};
}

SplashScreenFlow_CBD_Android::SplashScreenFlow_CBD_Android()
    : _permissions{{"android.permission.READ_EXTERNAL_STORAGE"},
                   {"android.permission.WRITE_EXTERNAL_STORAGE"},
                   {"android.permission.RECORD_AUDIO"}} {}

engine::Routine SplashScreenFlow_CBD_Android::CheckPermissions() {
  auto checker = PermissionChecker();
  if (!checker) throw std::runtime_error("the splash scene has no PermissionChecker");
  // The reference is held across a wait, so _permissions must not be resized while this routine
  // runs.
  for (auto& record : _permissions) {
    co_await checker->StartPermissionRequest(record.Permission);
    // The checker exposes a single answer, so it is copied before the next request starts.
    record.State = checker->PermissionAllowed;
    record.WasAsked = true;
    ++whichAsked;
  }
  checker->FinishedPermissionGranting();
  co_await engine::NextFrame{};
}

engine::Routine SplashScreenFlow_CBD_Android::VRDeviceInitialization() { co_await BaseVRDeviceInitialization(); }

}  // namespace Varnok
