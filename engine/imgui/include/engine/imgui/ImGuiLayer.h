#pragma once
// Dear ImGui windows for developer tools, drawn over the attached renderer's frame (the
// window when there is one, the offscreen frame headless).
//
// Enable() creates the ImGui context and adds a render callback (EngineBridge) that, each
// frame, feeds the engine's pointer to ImGui, runs the registered window functions between
// ImGui::NewFrame and ImGui::Render, and draws the result on the render thread after the
// scene. Window functions call ImGui directly (include <imgui.h>) and run on the main
// thread. Nothing is drawn while no function is registered.
#include <functional>

namespace engine::imgui {

class ImGuiLayer {
 public:
  // Idempotent. The ImGui context exists from here until Disable().
  static void Enable();
  // Removes the callback, releases the GL objects on the render thread, destroys the context.
  static void Disable();
  static bool Enabled();

  static int AddWindow(std::function<void()> draw);
  static void RemoveWindow(int id);

  // Triangles' vertices submitted in the last drawn frame (0 when nothing was drawn).
  static int LastVertexCount();
  // True while the pointer is over an ImGui window (the scene's UI may ignore it then).
  static bool WantsPointer();

  // Disable() and forget the windows; for test fixtures.
  static void Reset();
};

}  // namespace engine::imgui
