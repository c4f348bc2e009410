// The running viewer fills every seam: the splash and viewer scenes are built as the viewer
// program builds them, and any seam still empty afterwards is named.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "ScenesFixture.h"
#include "engine/Seam.h"

namespace {

// Seams that only another edition's scene fills, with that edition.
const std::map<std::string, std::string> kOtherEditions = {
    {"SessionControllerBase_HTC::LaserTipOnScreen", "the Vive headset edition's laser pointer"},
};

class SeamsTest : public ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    scenes::RegisterScenes();
  }
  static std::set<std::string> Empty() {
    auto names = engine::EmptySeams();
    return {names.begin(), names.end()};
  }
};

TEST_F(SeamsTest, TheSplashAndViewerScenesLeaveNoSeamEmpty) {
  engine::SceneManager::LoadScene(scenes::kSplash);
  Step(30);
  const auto afterSplash = Empty();
  engine::SceneManager::LoadScene(scenes::kViewer);
  Step(120);
  ASSERT_EQ(engine::SceneManager::activeBuildIndex(), scenes::kViewer);
  // A seam counts as filled when either scene filled it: some belong to the splash scene.
  std::string missing;
  for (const auto& name : Empty()) {
    if (!afterSplash.contains(name) || kOtherEditions.contains(name)) continue;
    missing += "\n  " + name;
  }
  EXPECT_TRUE(missing.empty()) << "seams nobody fills in the running viewer:" << missing;
}

TEST_F(SeamsTest, TheEditionListNamesOnlySeamsThatExist) {
  std::set<std::string> all;
  for (const auto* seam : engine::AllSeams()) all.insert(seam->Name());
  for (const auto& [name, edition] : kOtherEditions) EXPECT_TRUE(all.contains(name)) << name << " (" << edition << ")";
}

}  // namespace
