// The shared sessions' seams in the real viewer scene, built as the viewer program builds it.
#include <chrono>

#include "../startup/StartupFixture.h"
#include "Networking/NetStates/NetActionRequirements.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "viewer/ContentManagement/ContentLoader.h"

namespace {

class SessionSeamsTest : public StartupTest {
 protected:
  std::unique_ptr<engine::render::Renderer> renderer;

  void SetUp() override {
    StartupTest::SetUp();
    engine::render::RendererConfig config;
    config.width = 96;
    config.height = 64;
    renderer = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer->Start());
    engine::render::AttachToEngine(*renderer);
    engine::Screen::SetSize(96, 64);
    engine::PlayerPrefs::SetInt("TutorialFirstLaunch", 1);
    scenes::RegisterScenes();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::render::DetachFromEngine();
    renderer.reset();
    StartupTest::TearDown();
  }
  // Steps until `done` holds; false when `seconds` of wall time pass first.
  template <class F>
  static bool WallUntil(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      Step();
    }
    return done();
  }
};

// The galleries-downloaded requirement of the session actions holds only once the viewer's
// content loader has nothing left to do.
TEST_F(SessionSeamsTest, TheGalleriesRequirementWaitsForTheContentLoader) {
  using Networking::NetActionRequirements;
  using Varnok::Pano::ContentLoader;
  engine::SceneManager::LoadScene(scenes::kViewer);
  ASSERT_TRUE(StepUntil([] { return NetActionRequirements::HasInstance() && ContentLoader::IsLoadingContent(); }, 120));
  auto met = [] { return (NetActionRequirements::Instance()->CurrentlyMetRequirements() & Networking::GalleriesDownloaded) != 0; };
  Step(10);
  ASSERT_TRUE(ContentLoader::IsLoadingContent());
  EXPECT_FALSE(met());
  ASSERT_TRUE(WallUntil([] { return !ContentLoader::IsLoadingContent(); }, 60));
  Step();
  EXPECT_TRUE(met());
}

}  // namespace
