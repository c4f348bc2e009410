#pragma once
// Registers the scene-element view templates under their asset paths
// ("SceneElements/WarpViewObject"). Idempotent.
namespace Varnok::Pano {
void RegisterSceneElementTemplates();
}
