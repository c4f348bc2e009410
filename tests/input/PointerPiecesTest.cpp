// The smaller pointer pieces: the VR canvas raycaster's selection of drawn graphics, the hand
// selector's anchors, the radial pointer's ray, and the inert legacy pointers.
#include "InputFixture.h"

#include "engine/Rotation.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Physics.h"
#include "input/InputManagement/HandInputSelector.h"
#include "input/InputManagement/LegacyPointers.h"
#include "input/InputState.h"

namespace inputtest {
namespace {

using Varnok::InputManagement::HandInputSelector;

// The tests below write to static members such as LaserHit, UseCenter and UseHands, which outlive
// a single test, so the teardown resets the input state before the base fixture takes down its own
// part.
class PointerPiecesTest : public InputTest {
 protected:
  void TearDown() override {
    Varnok::ResetInputState();
    InputTest::TearDown();
  }
};

// Both rejected candidates come before the drawn button in the hovered list, so taking the first
// entry, or the first one with a Button, would fail here.
TEST_F(PointerPiecesTest, TheVrCanvasSelectsTheFirstHoveredButtonThatIsDrawn) {
  auto hidden = Target("Hidden", {0, 0}, {50, 50}, "UI");
  hidden->AddComponent<engine::ui::Button>();
  hidden->GetComponent<engine::ui::Image>()->SetEnabled(false);  // not drawn: depth -1
  auto shown = Target("Shown", {60, 0}, {50, 50}, "UI");
  shown->AddComponent<engine::ui::Button>();
  // The stray object reaches depth -1 by another route than the hidden one: its Image is enabled,
  // but no canvas draws it.
  auto stray = engine::Object::Create("Stray");  // under no canvas
  stray->AddComponent<engine::ui::Image>();
  stray->AddComponent<engine::ui::Button>();
  EXPECT_EQ(hidden->GetComponent<engine::ui::Image>()->depth(), -1);
  EXPECT_EQ(stray->GetComponent<engine::ui::Image>()->depth(), -1);
  EXPECT_EQ(shown->GetComponent<engine::ui::Image>()->depth(), 0) << "the first graphic its canvas draws";

  auto raycaster = canvas->AddComponent<Varnok::PointerGraphicRaycaster>();
  raycaster->isSceneElementCanvas = true;
  Varnok::PointerGraphicRaycaster::LaserHit.IsOverObject = true;
  engine::ui::PointerEventData data;
  // The order matters: stray (-1), hidden (-1), shown (0). The choice has to pass over two entries
  // before it reaches the last.
  data.hovered = {stray, hidden, shown};
  std::vector<engine::ui::RaycastResult> results;
  raycaster->Raycast(data, results);
  // The outcome is read from the event system's current selection; the results list is not
  // examined.
  EXPECT_EQ(engine::ui::EventSystem::current()->currentSelectedGameObject(), shown);
}

TEST_F(PointerPiecesTest, TheHandSelectorHangsThePointerOnTheChosenAnchor) {
  auto left = engine::Object::Create("Left"), right = engine::Object::Create("Right"), head = engine::Object::Create("Head");
  auto pointer = engine::Object::Create("Pointer");
  auto selector = pointer->AddComponent<HandInputSelector>();
  selector->leftHandAnchor = left, selector->rightHandAnchor = right, selector->HeadAnchor = head;
  EXPECT_EQ(HandInputSelector::Instance(), selector);

  // The name sets both the controller type and the pointer's parent. "oculus touch" gives type 1,
  // an empty name keeps that 1, and "Oculus Quest" gives 0.
  selector->UpdateOpenVRCOntrollerAnchor("oculus touch");
  EXPECT_EQ(selector->controllerType, 1);
  EXPECT_EQ(pointer->parent(), right);
  EXPECT_EQ(pointer->localPosition, glm::vec3(0.024f, -0.025f, 0.045f));
  selector->UpdateOpenVRCOntrollerAnchor("");  // ignored
  EXPECT_EQ(selector->controllerType, 1);
  selector->UpdateOpenVRCOntrollerAnchor("Oculus Quest");  // case-sensitive
  EXPECT_EQ(selector->controllerType, 0);

  // Moving to the left hand mirrors the offset: x goes from 0.024 to -0.024 while y and z stay the
  // same.
  selector->ChangeHandForRadial(false);
  EXPECT_FALSE(HandInputSelector::rightHand);
  EXPECT_EQ(pointer->parent(), left);
  EXPECT_EQ(pointer->localPosition, glm::vec3(-0.024f, -0.025f, 0.045f));
  // The pointer itself now hangs on the left anchor, so this answer does not follow the hand in
  // use. It becomes the right anchor further down, once dominantLeftHand is set.
  EXPECT_EQ(selector->GetNonDominantHandAnchor(), left);

  HandInputSelector::UseCenter = true;
  selector->ChangeHandForRadial(true);  // ignored on the head
  EXPECT_FALSE(HandInputSelector::rightHand);
  // With UseCenter set, ChangeHand moves the pointer to the head and clears the hand offset, where
  // ChangeHandForRadial had no effect.
  selector->ChangeHand();
  EXPECT_EQ(pointer->parent(), head);
  EXPECT_EQ(pointer->localPosition, glm::vec3(0.0f));

  // The test does not clear UseCenter, yet the pointer leaves the head: with UseHands set, the
  // dominant hand decides the anchor.
  HandInputSelector::UseHands = true;
  selector->dominantLeftHand = true;
  selector->ChangeHand();
  EXPECT_EQ(pointer->parent(), left);
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared. A value near 1 means equal rotations, and the upper bound also catches a quaternion
  // that is longer than unit length.
  EXPECT_LT(glm::abs(glm::dot(pointer->localRotation, engine::Euler(30, 90, 0))), 1.0f + 1e-5f);
  EXPECT_GT(glm::abs(glm::dot(pointer->localRotation, engine::Euler(30, 90, 0))), 1.0f - 1e-5f);
  EXPECT_EQ(selector->GetNonDominantHandAnchor(), right);
  EXPECT_FALSE(selector->HandIsPinching() || selector->IsHandTracked());
}

TEST_F(PointerPiecesTest, TheRadialPointerCastsFromItsOriginAndTheLegacyPointersStayInert) {
  auto origin = engine::Object::Create("Origin");
  auto pointerObject = engine::Object::Create("RadialPointer");
  auto radial = pointerObject->AddComponent<RadialPointer>();
  radial->_rayOrigin = origin;
  // NameToLayer gives a layer index, while the pointer takes a bit mask, hence the shift.
  radial->_raycastLayers = 1u << engine::LayerMask::NameToLayer("Default");
  auto box = engine::Object::Create("Box");
  box->localPosition = {0, 0, 5};
  box->AddComponent<engine::ui::BoxCollider>();
  Step();
  EXPECT_TRUE(radial->IsOverObject);
  // The box is centred at z = 5 and is one unit deep, so the ray from the zero point meets its
  // near face at 5 - 0.5 = 4.5.
  EXPECT_NEAR(radial->PointerTipPosition.z, 4.5f, 1e-4f);
  ASSERT_TRUE(radial->HitObject.collider);
  // Turned away, the tip lies at the full length.
  origin->localRotation = engine::Euler(0, 90, 0);
  // After a quarter turn about y the ray runs along the x axis and misses the box, so the tip is
  // 10 units out with z at 0.
  Step();
  EXPECT_FALSE(radial->IsOverObject);
  EXPECT_NEAR(glm::length(radial->PointerTipPosition), 10.0f, 1e-4f);
  EXPECT_NEAR(radial->PointerTipPosition.z, 0.0f, 1e-4f);

  // The old pointer registers once, stays off and never shows its line.
  auto first = engine::Object::Create("OldPointer");
  // The line is added before the pointer, so it is already there for the pointer to switch off.
  auto line = first->AddComponent<engine::render::LineRenderer>();
  auto old = first->AddComponent<OldCustomLaserPointer>();
  EXPECT_EQ(OldCustomLaserPointer::Instance(), old);
  EXPECT_FALSE(old->enabled());
  EXPECT_FALSE(line->enabled());
  auto second = engine::Object::Create("OldPointer2")->AddComponent<OldCustomLaserPointer>();
  Step();
  // The local pointer still holds the second component, so a null test would say nothing; IsAlive
  // tells whether the engine has destroyed it. The first one remains the instance.
  EXPECT_FALSE(engine::IsAlive(second));
  EXPECT_EQ(OldCustomLaserPointer::Instance(), old);
  EXPECT_FALSE(old->IsOverObject);

  HaxedLaserPointerEventData data;
  data.current = box;
  data.used = true;
  data.Reset();
  EXPECT_EQ(data.current, nullptr);
  EXPECT_FALSE(data.used);
  EXPECT_FALSE(Varnok::InputManagement::LaserPointerActivator::ForceActive);
}

}  // namespace
}  // namespace inputtest
