#pragma once
// Asks for one Android runtime permission at a time and waits for the user's answer.
//
// StartPermissionRequest: an empty name ends at once. An already granted permission ends
// after one frame with PermissionAllowed true. Otherwise the system's question is opened
// and the routine waits frame by frame until the answer is in: the app regaining focus
// (the focus handler stores the answer), or an answer that came without a focus change
// (a permission denied for good, or granted by the platform), which the routine notices
// through the grant state and the platform's answer callbacks, so no answer can hold it
// up. When it ends, PermissionAllowed holds the answer. FinishedPermissionGranting
// switches the component off, which also stops its focus handler. One in the splash scene.
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

struct PermissionHelper {
  std::string Permission;
  bool WasAsked = false;
  bool State = false;
};

class PermissionChecker : public engine::Component {
 public:
  std::string CurrentlyAskedPermission;
  bool PermissionAllowed = false;
  bool refocused = false;

  // The checker must stay alive while the routine runs (the caller holds it).
  engine::Routine StartPermissionRequest(std::string permission);
  void FinishedPermissionGranting();
  void OnApplicationFocus(bool focused) override;

 private:
  uint64_t request_ = 0;
  uint64_t answeredRequest_ = 0;
};

}  // namespace Varnok
