// The radial menu control: ring order, pointing, clicks, enabling and the input manager.
#include <memory>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RadialMenu.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Holds one 200 by 200 menu and the keys of the buttons chosen so far, in order, so a test can
// tell both which button ran and how often.
class RadialMenuTest : public PlatformTest {
 protected:
  std::shared_ptr<RadialMenu> menu;
  std::vector<std::string> chosen;

  void SetUp() override {
    PlatformTest::SetUp();
    auto o = Object::Create("Radial");
    RectTransform::Of(o)->SetRect({170, 380}, {200, 200});
    menu = o->AddComponent<RadialMenu>();
  }
  void Add(const std::string& key, int id, int position = -1) {
    // A position of -1 appends. The callback captures this, so it must not run after the fixture
    // is gone.
    menu->AddButton(key, key, id, position, [this, key] { chosen.push_back(key); });
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (auto& b : menu->Buttons()) keys.push_back(b->key);
    return keys;
  }
};

TEST_F(RadialMenuTest, ButtonsGoAroundTheRingInOrderAndLeaveById) {
  // The first three are appended as a, b, c; position 0 then puts "front" before them, and 99,
  // past the end, puts "far" last.
  Add("a", 1), Add("b", 2), Add("c", 3), Add("front", 9, 0), Add("far", 8, 99);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"front", "a", "b", "c", "far"}));
  // The first at the top, the next clockwise (screen y runs down).
  auto top = RectTransform::Of(menu->Buttons()[0]->object)->ScreenRect();
  auto next = RectTransform::Of(menu->Buttons()[1]->object)->ScreenRect();
  EXPECT_LT(top.y, next.y);
  EXPECT_GT(next.x, top.x);
  EXPECT_TRUE(menu->RemoveButton(2));
  // The id is already gone, so the second removal reports false and leaves the ring unchanged.
  EXPECT_FALSE(menu->RemoveButton(2));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"front", "a", "c", "far"}));
}

TEST_F(RadialMenuTest, PointingHighlightsASectorAndReleaseSelectsOnlyWhileOpenAndEnabled) {
  Add("up", 1), Add("right", 2), Add("down", 3), Add("left", 4);
  menu->Point({1, 0.1f}, 0.9f);
  // A release over a sector chooses nothing while the menu is closed, and the Step gives any late
  // selection the chance to show up.
  menu->Release();
  Step();
  EXPECT_TRUE(chosen.empty()) << "closed";
  menu->Open();
  const struct {
    glm::vec2 direction;
    float distance;
    int highlighted;
  } cases[] = {{{0, 1}, 1, 0}, {{1, 0.2f}, 0.8f, 1}, {{0, -1}, 0.5f, 2}, {{-1, 0}, 0.5f, 3}, {{1, 0}, 0.1f, -1}};
  for (auto& c : cases) {
    menu->Point(c.direction, c.distance);
    Step();
    EXPECT_EQ(menu->HighlightedIndex(), c.highlighted) << c.direction.x << "," << c.direction.y;
  }
  // Disables "right", so the release over it adds nothing and "left" is the only entry afterwards.
  menu->SetButtonEnabled(*menu->Buttons()[1], false);
  menu->Point({1, 0}, 1);
  menu->Release();
  Step();
  menu->Point({-1, 0}, 1);
  menu->Release();
  Step();
  EXPECT_EQ(chosen, std::vector<std::string>{"left"});
  // A direct click needs neither pointing nor a release.
  EXPECT_TRUE(ExecuteClick(menu->Buttons()[2]->object));
  EXPECT_EQ(chosen.back(), "down");
  menu->Close();
  EXPECT_FALSE(menu->Buttons()[0]->object->activeSelf());
}

TEST_F(RadialMenuTest, TheInputManagerMayRewriteTheFramesInputAndOpeningIsAnnouncedOncePerChange) {
  struct Manager : RadialMenuInputManager {
    // With -1 the manager opens the menu without choosing a button.
    int index = -1;
    void CustomInput(Input& input) override {
      input.enableMenu = true;
      input.menuIndex = index;
    }
  };
  std::vector<bool> changes;
  menu->onOpenChanged += [&](bool open) { changes.push_back(open); };
  Add("one", 1), Add("two", 2);
  auto manager = menu->gameObject()->AddComponent<Manager>();
  Step();
  EXPECT_TRUE(menu->IsOpen());
  manager->index = 1;
  Step();
  // Index 1 is the second button, counted from zero.
  EXPECT_EQ(chosen, std::vector<std::string>{"two"});
  // The manager has already opened the menu, so this Open is no change and is not announced; of
  // the two closes only the first is. No Step may follow them here, because the manager asks for
  // an open menu in each frame.
  menu->Open();
  menu->Close();
  menu->Close();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
