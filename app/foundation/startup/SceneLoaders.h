#pragma once
// Scene components that move the app to the next scene (active build index + 1) or keep
// objects alive across scene changes; they act through their creation hooks or through
// controls bound in the scenes.
//
// SceneLoader: LoadNextScene starts, once, an asynchronous load after SceneLoadDelay
// seconds (at once in the same frame with no delay), or on creation with activateOnAwake.
// NextSceneLoader: LoadNextScene loads the next scene at once, once.
// PermanentObjectInitializer: the first one creates its templates (by asset path), keeps
// them and itself across scene changes; a later one (from a scene loaded again) destroys
// its own object.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

class SceneLoader : public engine::Component {
 public:
  float SceneLoadDelay = 0.5f;
  bool activateOnAwake = false;
  bool isLoadingScene = false;

  void LoadNextScene();
  void Awake() override;

 private:
  engine::Routine Load();
};

class NextSceneLoader : public engine::Component {
 public:
  bool isLoading = false;
  void LoadNextScene();
};

class PermanentObjectInitializer : public engine::Component {
 public:
  std::vector<std::string> TemplatesToInstantiate;
  void Awake() override;
};

}  // namespace Varnok
