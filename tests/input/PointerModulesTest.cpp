// The pointer modules and the UI event system under them: which pointer acts in flat mode,
// the standard raycast order between screen UI, scene colliders and world-space UI, and
// the VR module's closest-raycast rule and press state.
#include "InputFixture.h"

#include "engine/platform/ScriptPlayer.h"
#include "engine/render/Camera.h"
#include "support/LogCapture.h"
#include "engine/ui/Physics.h"
#include "foundation/startup/Temp.h"

using namespace inputtest;

namespace {

// Counts the pointer events that reach its object.
struct Counter : engine::Component, engine::ui::IPointerDownHandler, engine::ui::IPointerUpHandler,
                 engine::ui::IPointerEnterHandler, engine::ui::IPointerExitHandler {
  // Enter and exit are also raised on the ancestors of the object hit, so a parent's counts can
  // rise while the pointer is on its child.
  int downs = 0, ups = 0, enters = 0, exits = 0;
  void OnPointerDown(engine::ui::PointerEventData&) override { ++downs; }
  void OnPointerUp(engine::ui::PointerEventData&) override { ++ups; }
  void OnPointerEnter(engine::ui::PointerEventData&) override { ++enters; }
  void OnPointerExit(engine::ui::PointerEventData&) override { ++exits; }
};

// Counts drags on its object.
struct Draggable : engine::Component, engine::ui::IBeginDragHandler, engine::ui::IDragHandler,
                   engine::ui::IEndDragHandler {
  int begins = 0, drags = 0, ends = 0;
  glm::vec2 moved{0.0f};
  void OnBeginDrag(engine::ui::PointerEventData&) override { ++begins; }
  void OnDrag(engine::ui::PointerEventData& e) override {
    ++drags;
    // Adds up the per-frame movement, so at the end it holds the net distance dragged, which shows
    // a lost or doubled delta that the call count alone would miss.
    moved += e.delta;
  }
  void OnEndDrag(engine::ui::PointerEventData&) override { ++ends; }
};

class PointerModulesTest : public InputTest {
 protected:
  // The button keeps the pointer to the counter, so the counter has to outlive the last frame that
  // can click the button. Passing a counter per button lets a test tell which one was pressed.
  std::shared_ptr<engine::ui::Button> AddButton(const std::string& name, glm::vec2 position, int* clicks) {
    auto o = Target(name, position, {100, 100}, "UI");
    auto button = o->AddComponent<engine::ui::Button>();
    button->onClick += [clicks] { ++*clicks; };
    return button;
  }
  // Press and release go into separate frames, so the modules see a pointer that is down for one
  // frame before it lifts.
  void Tap(glm::vec2 p) {
    engine::Input::QueuePointerDown(p);
    Step();
    engine::Input::QueuePointerUp(p);
    Step();
  }
};

TEST_F(PointerModulesTest, WhileTheCentreCursorRestsOnAButtonATapAnywhereClicksIt) {
  int clicks = 0;
  AddButton("Button", {150, 150}, &clicks);
  Varnok::HaxInputModule::_centerPosOverride = {200, 200};
  Step();
  // The finger lands far outside the button, which covers 150 to 250. The click can only come from
  // the centre cursor at (200, 200).
  Tap({5, 395});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(hax->processingCenterPointer() == false && hax->processingTouchPointer() == false) << "cleared on release";
}

TEST_F(PointerModulesTest, AWholeTouchActsThroughTheCentrePointerAndMovingItDragsInsteadOfClicking) {
  auto panel = Target("Panel", {100, 100}, {200, 200});
  auto draggable = panel->AddComponent<Draggable>();
  int clicks = 0;
  auto button = AddButton("Button", {150, 150}, &clicks);
  button->gameObject()->SetParent(panel);
  // The rectangle is relative to the panel at (100, 100), so the button stays where it was. What
  // changes is the hierarchy: a drag starting on the button, which has no drag handler, can now
  // reach the panel's.
  engine::ui::RectTransform::Of(button->gameObject())->SetRect({50, 50}, {100, 100});  // (150, 150) on screen
  auto corner = Target("Corner", {0, 300}, {100, 100});
  auto cornerDrag = corner->AddComponent<Draggable>();
  Varnok::HaxInputModule::_centerPosOverride = {200, 200};
  Step();
  // A script drag in the screen corner: the finger's pointer does nothing, the centre
  // pointer (which stays put) presses and releases the button.
  engine::platform::ScriptPlayer::SetCurrent(
      std::make_shared<engine::platform::ScriptPlayer>(engine::platform::ScriptPlayer::Parse("0 drag 10 390 90 390 0.5")));
  Step(8);
  // The finger travels 80 pixels within Corner, far beyond the drag threshold, so a count of zero
  // means its pointer was never acting. The panel saw no drag because the centre cursor did not
  // move.
  EXPECT_EQ(cornerDrag->begins, 0);
  EXPECT_EQ(draggable->begins, 0);
  EXPECT_EQ(clicks, 1);

  // The cursor moving while the touch is held drags the panel and the click is off.
  engine::Input::QueuePointerDown({10, 390});
  Step();
  for (int i = 1; i <= 4; ++i) {
    // The cursor goes from 210 to 240 in x and so never leaves the button. The missing click is
    // therefore caused by the drag and not by releasing elsewhere.
    Varnok::HaxInputModule::_centerPosOverride = {200 + 10.0f * i, 200};
    Step();
  }
  engine::Input::QueuePointerUp({10, 390});
  Step();
  EXPECT_EQ(draggable->begins, 1);
  EXPECT_EQ(draggable->drags, 4) << "from the first move, which reaches the 10-pixel threshold";
  EXPECT_NEAR(draggable->moved.x, 40, 1e-3);
  EXPECT_EQ(draggable->ends, 1);
  // Still the one click from the scripted part above.
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerModulesTest, ACentreCursorOnAnIgnoredOrEmptySpotLetsTheTouchActUnderTheFinger) {
  int clicks = 0;
  auto button = AddButton("Button", {150, 150}, &clicks);
  int other = 0;
  auto ignored = AddButton("Ignored", {0, 0}, &other);
  ignored->gameObject()->tag = Varnok::HaxInputModule::kIgnoreTag;
  for (glm::vec2 centre : {glm::vec2{50, 50}, glm::vec2{350, 50}}) {  // on the ignored button, on nothing
    Varnok::HaxInputModule::_centerPosOverride = centre;
    Step();
    Tap({5, 395});
    // In the first test this same tap clicked the button through the centre cursor. Here the
    // finger's own position counts, and it is over nothing.
    EXPECT_EQ(clicks, 0);
    Tap({200, 200});
    EXPECT_EQ(clicks, 1);
    // Reset so that the second centre position is checked against the same numbers.
    clicks = 0;
  }
  // The ignored button does not take the press either, even with the cursor resting on it.
  EXPECT_EQ(other, 0);
}

TEST_F(PointerModulesTest, WithTheCentrePointerOffTheLastTouchedTargetStaysTheResult) {
  int clicks = 0;
  auto button = AddButton("Button", {150, 150}, &clicks);
  manager->SetCBDUseCenterPointer(false);
  // This spot is empty. If the centre pointer were still in use, the result would be null instead
  // of the button.
  Varnok::HaxInputModule::_centerPosOverride = {350, 350};
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  // Idle frames with no touch must not clear the result.
  Step(3);
  EXPECT_EQ(Varnok::HaxInputModule::CurrentRaycastResult.gameObject, button->gameObject());
}

TEST_F(PointerModulesTest, HoverFollowsTheCentrePointerWithEnterAndExitOnTheWholeChain) {
  auto parent = Target("Parent", {100, 100}, {200, 200});
  auto child = engine::Object::Create("Child", parent);
  engine::ui::RectTransform::Of(child)->SetRect({0, 0}, {50, 50});
  child->AddComponent<engine::ui::Image>();
  auto parentCounter = parent->AddComponent<Counter>();
  auto childCounter = child->AddComponent<Counter>();
  Varnok::HaxInputModule::_centerPosOverride = {120, 120};  // on the child
  Step();
  // One hit on the child enters the child and its parent together.
  EXPECT_EQ(childCounter->enters, 1);
  EXPECT_EQ(parentCounter->enters, 1);
  Varnok::HaxInputModule::_centerPosOverride = {250, 250};  // the parent only
  Step();
  EXPECT_EQ(childCounter->exits, 1);
  // The parent is common to the old and the new hover chain, so going from child to parent exits
  // only the child and does not enter the parent a second time.
  EXPECT_EQ(parentCounter->exits, 0);
  EXPECT_EQ(parentCounter->enters, 1);
  Varnok::HaxInputModule::_centerPosOverride = {390, 390};
  Step();
  EXPECT_EQ(parentCounter->exits, 1);
}

TEST_F(PointerModulesTest, RaycastsComeInTheStandardOrderBetweenUiColliderAndWorldUi) {
  auto cameraObject = engine::Object::Create("Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->AddComponent<engine::render::Camera>();

  // World-space canvas: two overlapping quads 3 units ahead, the later drawn on top.
  auto world = engine::Object::Create("WorldCanvas");
  world->AddComponent<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
  // At distance 3 the quads are nearer than both boxes, yet they are listed after them: the
  // sorting order of -1 counts before distance.
  world->GetComponent<engine::ui::Canvas>()->sortingOrder = -1;
  world->AddComponent<engine::ui::GraphicRaycaster>();
  std::vector<std::shared_ptr<engine::Object>> quads;
  for (const char* name : {"Back", "Front"}) {
    auto q = engine::Object::Create(name, world);
    q->localPosition = {0, 0, 3};
    engine::ui::RectTransform::Of(q)->SetRect({-0.5f, -0.5f}, {1, 1});
    q->AddComponent<engine::ui::Image>();
    quads.push_back(q);
  }
  // Two colliders, the nearer created last.
  auto physics = engine::Object::Create("PhysicsRaycaster");
  physics->AddComponent<engine::ui::PhysicsRaycaster>();
  // Created first but expected after NearBox, so the order of the colliders must come from
  // distance and not from creation.
  auto far = engine::Object::Create("FarBox");
  far->localPosition = {0, 0, 8};
  far->AddComponent<engine::ui::BoxCollider>();
  auto near = engine::Object::Create("NearBox");
  near->localPosition = {0, 0, 5};
  near->AddComponent<engine::ui::BoxCollider>();
  auto screen = Target("ScreenButton", {150, 150}, {100, 100}, "UI");

  auto names = [](const std::vector<engine::ui::RaycastResult>& results) {
    std::vector<std::string> out;
    for (auto& r : results) out.push_back(r.gameObject->name());
    return out;
  };
  // The centre of the 400 by 400 screen, where the ray runs straight ahead through the quads and
  // both boxes, and where ScreenButton lies too.
  auto hits = engine::ui::EventSystem::RaycastAll(glm::vec2{200, 200});
  EXPECT_EQ(names(hits), (std::vector<std::string>{"ScreenButton", "NearBox", "FarBox", "Front", "Back"}));
  // An assertion and not an expectation, because the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(hits.size(), 5u);
  // Distances run from the ray's start on the near plane.
  const float nearPlane = cameraObject->GetComponent<engine::render::Camera>()->nearClipPlane;
  // The box is centred at 5 and its front face is half a unit nearer, at 4.5.
  EXPECT_NEAR(hits[1].distance, 4.5f - nearPlane, 1e-3);  // the near box's face
  EXPECT_NEAR(hits[3].distance, 3.0f - nearPlane, 1e-3);
  EXPECT_NEAR(hits[3].worldPosition.z, 3.0f, 1e-3);

  // Off the quads and boxes only the sky is left; a raycast filter refuses hits too.
  EXPECT_TRUE(engine::ui::EventSystem::RaycastAll(glm::vec2{5, 5}).empty());
  struct Refuse : engine::Component, engine::ui::ICanvasRaycastFilter {
    bool IsRaycastLocationValid(glm::vec2, const std::shared_ptr<engine::render::Camera>&) override { return false; }
  };
  // Only Front gets the filter. Back lies at the same spot and must still be reported, so a
  // refusal drops one graphic and not the whole canvas.
  quads[1]->AddComponent<Refuse>();
  screen->SetActive(false);
  EXPECT_EQ(names(engine::ui::EventSystem::RaycastAll(glm::vec2{200, 200})),
            (std::vector<std::string>{"NearBox", "FarBox", "Back"}));

  // A mesh collider's triangles count from both sides; a layer outside the mask is not hit.
  auto mesh = engine::Object::Create("Triangle");
  mesh->localPosition = {0, 0, 2};
  auto collider = mesh->AddComponent<engine::ui::MeshCollider>();
  // The triangle surrounds the origin in x and y, so a ray along z passes through it at the
  // object's z of 2.
  collider->vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  collider->triangles = {0, 1, 2};
  engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
  auto hit = engine::ui::Physics::Raycast(ray, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, collider);
  // This ray starts at the origin and not on the camera's near plane, so the distance is the full
  // 2.
  EXPECT_NEAR(hit->distance, 2, 1e-5);
  // The same triangle with its winding reversed, which turns its other side to the ray.
  collider->triangles = {0, 2, 1};
  EXPECT_TRUE(engine::ui::Physics::Raycast(ray, 100).has_value());
  mesh->layer = 12;
  // The mask has every bit set except bit 12, so the ray passes the triangle and reaches the
  // nearer box behind it.
  EXPECT_EQ(engine::ui::Physics::Raycast(ray, 100, ~(1u << 12))->collider->gameObject(), near);
}

TEST_F(PointerModulesTest, TheHudModuleTakesOverWhileTheHudIsOpenOutsideVr) {
  // Takes the fixture's event system and its modules out of play, so that only the one built here
  // handles input.
  engine::FindObject("EventSystem")->SetActive(false);
  auto es = engine::Object::Create("HudEventSystem");
  es->AddComponent<engine::ui::EventSystem>();
  es->AddComponent<Varnok::CustomInputModule>();
  es->AddComponent<Varnok::CustomInputModule>();  // a second one removes itself
  auto flat = es->AddComponent<Varnok::HaxInputModule>();
  int clicks = 0;
  AddButton("Button", {150, 150}, &clicks);
  Step();
  EXPECT_EQ(es->GetComponents<Varnok::CustomInputModule>().size(), 1u);
  // With the HUD closed the flat module is current, although the HUD module was added before it.
  EXPECT_EQ(es->GetComponent<engine::ui::EventSystem>()->currentInputModule(), flat);
  EXPECT_FALSE(Varnok::CustomInputModule::isModuleActive());

  StateManager::SetState("HUD");
  Step();
  EXPECT_TRUE(Varnok::CustomInputModule::isModuleActive());
  // Cleared by hand so that the check after the tap means something: a flat module that was still
  // running would fill it in again.
  Varnok::HaxInputModule::CurrentRaycastResult = {};
  Tap({200, 200});
  EXPECT_EQ(clicks, 1) << "the HUD module clicks under the pointer";
  EXPECT_EQ(Varnok::HaxInputModule::CurrentRaycastResult.gameObject, nullptr) << "the flat module is idle";

  // The HUD state is still set here, so the VR flag alone is enough to make the module step down.
  // The flag is the camera controller's and not the input manager's.
  Varnok::CameraController::VRMode = true;
  Step();
  EXPECT_FALSE(Varnok::CustomInputModule::isModuleActive());
  Varnok::CameraController::VRMode = false;
  // Clearing the flag would bring the HUD module back while the state is HUD, so the state changes
  // in the same frame.
  StateManager::SetState("Default");
  Step();
  EXPECT_FALSE(Varnok::CustomInputModule::isModuleActive());
  Varnok::HaxInputModule::_centerPosOverride = {200, 200};
  Step();
  // The flat module is working again and writes the result that stayed empty while the HUD was
  // open.
  EXPECT_NE(Varnok::HaxInputModule::CurrentRaycastResult.gameObject, nullptr);
}

TEST_F(PointerModulesTest, TheVrModulePicksTheGreatestSortingOrderAboveMinus100) {
  auto a = engine::Object::Create("a"), b = engine::Object::Create("b"), c = engine::Object::Create("c");
  std::vector<engine::ui::RaycastResult> results(3);
  results[0].gameObject = a, results[0].sortingOrder = 2, results[0].distance = 1;
  results[1].gameObject = b, results[1].sortingOrder = 5, results[1].distance = 9;
  results[2].gameObject = c, results[2].sortingOrder = 5, results[2].distance = 0;
  // b and c tie at 5, and c is nearer (0 against 9), but distance is not consulted: the earlier
  // entry is kept.
  EXPECT_EQ(Varnok::LumoraPointerInputModule::SortAndFindClosestRaycast(results).gameObject, b) << "first on ties";
  for (auto& r : results) r.sortingOrder = -100;
  // The bound is exclusive. At exactly -100 no entry qualifies, and the outcome is the same empty
  // result as for an empty list.
  EXPECT_EQ(Varnok::LumoraPointerInputModule::SortAndFindClosestRaycast(results).gameObject, nullptr);
  EXPECT_EQ(Varnok::LumoraPointerInputModule::SortAndFindClosestRaycast({}).gameObject, nullptr);
}

TEST_F(PointerModulesTest, InVrModeAHeldTouchPressesOnceAndASlidingFingerReleases) {
  InputManager::CBD_VRMode = true;
  manager->Refresh();
  auto target = Target("Target", {100, 100}, {100, 100}, "UI");
  auto counter = target->AddComponent<Counter>();
  // The laser position chooses the target. The finger at (300, 300) is outside it and only
  // supplies the pressed state.
  vr->LaserPointerInput = {150, 150};
  engine::Input::QueuePointerDown({300, 300});
  Step(4);
  // Four frames with the finger down give a single press, so a held touch is not pressed again
  // every frame.
  EXPECT_EQ(counter->downs, 1);
  EXPECT_EQ(counter->ups, 0);
  EXPECT_EQ(Varnok::LumoraInputModule::CurrentRaycastResult.gameObject, target);
  engine::Input::QueuePointerUp({300, 300});
  Step(2);
  EXPECT_EQ(counter->ups, 1);

  engine::Input::QueuePointerDown({300, 300});
  Step(2);
  EXPECT_EQ(counter->downs, 2);
  // The finger is not lifted. Sliding 20 pixels is enough to end the press, and the target gets
  // its up event.
  engine::Input::QueuePointerMove({320, 300});  // moving counts as not pressed
  Step(2);
  EXPECT_EQ(counter->ups, 2);
}

// A script's click is a finger on the screen: it presses what the acting pointer takes. Flat,
// the centre cursor resting on a button takes any tap; in VR a touch presses what the head's
// pointer is on.
TEST_F(PointerModulesTest, AScriptedClickIsPressedByThePointerThatTakesTheTouch) {
  // Created before any script runs, since the reasons for skipped clicks are read from the log.
  testsupport::LogCapture log;
  int aClicks = 0, bClicks = 0;
  AddButton("A", {150, 150}, &aClicks);
  AddButton("B", {20, 280}, &bClicks);
  // Each call installs a new player in place of the current one, so every script starts from its
  // own beginning.
  auto play = [](const std::string& script) {
    engine::platform::ScriptPlayer::SetCurrent(
        std::make_shared<engine::platform::ScriptPlayer>(engine::platform::ScriptPlayer::Parse(script)));
  };
  // On A, which covers 150 to 250. B covers 20 to 120 across and 280 to 380 down the other axis,
  // so the cursor is clear of it.
  Varnok::HaxInputModule::_centerPosOverride = {200, 200};
  Step();
  play("0 click B\n");
  Step(3);
  EXPECT_TRUE(log.Contains("click B: covered by A; skipped"));
  // A skipped click presses nothing at all; it is not passed on to the button that covers it.
  EXPECT_EQ(aClicks + bClicks, 0);
  Varnok::HaxInputModule::_centerPosOverride = {390, 10};  // on nothing: the finger acts
  Step();
  play("0 click B\n");
  Step(3);
  EXPECT_EQ(bClicks, 1);

  InputManager::CBD_VRMode = true;
  manager->Refresh();
  // Back on A, this time with the head's pointer. The finger position that worked in flat mode no
  // longer decides.
  vr->LaserPointerInput = {200, 200};
  Step();
  play("0 click B\n");
  Step(4);
  EXPECT_TRUE(log.Contains("click B: not under the head's pointer (it points at A); skipped"));
  // The centre of B: 20 + 50 and 280 + 50.
  vr->LaserPointerInput = {70, 330};
  Step();
  play("0 click B\n");
  Step(4);
  // The counts run through the whole test: one click in flat mode and one in VR.
  EXPECT_EQ(bClicks, 2);
  EXPECT_EQ(aClicks, 0);
}

}  // namespace
