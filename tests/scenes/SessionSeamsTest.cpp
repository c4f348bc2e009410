// The shared sessions' seams in the real viewer scene, built as the viewer program builds it.
#include <chrono>

#include "ScenesFixture.h"
#include "Networking/NetStates/NetActionRequirements.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "viewer/ContentManagement/ContentLoader.h"

namespace {

class SessionSeamsTest : public ScenesTest {};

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
  ASSERT_TRUE(StepWithin([] { return !ContentLoader::IsLoadingContent(); }));
  Step();
  EXPECT_TRUE(met());
}

}  // namespace
