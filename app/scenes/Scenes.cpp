#include "scenes/Scenes.h"

#include "engine/Engine.h"
#include "scenes/SplashScene.h"
#include "scenes/ViewerScene.h"
#include "viewer/SceneObject/SceneElementTemplates.h"

namespace scenes {

void RegisterScenes() {
  ConnectSeams();
  Varnok::Pano::RegisterSceneElementTemplates();
  engine::SceneManager::Register(kSplash, "Splash", BuildSplash);
  engine::SceneManager::Register(kViewer, "Viewer", BuildViewer);
}

}  // namespace scenes
