#pragma once
// Offline packages ("*.kvx" files lying directly in the shared storage root). Unpacking
// and loading arrive with the content service; until then no package is unpacked or
// loaded, and OfflinePackageLoaded stays false.
#include "engine/Delegate.h"

namespace Varnok {

class ViewableContent;

class PackageLoader {
 public:
  static inline engine::Delegate<void(ViewableContent*)> E_OnSingleContentLoaded;
  static inline bool OfflinePackageLoaded = false;
  static void Reset() {
    E_OnSingleContentLoaded.Clear();
    OfflinePackageLoaded = false;
  }

  // Reports nothing to the caller; does nothing when the shared storage root is missing.
  static void TryDeserializeOfflinePackages();
  static void TryLoadOfflinePackages();
};

}  // namespace Varnok
