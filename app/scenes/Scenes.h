#pragma once
namespace scenes {
constexpr int kSplash = 0;
constexpr int kViewer = 1;
// Registers the splash scene (build index 0) and the viewer scene (1).
void RegisterScenes();
}  // namespace scenes
