/*
 * Drives whole engine frames with a real 200 x 160 renderer and checks the ImGui layer through
 * pixels, vertex counts and clicks. The fixture clears the scene to red and the test window is
 * blue, so a single pixel tells which of them was drawn. Input is queued first and takes effect in
 * a later Engine::Step, so each check follows at least one step.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {
// Engine, input, screen and layer state is global to the process, so it is reset around each test.
// TearDown resets the layer and detaches the callback and the engine before the renderer they use
// is destroyed.
struct Fixture : ::testing::Test {
  render::Renderer* renderer = nullptr;
  std::unique_ptr<render::Renderer> owned;
  int clearId = 0;
  void SetUp() override {
    Engine::Get().Reset();
    Input::Reset();
    Screen::SetSize(200, 160);
    render::RendererConfig rc;
    rc.width = 200;
    rc.height = 160;
    owned = std::make_unique<render::Renderer>(rc);
    renderer = owned.get();
    render::AttachToEngine(*renderer);
    platform::Frame::Install();
    clearId = render::AddRenderCallback([](render::Renderer& r) { r.Clear(1, 0, 0, 1); });
  }
  void TearDown() override {
    imgui::ImGuiLayer::Reset();
    render::RemoveRenderCallback(clearId);
    platform::Frame::Uninstall();
    render::DetachFromEngine();
    owned.reset();
    Input::Reset();
    Engine::Get().Reset();
  }
  // The pointer leads into img's own pixels and is valid only as long as they are: assigning a new
  // frame to the same variable ends it.
  const uint8_t* At(const image::Image& img, int x, int y) {  // top-left origin
    return &img.pixels[(static_cast<size_t>(y) * img.width + x) * img.channels];
  }
};

// Covers x 20 to 140 and y 20 to 100 from the top, with the button at x 30 to 90 and y 30 to 60.
// It only ever sets *clicked, so the caller clears it between presses.
void SolidWindow(bool* clicked) {
  ImGui::SetNextWindowPos(ImVec2(20, 20));
  ImGui::SetNextWindowSize(ImVec2(120, 80));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 1, 1));
  ImGui::Begin("dev", nullptr, ImGuiWindowFlags_NoDecoration);
  ImGui::SetCursorPos(ImVec2(10, 10));
  if (ImGui::Button("Go", ImVec2(60, 30))) *clicked = true;
  ImGui::End();
  ImGui::PopStyleColor();
}
}  // namespace

TEST_F(Fixture, WindowDrawsOverTheSceneAndOnlyWhileRegistered) {
  bool clicked = false;
  imgui::ImGuiLayer::Enable();
  Engine::Get().Step(1.0 / 60);
  EXPECT_EQ(imgui::ImGuiLayer::LastVertexCount(), 0);  // no window, nothing drawn

  // The lambda refers to a local of the test, so no frame may run after the test body returns
  // while the window is still registered.
  int id = imgui::ImGuiLayer::AddWindow([&] { SolidWindow(&clicked); });
  Engine::Get().Step(1.0 / 60);
  EXPECT_GT(imgui::ImGuiLayer::LastVertexCount(), 0);
  auto frame = renderer->ReadFrame();
  const uint8_t* inside = At(frame, 130, 90);  // window background, right of the button
  const uint8_t* outside = At(frame, 5, 5);
  EXPECT_LT(inside[0], 10);
  EXPECT_GT(inside[2], 245);
  EXPECT_GT(outside[0], 245);
  EXPECT_LT(outside[2], 10);
  // The button's label draws glyphs: the button area is not one flat colour.
  int distinct = 0;
  // Starts one pixel inside the button's edge, so its border against the window does not count as
  // a difference.
  const uint8_t* first = At(frame, 31, 31);
  for (int y = 31; y < 59; ++y)
    for (int x = 31; x < 89; ++x)
      if (At(frame, x, y)[0] != first[0] || At(frame, x, y)[1] != first[1]) ++distinct;
  EXPECT_GT(distinct, 10);

  imgui::ImGuiLayer::RemoveWindow(id);
  Engine::Get().Step(1.0 / 60);
  frame = renderer->ReadFrame();
  EXPECT_GT(At(frame, 130, 90)[0], 245);  // gone again
  EXPECT_FALSE(clicked);
}

TEST_F(Fixture, PointerPressAndReleaseClickAButton) {
  bool clicked = false;
  imgui::ImGuiLayer::Enable();
  imgui::ImGuiLayer::AddWindow([&] { SolidWindow(&clicked); });
  // Button centre (60, 45) from the top; the engine's pointer counts from the bottom.
  const glm::vec2 at(60, 160 - 45);
  Input::QueuePointerMove(at);
  Engine::Get().Step(1.0 / 60);
  Engine::Get().Step(1.0 / 60);  // hovering is found against the windows of the frame before
  EXPECT_TRUE(imgui::ImGuiLayer::WantsPointer());
  Input::QueuePointerDown(at);
  Engine::Get().Step(1.0 / 60);
  // ImGui's Button reports on release by default, so the press alone must leave the flag unset.
  EXPECT_FALSE(clicked);
  Input::QueuePointerUp(at);
  Engine::Get().Step(1.0 / 60);
  Engine::Get().Step(1.0 / 60);
  EXPECT_TRUE(clicked);

  // A press outside the window clicks nothing.
  clicked = false;
  // From the top this is y 155, below the window's lower edge at 100, and x 190 is right of its
  // edge at 140.
  const glm::vec2 away(190, 5);
  Input::QueuePointerMove(away);
  Input::QueuePointerDown(away);
  Engine::Get().Step(1.0 / 60);
  Input::QueuePointerUp(away);
  Engine::Get().Step(1.0 / 60);
  EXPECT_FALSE(clicked);
  EXPECT_FALSE(imgui::ImGuiLayer::WantsPointer());
}

TEST_F(Fixture, DisableAndEnableAgainKeepsDrawing) {
  bool clicked = false;
  imgui::ImGuiLayer::Enable();
  imgui::ImGuiLayer::AddWindow([&] { SolidWindow(&clicked); });
  Engine::Get().Step(1.0 / 60);
  imgui::ImGuiLayer::Disable();
  EXPECT_FALSE(imgui::ImGuiLayer::Enabled());
  Engine::Get().Step(1.0 / 60);
  // This is the red of the top-left pixel, outside the window: the scene itself must go on
  // rendering while the layer is off.
  EXPECT_GT(renderer->ReadFrame().pixels[0], 245);
  imgui::ImGuiLayer::Enable();  // windows stay registered across a disable
  Engine::Get().Step(1.0 / 60);
  // Blue here without another AddWindow shows that the earlier registration is used again.
  EXPECT_GT(At(renderer->ReadFrame(), 130, 90)[2], 245);
}
