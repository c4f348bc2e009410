#pragma once
// An editor-only settings asset ("EditorMockSettings" in the app assets): loaded on first
// use, a default instance when the asset is missing; an asset that cannot be read leaves it
// unset (logged), and the next use tries again. Nothing in the app reads it. Main thread only.
#include <memory>

#include "engine/Json.h"

namespace Varnok {

class EditorMockSettings {
 public:
  // None when the asset could not be read.
  static std::shared_ptr<EditorMockSettings> Instance();
  bool VrModeEnabled() const { return _vrModeEnabled; }

  static const engine::json::MemberTable<EditorMockSettings>& JsonTable();
  static void Reset() { _instance.reset(); }

  bool _vrModeEnabled = false;

 private:
  static inline std::shared_ptr<EditorMockSettings> _instance;
};

}  // namespace Varnok
