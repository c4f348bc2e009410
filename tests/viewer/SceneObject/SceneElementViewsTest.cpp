// Scene-element pools and views, and the warps on them: pooling, the scale rule, icon
// choice, labels and their truncation, use, constellation updates, a warp that fails, and
// the presenter's hover events.
#include "OverlayFixture.h"

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "input/InputManagement/HaxRaycaster.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/TransparentSpotManager.h"
#include "viewer/SceneObject/TransparentSpotView.h"

using namespace overlaytest;

namespace {

using Pool = Varnok::Pano::SceneElementPool<Warp, WarpViewObject>;

class SceneElementViewsTest : public OverlayTest {};

// The three views made up front are handed out last made first (2, 1, 0); further ones are made on
// request and numbered on from there (3, 4). The counter does not go back when a view is returned.
TEST_F(SceneElementViewsTest, APoolMakesViewsOnDemandAndDestroysThoseGivenBack) {
  Pool pool(3, WarpManager::templatePath);
  EXPECT_EQ(pool.poolCount(), 3);
  auto views = pool.GetElements(5);
  ASSERT_EQ(views.size(), 5u);
  std::vector<std::string> names;
  for (auto& v : views) names.push_back(v->tForm->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Varnok.Pano.WarpViewObject_2", "Varnok.Pano.WarpViewObject_1",
                                             "Varnok.Pano.WarpViewObject_0", "Varnok.Pano.WarpViewObject_3",
                                             "Varnok.Pano.WarpViewObject_4"}));
  for (auto& v : views) EXPECT_TRUE(v->tForm->activeSelf());
  auto root = views[0]->tForm;
  pool.PoolElement(views[0]);
  // A frame is run before the check, which leaves room for a destruction that waits until the
  // frame's end.
  Step();
  EXPECT_FALSE(engine::IsAlive(root));
  auto next = pool.GetElement();
  EXPECT_EQ(next->tForm->name(), "Varnok.Pano.WarpViewObject_5");  // a new one, never the given-back one
  // Only the warp view lives in the product's "Varnok.Pano"; the spot views have no namespace.
  Varnok::Pano::SceneElementPool<::TransparentSpot, Varnok::Pano::TransparentSpotView> spots(1, Varnok::Pano::TransparentSpotManager::templatePath);
  EXPECT_EQ(spots.GetElement()->tForm->name(), "TransparentSpotView_0");
}

// The canvas is found again by each new pool, and building a pool sets which of its two raycasters
// is enabled. The mode flag must therefore be set before the pool is made.
TEST_F(SceneElementViewsTest, PoolsShareOneCanvasWithTheRaycasterOfTheMode) {
  Pool flat(1, WarpManager::templatePath);
  Varnok::InputManagement::InputManager::CBD_VRMode = true;
  Pool vr(1, WarpManager::templatePath);
  EXPECT_EQ(flat.sceneElementCanvasTransform, vr.sceneElementCanvasTransform);
  auto canvas = vr.sceneElementCanvasTransform;
  EXPECT_EQ(canvas->name(), "SceneElementsCanvas");
  EXPECT_TRUE(canvas->GetComponent<engine::ui::Canvas>()->IsWorldSpace());
  EXPECT_EQ(canvas->GetComponent<engine::ui::Canvas>()->sortingOrder, -1);
  EXPECT_TRUE(canvas->GetComponent<Varnok::PointerGraphicRaycaster>()->enabled());
  EXPECT_FALSE(canvas->GetComponent<Varnok::HaxRaycaster>()->enabled());
  Varnok::InputManagement::InputManager::CBD_VRMode = false;
  // The pool is made for its effect on the shared canvas: with the flag now false, its
  // construction swaps the raycasters back.
  Pool again(1, WarpManager::templatePath);
  EXPECT_FALSE(canvas->GetComponent<Varnok::PointerGraphicRaycaster>()->enabled());
  EXPECT_TRUE(canvas->GetComponent<Varnok::HaxRaycaster>()->enabled());
}

// The icon's scale is its initial scale times 1.056 times the warp's size. The pointer area hangs
// below the icon and takes the inverse scale, so the product stays the same for every size.
TEST_F(SceneElementViewsTest, AWarpOfSizeTwoDoublesTheIconButKeepsItsPointerArea) {
  Pool pool(1, WarpManager::templatePath);
  auto view = pool.GetElement();
  const glm::vec3 initial = view->initialScale;
  auto warp = MakeWarp("w", "Door", "p", 90, 0);
  view->Configure(warp, nullptr);
  EXPECT_NEAR(view->tForm->localScale.x, initial.x * 1.056f, 1e-6);
  // At size 1 the inverse is 1 / 1.056, about 0.947.
  EXPECT_NEAR(view->cursorCatcherTransform->localScale.x, 1 / 1.056f, 1e-4);
  // The length of the matrix's first column is the world scale along x, with the scales of all
  // parents multiplied in.
  auto world = [&] { return glm::length(glm::vec3(view->cursorCatcherTransform->LocalToWorld()[0])); };
  const float catcherSize = world();
  warp->Size = 2;
  // A changed size reaches the view only when its transform is set again; here that is done by
  // hand.
  view->SetTransform();
  // 2 x 1.056 = 2.112. For the next check to hold, the pointer area's own scale has to halve at
  // the same time.
  EXPECT_NEAR(view->tForm->localScale.x, initial.x * 2.112f, 1e-6);
  EXPECT_NEAR(world(), catcherSize, 1e-6);
  // On the sphere at longitude 90 (+x), facing the centre.
  EXPECT_NEAR(view->tForm->localPosition.x, 2.3f, 1e-5);
  // The warp sits 2.3 units out on +x, so facing the centre means looking along -x.
  EXPECT_NEAR(view->tForm->forward().x, -1, 1e-5);
}

// The lobby type is decided first, then the style: one equal to the id of the gallery's second
// warp style keeps the plain icon and takes the second branding sprite, another non-empty style
// takes its own icon, and an empty one the plain icon.
TEST_F(SceneElementViewsTest, IconsFollowTheDestinationStyleAndBranding) {
  Pool pool(6, WarpManager::templatePath);
  auto settings = std::make_shared<RemoteCustomSettings>();
  settings->Warp2 = ContentInfo{};
  settings->Warp2->Id = "style-2";
  // Each row gives a warp's type and style and the branding at hand, then the icon asset and the
  // override expected for them.
  struct Case {
    const char* what;
    ::WarpDestinationType type;
    const char* style;
    bool brandingWarp, brandingWarp2;
    const char* sprite;    // asset shown
    int override;          // 0 none, 1 branding warp, 2 branding warp 2
  } cases[] = {
      {"lobby, no branding", ::WarpDestinationType::Lobby, "", false, false, "Icons/exit_warp", 0},
      {"lobby, branding icon", ::WarpDestinationType::Lobby, "", true, false, "Icons/exit_warp", 1},
      {"second style with branding", ::WarpDestinationType::Pano, "style-2", true, true, "Icons/warp", 2},
      {"other style", ::WarpDestinationType::Pano, "style-9", false, false, "Icons/zmiana", 0},
      {"plain", ::WarpDestinationType::Pano, "", false, false, "Icons/warp", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto tex = std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGBA32, false);
    // Made anew for each row as separate sprite objects, so the pointer comparison below can tell
    // the first branding sprite from the second.
    Varnok::CustomContentManager::Warp = c.brandingWarp ? engine::ui::Sprite::FromTexture(tex) : nullptr;
    Varnok::CustomContentManager::Warp2 = c.brandingWarp2 ? engine::ui::Sprite::FromTexture(tex) : nullptr;
    // Set before Configure, which is where the icon is chosen.
    Varnok::CustomContentManager::GallerySettingsInfo = settings;
    auto view = pool.GetElement();
    auto warp = MakeWarp("w", "Door", "p", 0, 0);
    warp->WarpDestinationType = c.type;
    warp->Style = c.style;
    view->Configure(warp, nullptr);
    EXPECT_EQ(view->WarpImage->sprite, c.sprite);
    // The branding sprite lies over the named asset without replacing its name: the lobby row with
    // branding still reports the exit icon in sprite while activeSprite holds the override. Null
    // means the asset itself is shown.
    auto shown = view->WarpImage->activeSprite();
    EXPECT_EQ(shown, c.override == 1   ? Varnok::CustomContentManager::Warp
                     : c.override == 2 ? Varnok::CustomContentManager::Warp2
                                       : nullptr);
  }
}

// A warp is active when its destination was found, or when its type needs none. The four warps
// cover a missing destination, a present one, a floor plan and an undefined type.
TEST_F(SceneElementViewsTest, InactiveWarpsSayWhatTheyNeedAndCannotBeUsed) {
  auto target = MakePano("pano-1", {});
  auto toMissing = MakeWarp("a", "Hall", "pano-9", 0, 0);
  auto toTarget = MakeWarp("b", "Garden", "pano-1", 30, 0);
  auto floorplan = MakeWarp("c", "Plan", "", 60, 0);
  floorplan->WarpDestinationType = ::WarpDestinationType::Floorplan;
  auto undefined = MakeWarp("d", "Nowhere", "pano-1", 90, 0);
  undefined->WarpDestinationType = ::WarpDestinationType::Undefined;
  auto source = MakePano("pano-0", {toMissing, toTarget, floorplan, undefined});
  // No pano called pano-9 is in this list, so the first warp stays without a destination.
  Link({source, target});

  WarpManager manager;
  std::vector<std::string> used;
  manager.E_OnWarpClicked += [&](const std::shared_ptr<Warp>& w) { used.push_back(w->Id); };
  std::vector<int> anyUsed;
  // This event is static and fires for the warps of any manager, while E_OnWarpClicked belongs to
  // one manager.
  WarpViewObject::E_OnAnyWarpUsed += [&](Varnok::Pano::WarpUseType t) { anyUsed.push_back(static_cast<int>(t)); };
  manager.SetupWarpsByConstellation(source->Constellation);
  manager.EnableActiveWarps();
  auto& views = manager.activeWarps();
  ASSERT_EQ(views.size(), 4u);
  // The missing destination's id takes the place of the warp's name, Hall.
  EXPECT_EQ(views[0]->labelText(), "Requires pano-9");
  EXPECT_FALSE(views[0]->IsWarpActive());
  EXPECT_FALSE(views[0]->canvasGroup->interactable);
  EXPECT_EQ(views[1]->labelText(), "Garden");
  EXPECT_TRUE(views[1]->canvasGroup->interactable);
  EXPECT_EQ(views[2]->labelText(), "Plan");
  EXPECT_TRUE(views[2]->IsWarpActive()) << "a floor-plan warp needs no destination";
  EXPECT_TRUE(views[3]->IsWarpActive()) << "undefined, but its destination is there";

  // The first call is on the inactive warp and raises neither event; both lists below hold just
  // the two uses that follow.
  views[0]->UseWarp(Varnok::Pano::WarpUseType::Gaze);
  views[1]->UseWarp(Varnok::Pano::WarpUseType::Click);
  views[2]->UseWarp(Varnok::Pano::WarpUseType::Gaze);
  EXPECT_EQ(used, (std::vector<std::string>{"b", "c"}));
  // The values are the enum's numbers: 0 for the click on b, 1 for the gaze on c.
  EXPECT_EQ(anyUsed, (std::vector<int>{0, 1}));
  // A use by gaze empties the progress ring again, ready for the next time.
  EXPECT_EQ(views[2]->imageFillProgressor->fillAmount(), 0);

  // The destination goes: its warps turn off (the label stays as configured).
  source->Constellation->UpdateOnPanoRemoved(target);
  // The views are not configured again: removing the pano from the constellation reaches the
  // existing ones. Both warps to pano-1 turn off, the undefined type included, since it was active
  // only through its destination.
  EXPECT_FALSE(views[1]->canvasGroup->interactable);
  EXPECT_FALSE(views[3]->IsWarpActive());
  EXPECT_EQ(views[1]->labelText(), "Garden");
}

// A name that is too wide is cut by two characters at a time, the three dots counted in. When even
// the shortest form does not fit, Configure throws.
TEST_F(SceneElementViewsTest, ANameThatNeverFitsShrinksByTwoUntilTheLabelFails) {
  if (!engine::ui::Font::Default()) GTEST_SKIP() << "no default font";
  Pool pool(1, WarpManager::templatePath);
  auto view = pool.GetElement();
  // A label one pixel wide fits nothing.
  auto rect = engine::ui::RectTransform::Of(view->nameLabel->gameObject());
  // Changed before Configure, because that is when the text is measured against the label's width.
  rect->SetRect({0, 0}, {1, 10});
  auto warp = MakeWarp("w", "Observatory!", "p", 0, 0);  // 12 characters
  warp->WarpDestinationType = ::WarpDestinationType::Lobby;  // active: the name is shown
  try {
    view->Configure(warp, nullptr);
    // Reached only if Configure returns, which would mean the label accepted a text wider than
    // itself.
    FAIL() << "the label cannot fit";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid Varnok.Pano.WarpViewObject label length");
  }
  // The lengths include the dots: 10 is "Observa...", 8 is "Obser...", 6 is "Obs..." and 4 is
  // "O...". The last text tried stays in the label after the exception.
  EXPECT_EQ(view->labelText(), "O...");  // 12 -> 10 -> 8 -> 6 -> 4, then the error

  // A label wide enough for the first cut shows 7 characters and "...".
  Pool wide(1, WarpManager::templatePath);
  auto other = wide.GetElement();
  // The first view's label serves as a ruler: it is given the expected text and measured, and one
  // pixel is added so that the text just fits.
  view->nameLabel->text = "Observa...";
  const float width = engine::ui::PreferredSize(*view->nameLabel).x + 1;
  engine::ui::RectTransform::Of(other->nameLabel->gameObject())->SetRect({0, 0}, {width, 10});
  other->Configure(warp, nullptr);
  // The full name has 12 characters and is wider than this label; the cut to 10 is the first that
  // fits, so the loop ends there.
  EXPECT_EQ(other->labelText(), "Observa...");
  auto bg = engine::ui::RectTransform::Of(other->labelBackground->gameObject())->LocalRect();
  // The background is half the text's width plus 6, held between 0 and the label's width plus 6. A
  // text 100 wide, for example, gets 50 + 6 = 56.
  EXPECT_NEAR(bg.width, std::clamp((width - 1) * 0.5f + 6, 0.0f, width + 6), 0.01);
}

// An exception while one warp is configured must not end the loop over the constellation. The
// manager logs it, drops that view and goes on with the next warp.
TEST_F(SceneElementViewsTest, AWarpThatCannotBeShownIsLoggedAndTheOthersStillAppear) {
  if (!engine::ui::Font::Default()) GTEST_SKIP() << "no default font";
  std::vector<std::string> logs;
  const int listener = engine::Log::AddListener([&](engine::LogLevel, const std::string& m) { logs.push_back(m); });
  auto dest = MakePano("dest", {});
  auto source = MakePano("src", {MakeWarp("a", "Kitchen", "dest", 0, 0), MakeWarp("b", "Conservatory", "dest", 40, 0),
                                 MakeWarp("c", "Porch", "dest", 80, 0)});
  Link({source, dest});
  WarpManager manager;
  // The second view handed out gets a label too narrow for any name.
  auto& ready = manager.pool().readyViews();
  // The manager's pool has three views ready, as many as there are warps, so no further view has
  // to be made.
  ASSERT_EQ(ready.size(), 3u);
  // Done before the setup call takes the views from the pool. The middle view of three is handed
  // out second from either end, so it goes to warp b.
  engine::ui::RectTransform::Of(ready[1]->nameLabel->gameObject())->SetRect({0, 0}, {1, 10});
  manager.SetupWarpsByConstellation(source->Constellation);
  manager.EnableActiveWarps();
  Step();
  engine::Log::RemoveListener(listener);
  // The failed warp leaves no gap: a and c close up to indices 0 and 1 and keep their order.
  ASSERT_EQ(manager.activeWarps().size(), 2u);
  EXPECT_EQ(manager.activeWarps()[0]->Warp()->Id, "a");
  EXPECT_EQ(manager.activeWarps()[1]->Warp()->Id, "c");
  bool logged = false;
  // Both pieces must stand in the same message, so the log names the warp together with the
  // reason.
  for (auto& l : logs) logged = logged || (l.find("warp b") != std::string::npos && l.find("label length") != std::string::npos);
  EXPECT_TRUE(logged);
  // Nothing is left shown but unplaced: every active view on the canvas is a configured one.
  int shown = 0;
  // Children may include objects that are already destroyed, so alive() is asked before
  // activeSelf(). A count of 3 would mean that the failed view is still on show.
  for (auto& child : manager.pool().sceneElementCanvasTransform->children())
    if (child->alive() && child->activeSelf()) ++shown;
  EXPECT_EQ(shown, 2);

  // Removing the warps plays their removal; they are gone a frame later.
  auto first = manager.activeWarps()[0]->tForm;
  // A null constellation is accepted and means no warps.
  manager.SetupWarpsByConstellation(nullptr);
  // The list is emptied at once, though the views live on until their removal has played; hence
  // the object kept above for the check after two frames.
  EXPECT_TRUE(manager.activeWarps().empty());
  Step(2);
  EXPECT_FALSE(engine::IsAlive(first));
}

// Entering and leaving a warp raises network events only for a player in presenter mode. The same
// hover is done twice, before and after that property is set, to show both sides.
TEST_F(SceneElementViewsTest, APresenterHoveringAWarpRaisesSessionEventsFiveAndSix) {
  auto es = engine::Object::Create("EventSystem");
  es->AddComponent<engine::ui::EventSystem>();
  es->AddComponent<Varnok::HaxInputModule>();
  engine::platform::Frame::Install();
  auto cameraObject = engine::Object::Create("Camera");
  // The tag marks it as the main camera; without the camera there is no view through which a
  // screen point could reach the warp.
  cameraObject->tag = "MainCamera";
  cameraObject->AddComponent<engine::render::Camera>();

  auto dest = MakePano("dest", {});
  auto source = MakePano("src", {MakeWarp("warp-1", "Library", "dest", 0, 0)});
  Link({source, dest});
  WarpManager manager;
  manager.SetupWarpsByConstellation(source->Constellation);
  manager.EnableActiveWarps();

  auto room = std::make_shared<Networking::Room>();
  Networking::NetworkService::SetRoom(room, false);
  // Two frames with the pointer first on the warp and then in a corner, which give one enter and
  // one exit.
  auto hoverOverWarp = [&] {
    Varnok::HaxInputModule::_centerPosOverride = {200, 200};  // the warp straight ahead
    Step();
    Varnok::HaxInputModule::_centerPosOverride = {10, 10};
    Step();
  };
  hoverOverWarp();
  // There is already a room at this point, so being in one is not enough to raise events.
  EXPECT_TRUE(Networking::NetworkService::RaisedEvents().empty()) << "not presenting";

  Networking::NetworkService::LocalPlayer().SetCustomProperty("presenterMode", true);
  hoverOverWarp();
  const auto& events = Networking::NetworkService::RaisedEvents();
  // One event per change: 5 on entering, 6 on leaving. Both carry the same content, the spot type
  // and the warp's id.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].eventCode, 5);
  EXPECT_EQ(events[1].eventCode, 6);
  for (auto& e : events) {
    EXPECT_EQ(std::get<int>(e.content.at("SpotType")), 6);
    EXPECT_EQ(std::get<std::string>(e.content.at("Id")), "warp-1");
  }
  // The label faded in while hovered and out after.
  Step(20);
  EXPECT_NEAR(manager.activeWarps()[0]->nameLabel->alpha(), 0, 1e-6);

  // Resting on it fills the gaze progress, which uses the warp.
  std::vector<int> uses;
  WarpViewObject::E_OnAnyWarpUsed += [&](Varnok::Pano::WarpUseType t) { uses.push_back(static_cast<int>(t)); };
  std::vector<std::string> clicked;
  manager.E_OnWarpClicked += [&](const std::shared_ptr<Warp>& w) { clicked.push_back(w->Id); };
  Varnok::HaxInputModule::_centerPosOverride = {200, 200};
  Step(24);  // 1.2 s: the ring starts after 0.8 s and takes 0.5 s to fill
  EXPECT_TRUE(uses.empty());
  // Ten more frames bring the rest to 1.7 s, past the 0.8 + 0.5 = 1.3 s the ring needs.
  Step(10);
  // A single entry, 1 for gaze, although the pointer still rests on the warp: a filled ring uses
  // it once.
  EXPECT_EQ(uses, (std::vector<int>{1}));
  EXPECT_EQ(clicked, (std::vector<std::string>{"warp-1"}));
  engine::platform::Frame::Uninstall();
}

}  // namespace

namespace {

// Here no laser exists. The test writes the tip's screen position and the hit flag itself, which
// shows what the input module and the canvas raycaster need from it.
TEST_F(SceneElementViewsTest, InVrModeTheLaserTipPointsAtAndUsesAWarp) {
  // Has to precede the WarpManager, whose pool picks the canvas raycaster by this flag.
  Varnok::InputManagement::InputManager::CBD_VRMode = true;
  auto es = engine::Object::Create("EventSystem");
  es->AddComponent<engine::ui::EventSystem>();
  auto vr = es->AddComponent<Varnok::LumoraInputModule>();
  engine::platform::Frame::Install();
  auto cameraObject = engine::Object::Create("Camera");
  cameraObject->tag = "MainCamera";
  cameraObject->AddComponent<engine::render::Camera>();
  auto dest = MakePano("dest", {});
  auto source = MakePano("src", {MakeWarp("warp-1", "Library", "dest", 0, 0)});
  Link({source, dest});
  WarpManager manager;
  manager.SetupWarpsByConstellation(source->Constellation);
  manager.EnableActiveWarps();
  std::vector<std::string> clicked;
  manager.E_OnWarpClicked += [&](const std::shared_ptr<Warp>& w) { clicked.push_back(w->Id); };

  vr->LaserPointerInput = {200, 200};
  Step();
  // The position alone is not enough: it already points at the warp, but the canvas raycaster
  // returns nothing while the laser's hit flag is false.
  EXPECT_EQ(Varnok::LumoraInputModule::CurrentRaycastResult.gameObject, nullptr) << "the laser reports no hit";
  Varnok::PointerGraphicRaycaster::LaserHit.IsOverObject = true;
  Step();
  auto target = Varnok::LumoraInputModule::CurrentRaycastResult.gameObject;
  ASSERT_NE(target, nullptr);
  // The object hit is a part two levels below the view's root, not the root itself.
  EXPECT_EQ(target->parent()->parent(), manager.activeWarps()[0]->tForm);
  // Press and release each get a frame of their own, so the module sees both changes of state and
  // makes one click of them.
  Varnok::LumoraInputModule::SetCustomControllerButtonState(true);
  Step();
  Varnok::LumoraInputModule::SetCustomControllerButtonState(false);
  Step();
  EXPECT_EQ(clicked, (std::vector<std::string>{"warp-1"}));
  engine::platform::Frame::Uninstall();
}

}  // namespace
