// What shows where the user points: the flat-mode centre cursor with its ray and fades, the
// pano reticle, the UI cursor and drag hold, and the line pointer with its reticle.
#include "InputFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Physics.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/cursors/LinePointer.h"
#include "ui/cursors/UICursors.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/RadialMenu.h"

using namespace inputtest;
using Varnok::NonVRCenterCursor;

namespace {

// Every test gets a camera at the origin looking along +z, and the distances below are measured
// along that axis. The HUD, the radial menu and the pano pointer hold static state, which is reset
// on both sides of a test.
class CursorsTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    Varnok::HUDController::ResetStatics();
    Varnok::RadialMenuController::Reset();
    Varnok::Pano::Pointer::ResetStatics();
    auto eye = engine::Object::Create("CenterEye");
    eye->tag = "MainCamera";
    camera = eye->AddComponent<engine::render::Camera>();
  }
  void TearDown() override {
    Varnok::HUDController::ResetStatics();
    Varnok::RadialMenuController::Reset();
    Varnok::Pano::Pointer::ResetStatics();
    InputTest::TearDown();
  }

  // The centre cursor one unit ahead of the camera, its ray seeing layer "UI".
  std::shared_ptr<NonVRCenterCursor> CenterCursor() {
    auto o = engine::Object::Create("NonVRCenterCursor", camera->gameObject());
    o->SetActive(false);
    o->localPosition = {0, 0, 1};
    auto c = o->AddComponent<NonVRCenterCursor>();
    c->_raycastLayers = engine::LayerMask::GetMask({"UI"});
    o->SetActive(true);
    return c;
  }
  // A box on layer "UI" whose near face lies `distance` ahead of the point z = from.
  std::shared_ptr<engine::Object> BoxAhead(float distance, float from = 1) {
    // The box has an edge of 1, so half of it is added to place the centre. For 9.9 from 1 the
    // centre is at 11.4 and the near face at 10.9.
    auto o = engine::Object::Create("Box");
    o->layer = engine::LayerMask::NameToLayer("UI");
    o->localPosition = {0, 0, from + distance + 0.5f};
    o->AddComponent<engine::ui::BoxCollider>();
    return o;
  }

  std::shared_ptr<engine::render::Camera> camera;
};

TEST_F(CursorsTest, TheCentreCursorPointsFromTheScreenCentreAndGrowsOnlyOnHitsWithinTenUnits) {
  // The ten units count from the cursor and not from the camera: the first box is 9.9 from the
  // cursor but 10.9 from the camera, and it is still a hit.
  struct Case {
    float distance;
    bool over;
  } cases[] = {{9.9f, true}, {10.5f, false}};
  for (const auto& c : cases) {
    auto cursor = CenterCursor();
    Step();
    EXPECT_EQ(Varnok::HaxInputModule::_centerPosOverride, glm::vec2(200, 200));
    EXPECT_EQ(cursor->scale(), cursor->HideCursorScale);
    auto box = BoxAhead(c.distance);
    // One frame notices the box and the other finishes the fade. At 0.125 s a frame the lerp goes
    // all the way in one step.
    Step(2);
    EXPECT_EQ(cursor->prevWasOverObject, c.over) << c.distance;
    EXPECT_EQ(cursor->scale(), c.over ? cursor->ShowCursorScale : cursor->HideCursorScale) << c.distance;
    // Removed at once, so that the next frame's ray no longer finds it.
    engine::DestroyImmediate(box);
    Step(2);
    EXPECT_EQ(cursor->scale(), cursor->HideCursorScale);
    // Each case builds its own cursor, and the old one must not go on working beside it.
    engine::DestroyImmediate(cursor->gameObject());
  }
}

TEST_F(CursorsTest, TheCentreCursorFadesOverFramesAndComparesWholeTenThousandths) {
  auto cursor = CenterCursor();
  BoxAhead(2);
  // Two steps of a fifth cover at most 1 - 0.8 * 0.8 = 0.36 of the way, so the scale must lie
  // strictly between its two ends.
  engine::Engine::Get().Step(0.02);  // lerps a fifth of the way each frame
  engine::Engine::Get().Step(0.02);
  EXPECT_TRUE(cursor->duringFadeIn);
  EXPECT_GT(cursor->scale(), 0.0f);
  EXPECT_LT(cursor->scale(), cursor->ShowCursorScale);
  // What is left shrinks by 0.8 with each frame. After 200 frames it is too small to matter, yet
  // the fade is not tested for being over until a long frame has landed on the target.
  for (int i = 0; i < 200; ++i) engine::Engine::Get().Step(0.02);
  EXPECT_NEAR(cursor->scale(), cursor->ShowCursorScale, 1e-9f);
  // A frame long enough to lerp all the way, then the test that ends the fade.
  Step(2);
  EXPECT_FALSE(cursor->duringFadeIn);
  EXPECT_EQ(cursor->scale(), cursor->ShowCursorScale);

  // The scale is multiplied by ten thousand and cut, not rounded: 0.00039999 gives 3 and misses
  // the 4 of the full size, and 0.00005 gives 0 and counts as hidden. A scale in between is
  // neither.
  struct Case {
    float scale;
    bool in, out;
  } cases[] = {{0.00039999f, false, false}, {0.0004f, true, false}, {0.00005f, false, true}, {0.0f, false, true}};
  for (const auto& c : cases) {
    cursor->gameObject()->localScale = glm::vec3(c.scale);
    EXPECT_EQ(cursor->FadedIn(), c.in) << c.scale;
    EXPECT_EQ(cursor->FadedOut(), c.out) << c.scale;
  }
}

TEST_F(CursorsTest, WithTheHudOpenTheCentreCursorHidesAndFadesInAgainWhenItCloses) {
  auto cursor = CenterCursor();
  BoxAhead(3);
  Step(2);
  ASSERT_EQ(cursor->scale(), cursor->ShowCursorScale);
  Varnok::HUDController::IsHUDOpen = true;
  Step(2);
  EXPECT_EQ(cursor->scale(), cursor->HideCursorScale);
  // The hit is forgotten along with the hiding. The box is still there when the HUD closes, and it
  // has to count as a new hit to start the fade again.
  EXPECT_FALSE(cursor->prevWasOverObject);
  Varnok::HUDController::IsHUDOpen = false;
  Step();
  EXPECT_TRUE(cursor->prevWasOverObject);
  Step();
  EXPECT_EQ(cursor->scale(), cursor->ShowCursorScale);
}

TEST_F(CursorsTest, InVrModeTheCentreCursorSwitchesItselfOffAtStart) {
  // Set before the cursor exists, since the mode is looked at when the cursor starts.
  InputManager::CBD_VRMode = true;
  auto cursor = CenterCursor();
  Step();
  EXPECT_FALSE(cursor->gameObject()->activeSelf());
}

TEST_F(CursorsTest, ThePanoReticleFollowsTheLaserTipOrTheHeadAndHidesWithTheRadialMenu) {
  auto head = camera->gameObject();
  auto o = engine::Object::Create("PanoPointer");
  o->SetActive(false);
  // The scale at the start is the base that the reticle multiplies by its distance, so it is set
  // before the activation.
  o->localScale = glm::vec3(2.0f);
  engine::Object::Create("Image", o)->AddComponent<engine::ui::Image>();
  auto reticle = o->AddComponent<Varnok::Pano::Pointer>();
  reticle->_canvasGroup = o->AddComponent<engine::ui::CanvasGroup>();
  reticle->head = head;
  reticle->shouldLockCursor = true;
  o->SetActive(true);
  Step(4);
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked) << "locked at start when asked";
  EXPECT_FALSE(reticle->isVisible()) << "nothing hit";
  // The image faded in at the start, the group hides it.
  EXPECT_FLOAT_EQ(reticle->pointerImage()->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(reticle->_canvasGroup->alpha, 0.0f);
  // With nothing hit, the reticle sits at 0.98 of the distance plus the near plane, while its
  // scale uses the full sum. A scale that grows with the distance keeps the apparent size steady.
  const float near = camera->nearClipPlane;
  EXPECT_NEAR(glm::distance(o->position(), glm::vec3(0, 0, (manager->Distance + near) * 0.98f)), 0, 1e-5f);
  EXPECT_NEAR(o->localScale.x, 2.0f * (manager->Distance + near), 1e-5f);

  // While the analytics question waits it shows anyway.
  Varnok::Pano::Pointer::ForceVisible = true;
  Step();
  EXPECT_TRUE(reticle->isVisible());
  // isVisible changes within one frame, but the group's alpha needs a few more to fade.
  Step(3);
  EXPECT_FLOAT_EQ(reticle->_canvasGroup->alpha, 1.0f);

  // The laser's tip on a hit.
  Varnok::Pano::Pointer::ForceVisible = false;
  // ForceVisible is off again, so the hit is what makes the reticle show.
  auto laserObject = engine::Object::Create("Laser");
  auto laser = laserObject->AddComponent<Varnok::InputManagement::LaserPointer>();
  laser->_raycastLayers = engine::LayerMask::GetMask({"UI"});
  // Measured from the origin: the centre is at 4.5 and the near face at 4, where the laser's tip
  // must end. The factor of 0.98 does not apply to a hit.
  BoxAhead(4, 0);
  Step(2);
  EXPECT_TRUE(reticle->isVisible());
  EXPECT_NEAR(glm::distance(o->position(), glm::vec3(0, 0, 4)), 0, 1e-4f);

  // The radial menu hides it and freezes its scale, and switches the laser off; a pause
  // hides it too.
  const glm::vec3 scale = o->localScale;
  Varnok::RadialMenuController::MenuActive = true;
  // No frame has passed: setting MenuActive switches the laser off by itself.
  EXPECT_FALSE(laser->enabled());
  Step();
  EXPECT_FALSE(reticle->isVisible());
  // Moving the head back would change the distance and with it the scale, so an unchanged scale
  // shows that it is frozen.
  head->localPosition = {0, 0, -1};
  Step();
  EXPECT_EQ(o->localScale, scale);
  Varnok::RadialMenuController::MenuActive = false;
  laser->Enable(false);
  Step(2);
  EXPECT_TRUE(reticle->isVisible());
  engine::Application::SendPause(true);
  Step();
  EXPECT_FALSE(reticle->isVisible());
  Step(3);
  EXPECT_FLOAT_EQ(reticle->_canvasGroup->alpha, 0.0f);
  engine::Application::SendPause(false);
  Step();
  EXPECT_TRUE(reticle->isVisible());
}

TEST_F(CursorsTest, TheUiCursorShowsAtTheHitInTheHudStateAndSpins) {
  auto controllerObject = engine::Object::Create("CursorController");
  auto controller = controllerObject->AddComponent<Varnok::UI::CursorController>();
  controller->CursorObject = engine::Object::Create("Cursor");
  Step();
  auto target = Target("Panel", {0, 0}, {400, 400});
  // The raycast result is filled in by hand, so the placement depends on nothing but the target
  // and the distance.
  engine::ui::PointerEventData data;
  data.pointerCurrentRaycast.gameObject = target;
  data.pointerCurrentRaycast.distance = 2;
  controller->PlaceCursor(data);
  EXPECT_TRUE(controller->CursorObject->activeSelf());
  EXPECT_NEAR(glm::distance(controller->CursorObject->position(), glm::vec3(0, 0, 2 + camera->nearClipPlane)), 0,
              1e-5f);

  // The HUD has to be entered first, because it is the step out of it that clears ShowCursor.
  StateManager::SetState("HUD");
  StateManager::SetState("Default");
  Step();
  EXPECT_FALSE(controller->ShowCursor) << "leaving the HUD hides it";
  // The target is still valid, so it is the cleared ShowCursor that hides the object.
  controller->PlaceCursor(data);
  EXPECT_FALSE(controller->CursorObject->activeSelf());
  StateManager::SetState("HUD");
  Step();
  EXPECT_TRUE(controller->ShowCursor);
  // Turned off before the HUD is entered once more, so the state change alone must not bring the
  // cursor back.
  controller->Activate(false);
  StateManager::SetState("Default");
  StateManager::SetState("HUD");
  EXPECT_FALSE(controller->ShowCursor) << "the HUD shows it only while active";

  controller->Activate(true);
  data.pointerCurrentRaycast.gameObject = nullptr;
  controller->PlaceCursor(data);
  EXPECT_FALSE(controller->CursorObject->activeSelf()) << "no target";

  // The spin: 20 degrees per second of game time about its own axis.
  data.pointerCurrentRaycast.gameObject = target;
  // The time is read in the same frame as the placement, so both sides use the same value.
  const double t = engine::Time::time();
  controller->PlaceCursor(data);
  // A turn by a about z takes the up vector to (-sin a, cos a), so atan2(-x, y) gives a back. The
  // result lies between -180 and 180, so an expected 200 is compared as -160.
  const glm::vec3 up = controller->CursorObject->rotation() * glm::vec3(0, 1, 0);
  const float expected = std::fmod(static_cast<float>(20 * t), 360.0f);
  EXPECT_NEAR(glm::degrees(std::atan2(-up.x, up.y)), expected > 180 ? expected - 360 : expected, 0.01f);
}

TEST_F(CursorsTest, ADraggableElementHeldStillLongerThanTheThresholdBecomesOnePress) {
  auto element = Target("Draggable", {0, 0}, {100, 100});
  auto drag = element->AddComponent<Varnok::UI::UIDragController>();
  int begins = 0;
  manager->OnInputDetected += [&] { ++begins; };
  // The hold time limit lies between two and three frames: 0.25 s makes no press and 0.375 s makes
  // one. The last case is held longest, but its drag rules the press out.
  struct Case {
    int frames;  // of 0.125 s
    bool dragFirst;
    int presses;
  } cases[] = {{2, false, 0}, {3, false, 1}, {4, true, 0}};
  for (const auto& c : cases) {
    begins = 0;
    drag->OnDown();
    if (c.dragFirst) {
      Step();
      engine::ui::PointerEventData data;
      int raised = 0;
      auto key = drag->OnDragEvent.Add([&](engine::ui::PointerEventData&) { ++raised; });
      drag->OnDrag(&data);
      EXPECT_TRUE(drag->isDragging);
      EXPECT_EQ(raised, 1);
      // The handler refers to a counter that ends with this block, so it must be removed before
      // the block does.
      drag->OnDragEvent.Remove(key);
    }
    Step(c.frames);
    drag->OnUp();
    // Gives the press time to come through the input manager before it is counted.
    Step(2);
    EXPECT_EQ(begins, c.presses) << c.frames;
    EXPECT_EQ(drag->inputHoldTime, 0);
  }
  engine::ui::PointerEventData data;
  int raised = 0;
  drag->OnDragEvent += [&](engine::ui::PointerEventData&) { ++raised; };
  // OnUp was the last call, so this drag has no press behind it and must not reach the handler.
  drag->OnDrag(&data);
  EXPECT_EQ(raised, 0) << "a drag without a press is ignored";
}

TEST_F(CursorsTest, TheLinePointerEndsAtTheHitOrItsFullLengthAndTheReticleClosesOnInteractables) {
  auto eye = camera->gameObject();
  auto input = eye->AddComponent<Varnok::VRInput>();
  input->eventCamera = camera;
  EXPECT_EQ(input->mousePosition(), glm::vec2(200, 200));
  auto pointer = engine::Object::Create("Pointer")->AddComponent<Varnok::Pointer>();
  pointer->inputSource = input;
  pointer->interactableMask = engine::LayerMask::GetMask({"UI"});
  auto reticleObject = engine::Object::Create("Reticle");
  auto reticle = reticleObject->AddComponent<Varnok::Reticle>();
  reticle->pointer = pointer;
  reticle->circleRenderer = reticleObject->AddComponent<engine::ui::Image>();
  reticle->openSprite = "open";
  reticle->closedSprite = "closed";
  // Called after the fields are set; it hooks the reticle into the pointer's update event, which
  // then drives the sprite.
  reticle->BindToPointer();

  Step();
  EXPECT_EQ(pointer->currentObject, nullptr);
  EXPECT_EQ(pointer->linePositions[1], glm::vec3(0, 0, 3)) << "the full length";
  EXPECT_EQ(reticle->circleRenderer->sprite, "open");
  // The element spans 150 to 250 on both axes, so it covers the pointer's fixed position at (200,
  // 200).
  auto target = Target("Button", {150, 150}, {100, 100}, "UI");
  Step();
  EXPECT_EQ(pointer->currentObject, target);
  EXPECT_EQ(reticle->circleRenderer->sprite, "closed");
  // The element stays where it is but leaves the pointer's mask, which is enough to open the
  // reticle again.
  target->layer = engine::LayerMask::NameToLayer("Default");
  Step();
  EXPECT_EQ(reticle->circleRenderer->sprite, "open");
  engine::DestroyImmediate(reticleObject);
  // Destroying the reticle must take its handler out of the event, or the pointer's next update
  // would call into an object that is gone.
  EXPECT_FALSE(pointer->OnPointerUpdate);

  // An interactable's tint follows the pointer's events.
  auto cube = engine::Object::Create("Cube");
  auto renderer = cube->AddComponent<engine::render::MeshRenderer>();
  // The tint is read back from the material, so the renderer gets one before the events arrive.
  renderer->SetMaterial(std::make_shared<engine::render::Material>("Unlit/Texture"));
  auto interactable = cube->AddComponent<Varnok::Interactable>();
  interactable->enterColor = {1, 0, 0, 1};
  interactable->downColor = {0, 1, 0, 1};
  interactable->normalColor = {0, 0, 1, 1};
  int clicked = 0;
  interactable->OnClick += [&] { ++clicked; };
  engine::ui::PointerEventData e;
  // This type hides the fixture's Step() for the rest of the test. A call written as Step() below
  // this point would build an object and advance no frame.
  struct Step {
    void (Varnok::Interactable::*event)(engine::ui::PointerEventData&);
    engine::Color color;
  } steps[] = {{&Varnok::Interactable::OnPointerEnter, {1, 0, 0, 1}},
               {&Varnok::Interactable::OnPointerDown, {0, 1, 0, 1}},
               {&Varnok::Interactable::OnPointerUp, {1, 0, 0, 1}},
               {&Varnok::Interactable::OnPointerExit, {0, 0, 1, 1}}};
  // The order matters for the colours: after the button goes up the pointer is still over the
  // cube, so the enter colour returns, and the normal colour follows on the exit. The raw pointer
  // is needed because shared_ptr has no ->* operator.
  for (const auto& s : steps) {
    (interactable.get()->*s.event)(e);
    EXPECT_EQ(renderer->material()->color(), s.color);
  }
  // ExecuteClick reports true because the cube has something that handles a click, and OnClick is
  // raised once for it.
  EXPECT_TRUE(engine::ui::ExecuteClick(cube));
  EXPECT_EQ(clicked, 1);
}

}  // namespace
