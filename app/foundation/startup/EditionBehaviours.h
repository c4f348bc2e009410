#pragma once
// Scene components that make a scene behave per edition: quitting on the back key, the
// quit actions of the standalone headsets, objects kept only on the Mirage Solo; and the
// records describing a scene's set-up. They act when a scene carries them. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace Varnok {

// Quits on the back key (Escape) released; with isDoublePressRequired only on a second
// release within interPressTreshold seconds of the previous one.
class BackToExit : public engine::Component {
 public:
  bool isDoublePressRequired = false;
  float interPressTreshold = 0.7f;
  double lastPressTime = 0;

  void Update() override;
  void HandleBackButtonPress();
};

// Mirage Solo: quits from its confirm menu at most once per 5 s (and not in the first 5 s).
class DoubleBackToQuitDDM : public engine::Component {
 public:
  double lastQuitMenuShownTime = 0;
  void Start() override;
  void ShowConfirmQuitMenu();
};

// Daydream: keeps the time its confirm menu was last asked for; quits nothing.
class DoubleBackToQuitGVR : public engine::Component {
 public:
  double lastQuitMenuShownTime = 0;
  void ShowConfirmQuitMenu();
};

// Keeps its scene object only on the Mirage Solo.
class ActiveInMirageSoloOnly : public engine::Component {
 public:
  void Start() override;
};

class AppPauseHandler : public engine::Component {};

enum class AssetType : int32_t { SceneObject = 0, Script = 1 };
enum class SceneObjectType : int32_t { Standalone = 0, Utility = 1 };

struct SceneSetupObject {
  std::string AssetGUID;
  std::shared_ptr<engine::Object> SceneObject;
  Varnok::AssetType AssetType = Varnok::AssetType::SceneObject;
  Varnok::SceneObjectType SceneObjectType = Varnok::SceneObjectType::Standalone;
  bool IsUnique = false;
  bool IsEnabled = true;
  std::string AssetSpecialName;
  std::string AssetName;
  std::string AssetOnsceneName;
  std::map<std::string, std::string> ReferenceObjectByPropertyName;
};

struct SceneSetupInfo {
  std::vector<SceneSetupObject> SceneSetupObjects;
};

}  // namespace Varnok
