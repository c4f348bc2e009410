#include "scenes/Scenes.h"

#include "engine/Engine.h"

namespace scenes {

void RegisterScenes() {
  engine::SceneManager::Register(kSplash, "Splash", [] { engine::Object::Create("SplashRoot"); });
  engine::SceneManager::Register(kViewer, "Viewer", [] { engine::Object::Create("ViewerRoot"); });
}

}  // namespace scenes
