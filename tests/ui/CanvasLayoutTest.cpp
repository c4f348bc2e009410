// One canvas, two layouts: snapshots of every rect for VR and flat mode, put back on start
// and on request.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/CanvasVRMode.h"

using namespace Varnok;
using engine::ui::RectTransform;

namespace {

class CanvasLayout : public widgetstest::WidgetsTest {
 protected:
  std::shared_ptr<engine::Object> canvas, panel, button, label, side;
  std::shared_ptr<CanvasVRMode> modes;

  // Builds Canvas > Panel > Button > Label with Side next to Panel. Label stretches over its
  // parent, while the others have fixed offsets. The mode component is added while the canvas is
  // inactive, so each test decides when its start runs.
  void SetUp() override {
    WidgetsTest::SetUp();
    canvas = Inactive("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    RectTransform::Of(canvas)->Stretch();
    panel = engine::Object::Create("Panel", canvas);
    RectTransform::Of(panel)->SetRect({40, 600}, {460, 300});
    button = engine::Object::Create("Button", panel);
    RectTransform::Of(button)->SetRect({10, 10}, {100, 50});
    label = engine::Object::Create("Label", button);
    RectTransform::Of(label)->Stretch();
    side = engine::Object::Create("Side", canvas);
    RectTransform::Of(side)->SetRect({0, 0}, {50, 50});
    modes = canvas->AddComponent<CanvasVRMode>();
  }

  static engine::Rect R(const std::shared_ptr<engine::Object>& o) { return RectTransform::Of(o)->ScreenRect(); }
  static void ExpectRect(const engine::Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-3) << what;
    EXPECT_NEAR(r.y, y, 1e-3) << what;
    EXPECT_NEAR(r.width, w, 1e-3) << what;
    EXPECT_NEAR(r.height, h, 1e-3) << what;
  }
  // The VR layout: the panel centred and larger, the button at its right, anchors moved.
  void LayOutForVR() {
    auto p = RectTransform::Of(panel);
    p->anchorMin = p->anchorMax = {0.5f, 0.5f};
    p->offsetMin = {-300, -200};
    p->offsetMax = {300, 200};
    RectTransform::Of(button)->SetRect({480, 20}, {110, 60});
    // The scale is a separate part of the snapshot: ScreenRect leaves it out, as the VR panel is
    // still expected at 600 by 400, so the tests compare localScale on its own.
    panel->localScale = {0.8f, 0.8f, 1};
  }
};

TEST_F(CanvasLayout, EachModeGetsItsOwnLayoutBack) {
  modes->SaveAsNonVRMode();
  LayOutForVR();
  modes->SaveAsVRMode();
  // The four are panel, button, label and side.
  EXPECT_EQ(modes->vrRectTransforms.Count(), 4u) << "every rect under the canvas, not the canvas";

  modes->LoadNonVRSettings();
  ExpectRect(R(panel), 40, 600, 460, 300, "flat panel");
  ExpectRect(R(button), 50, 610, 100, 50, "flat button");
  EXPECT_FLOAT_EQ(panel->localScale.x, 1);
  modes->LoadVRSettings();
  // The screen centre is (270, 480), so offsets of (-300, -200) put the panel's corner at (-30,
  // 280). The button lies at (480, 20) inside it, which gives (450, 300).
  ExpectRect(R(panel), 270 - 300, 480 - 200, 600, 400, "vr panel");
  ExpectRect(R(button), 270 - 300 + 480, 480 - 200 + 20, 110, 60, "vr button");
  EXPECT_FLOAT_EQ(panel->localScale.x, 0.8f);
  EXPECT_EQ(RectTransform::Of(panel)->anchorMin, glm::vec2(0.5f, 0.5f));
}

TEST_F(CanvasLayout, StartAppliesTheLayoutOfTheCurrentMode) {
  // The start of a component runs once, so each mode needs a fresh component and both snapshots
  // taken again.
  for (bool vr : {false, true}) {
    canvas->SetActive(false);
    RectTransform::Of(panel)->SetRect({40, 600}, {460, 300});
    RectTransform::Of(button)->SetRect({10, 10}, {100, 50});
    panel->localScale = {1, 1, 1};
    modes->SaveAsNonVRMode();
    LayOutForVR();
    modes->SaveAsVRMode();
    // With a rect that matches neither snapshot, a start that applied nothing would fail in both
    // modes.
    RectTransform::Of(panel)->SetRect({0, 0}, {10, 10});  // neither
    engine::XRSettings::enabled = vr;
    canvas->SetActive(true);
    Step();
    if (vr)
      ExpectRect(R(panel), -30, 280, 600, 400, "started in VR");
    else
      ExpectRect(R(panel), 40, 600, 460, 300, "started flat");
    // The used component is disabled before another is added, so only the new one can lay out the
    // canvas in the next round.
    modes->SetEnabled(false);
    modes = canvas->AddComponent<CanvasVRMode>();
  }
}

TEST_F(CanvasLayout, ADeletedElementIsDroppedAndTheOthersStillApply) {
  modes->SaveAsNonVRMode();
  LayOutForVR();
  engine::DestroyImmediate(button);
  modes->LoadNonVRSettings();
  // Deleting the button takes its child label along, so of the four entries panel and side remain.
  // The dead entries are gone after the load, which must not stop at them.
  EXPECT_EQ(modes->nonVRRectTransforms.Count(), 2u) << "the button and its label went";
  ExpectRect(R(panel), 40, 600, 460, 300, "panel");
}

TEST_F(CanvasLayout, AMovedElementReturnsToItsRecordedParent) {
  modes->SaveAsNonVRMode();
  // The recorded offsets count from the old parent. Applied under Side, which is at (0, 0), they
  // would put the button at (10, 10); back under Panel at (40, 600) it lands at (50, 610).
  button->SetParent(side);
  RectTransform::Of(button)->SetRect({0, 0}, {20, 20});
  modes->LoadNonVRSettings();
  EXPECT_EQ(button->parent(), panel);
  ExpectRect(R(button), 50, 610, 100, 50, "button");
}

TEST_F(CanvasLayout, SavingAgainReplacesTheWholeSnapshot) {
  modes->SaveAsVRMode();
  engine::DestroyImmediate(side);
  LayOutForVR();
  modes->SaveAsVRMode();
  // Panel, button and label are left. A save that added to the first snapshot would still count
  // the deleted side.
  EXPECT_EQ(modes->vrRectTransforms.Count(), 3u);
  RectTransform::Of(panel)->SetRect({0, 0}, {10, 10});
  modes->LoadVRSettings();
  ExpectRect(R(panel), -30, 280, 600, 400, "second snapshot");
}

}  // namespace
