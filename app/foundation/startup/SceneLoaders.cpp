/*
 * Both loaders guard themselves with a flag that is not cleared again, so repeated calls on one
 * component start a single load. The initializer relies on counting its own kind in the loaded
 * scenes.
 */
#include "foundation/startup/SceneLoaders.h"

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Wait.h"

namespace Varnok {

void SceneLoader::Awake() {
  if (activateOnAwake) LoadNextScene();
}

void SceneLoader::LoadNextScene() {
  if (isLoadingScene) return;
  isLoadingScene = true;
  StartCoroutine(Load());
}

engine::Routine SceneLoader::Load() {
  if (SceneLoadDelay > 0) co_await engine::WaitSeconds{SceneLoadDelay};
  // The active index is read after the delay, so the target follows the scene active at that
  // moment: index 2 then loads 3.
  auto op = engine::SceneManager::LoadSceneAsync(engine::SceneManager::activeBuildIndex() + 1);
  while (!op->isDone()) co_await engine::NextFrame{};
}

void NextSceneLoader::LoadNextScene() {
  if (isLoading) return;
  isLoading = true;
  engine::SceneManager::LoadScene(engine::SceneManager::activeBuildIndex() + 1);
}

void PermanentObjectInitializer::Awake() {
  // The count includes this component, so more than one means another already exists.
  if (engine::FindObjectsOfType<PermanentObjectInitializer>().size() > 1) {
    engine::Destroy(gameObject());
    return;
  }
  for (auto& path : TemplatesToInstantiate)
    if (auto instance = engine::Resources::Instantiate(path)) engine::DontDestroyOnLoad(instance);
  engine::DontDestroyOnLoad(gameObject());
}

}  // namespace Varnok
