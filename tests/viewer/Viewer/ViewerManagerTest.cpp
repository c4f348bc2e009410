// The pano viewer manager: the viewer per pano type, transitions and the order of its
// readiness reports; landing angles through the camera rig and the networking stand-in.
#include "ViewerTestSupport.h"

using namespace viewertest;
using Varnok::Pano::IViewer;
using Varnok::Pano::PanoType;

namespace {

// Takes the manager through whole pano changes and checks which viewer is current, what colour is
// seen and in which order readiness is reported. ViewPano starts a transition that the test must
// step to its end, while ViewPanoInstantly is done when it returns. The permanent subscriber and
// those from AddOneShot write into the same log, so a test can compare their order and number.
// Later tests use the same fixture for the camera's landing angle, depth-map changes and frame
// animations.
class ViewerManagerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // Has to follow the base SetUp, which provides the rig and its manager.
    rig_.manager->E_OnReadyToViewNewPano.Add([this] { log_.push_back("ready"); });
  }
  void AddOneShot(const std::string& name) {
    rig_.manager->E_OneShonOnReadyToViewNewPano.Add([this, name] { log_.push_back(name); });
  }
  std::shared_ptr<Varnok::Pano::Pano> Mono(const std::string& id, Rgb c = {255, 0, 0}) {
    return MakePano(id, PanoType::SphericalMonoStandard, {KeepSolid(c)});
  }
  std::shared_ptr<Varnok::Pano::Pano> Cube(const std::string& id) {
    // A cube strip takes one texture per face; all six share the same one here.
    return MakePano(id, PanoType::CubeStripMonoHorizontal, std::vector<TexRef>(6, KeepSolid({0, 0, 255})));
  }
  // Turns a concrete viewer into the interface pointer that the manager returns, so that the two
  // can be compared.
  std::shared_ptr<IViewer> As(const std::shared_ptr<Varnok::Pano::Viewer>& v) { return v; }
  std::vector<std::string> log_;
};

TEST_F(ViewerManagerTest, PicksTheViewerPerType) {
  struct Case {
    PanoType type;
    std::shared_ptr<IViewer> viewer;
  };
  for (const Case& c : {Case{PanoType::SphericalMonoStandard, As(rig_.spherical)},
                        Case{PanoType::SphericalStereoStandard, As(rig_.spherical)},
                        Case{PanoType::VidSphericalMono, As(rig_.spherical)},
                        Case{PanoType::VidSphericalStereo, As(rig_.spherical)},
                        Case{PanoType::CubeStripMonoHorizontal, As(rig_.vstrip)},
                        Case{PanoType::CubeStripStereoHorizontal, As(rig_.vstrip)},
                        Case{PanoType::SphericalMonoDepthmap, As(rig_.depthmap)},
                        Case{PanoType::SphericalStereoDepthmap, As(rig_.depthmap)}})
    EXPECT_EQ(rig_.manager->ViewerFor(c.type), c.viewer) << static_cast<int>(c.type);
  // The manager has already answered for these types, so the setting must be read on each call and
  // not kept from the first one.
  Varnok::SettingsManager::CurrentDevSettings()->SetDisableDepthmaps(true);
  EXPECT_EQ(rig_.manager->ViewerFor(PanoType::SphericalMonoDepthmap), As(rig_.spherical));
  EXPECT_EQ(rig_.manager->ViewerFor(PanoType::SphericalStereoDepthmap), As(rig_.spherical));
}

TEST_F(ViewerManagerTest, DisabledDepthmapsShowDepthPanosInTheSphericalViewer) {
  Varnok::SettingsManager::CurrentDevSettings()->SetDisableDepthmaps(true);
  auto depthPano = MakePano("d", PanoType::SphericalMonoDepthmap, {KeepSolid({0, 255, 0})}, {KeepSolid({0, 0, 0})});
  rig_.manager->ViewPanoInstantly(depthPano, true);
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.spherical));
  EXPECT_TRUE(Near(Seen(0, 0), {0, 255, 0}));
  // This pano comes without a depth picture, and goes through a fade instead of an instant change.
  rig_.manager->ViewPano(MakePano("d2", PanoType::SphericalStereoDepthmap, {KeepSolid({0, 0, 255})}));
  Step(30);
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.spherical));
  EXPECT_TRUE(Near(Seen(0, 0), {0, 0, 255}));
}

TEST_F(ViewerManagerTest, CrossFadeInOneViewerReportsReadyOnceAfterTheSwap) {
  rig_.manager->ViewPano(Mono("a"));
  // A step is 0.02 s, so 30 of them make 0.6 s and pass the 0.5 s fade.
  Step(30);
  log_.clear();
  AddOneShot("unload previous");
  rig_.manager->ViewPano(Mono("b", {0, 255, 0}));
  EXPECT_FALSE(rig_.manager->IsReadyToViewNewPano());
  rig_.manager->ViewPano(Mono("dropped", {9, 9, 9}));  // ignored during the transition
  // 0.2 s into the fade: the manager is still busy and no subscriber has been told.
  Step(10);
  EXPECT_FALSE(rig_.manager->IsReadyToViewNewPano());
  EXPECT_TRUE(log_.empty());
  Step(20);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  // One-shot subscribers come before the permanent ones, so the previous pano's clean-up has run
  // by the time anyone hears "ready" and asks for another pano.
  EXPECT_EQ(log_, (std::vector<std::string>{"unload previous", "ready"}));
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.spherical));
  EXPECT_TRUE(Near(Seen(0, 0), {0, 255, 0}));
  // One-shot subscribers ran once.
  rig_.manager->ViewPanoInstantly(Mono("c"), true);
  // "ready" comes a third time but "unload previous" does not: the one-shot list was emptied by
  // the first report.
  EXPECT_EQ(log_, (std::vector<std::string>{"unload previous", "ready", "ready"}));
}

TEST_F(ViewerManagerTest, AFadeEndingOnTheSharedHostCallsBackOnlyIntoALiveViewer) {
  // The round that destroys the viewer must be last, as both rounds share one rig.
  for (bool destroyFirst : {false, true}) {
    SCOPED_TRACE(destroyFirst);
    rig_.manager->ViewPanoInstantly(Mono(destroyFirst ? "b" : "a"), true);
    Step(2);
    // Puts the viewer at full alpha at once. From alpha 0 the fade-out would have nothing to do
    // and would finish inside its call, which the ASSERT below rules out.
    rig_.spherical->FadeIn(0);
    int finished = 0;
    rig_.spherical->E_OneShotOnFinishedFadeOut().Add([&] { ++finished; });
    rig_.spherical->FadeOut(0.2f);
    ASSERT_EQ(finished, 0);
    // The sub-viewer's fade runs on the shared routine host, which outlives the viewer.
    if (destroyFirst) engine::Destroy(rig_.spherical);
    Step(30);
    // The live viewer hears of the end once. For the destroyed one the fade's end must be dropped,
    // not delivered into an object that is gone.
    EXPECT_EQ(finished, destroyFirst ? 0 : 1);
  }
}

TEST_F(ViewerManagerTest, FadeBetweenViewersHidesTheOldViewerAfterwards) {
  rig_.manager->ViewPanoInstantly(Mono("a"), true);
  log_.clear();
  rig_.manager->ViewPano(Cube("cube"));
  auto sphericalSub = std::dynamic_pointer_cast<Varnok::Pano::SubViewer>(rig_.spherical->primarySubViewer);
  auto cubeSub = std::dynamic_pointer_cast<Varnok::Pano::SubViewer>(rig_.vstrip->primarySubViewer);
  // The old viewer has to stay active while it fades; it is hidden when the transition is over.
  EXPECT_TRUE(sphericalSub->LeftViewRenderer->gameObject()->activeSelf());
  Step(30);
  EXPECT_EQ(log_, (std::vector<std::string>{"ready"}));
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.vstrip));
  EXPECT_FALSE(sphericalSub->LeftViewRenderer->gameObject()->activeSelf());
  EXPECT_TRUE(cubeSub->LeftViewRenderer->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(sphericalSub->m_materials[0]->GetFloat("_AlphaOverride"), 0.0f);

  // Back to a spherical pano: the spherical viewer (smaller depth) fades in over the cube.
  rig_.manager->ViewPano(Mono("b", {0, 255, 0}));
  Step(30);
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.spherical));
  // The fade-out left this alpha at 0, so the viewer has to be brought back to 1 and not merely
  // activated.
  EXPECT_FLOAT_EQ(sphericalSub->m_materials[0]->GetFloat("_AlphaOverride"), 1.0f);
  EXPECT_FALSE(cubeSub->LeftViewRenderer->gameObject()->activeSelf());
  EXPECT_TRUE(Near(Seen(0, 0), {0, 255, 0}));
}

TEST_F(ViewerManagerTest, InstantViewWithoutEventsKeepsTheOneShotSubscribers) {
  AddOneShot("unload");
  // With false the pano is shown and the manager is ready, but nobody is told. The one-shot entry
  // waits for the next change that does report.
  rig_.manager->ViewPanoInstantly(Mono("a"), false);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  EXPECT_TRUE(log_.empty());
  rig_.manager->ViewPanoInstantly(Cube("cube"), true);
  EXPECT_EQ(log_, (std::vector<std::string>{"unload", "ready"}));
  EXPECT_EQ(rig_.manager->CurrentViewer(), As(rig_.vstrip));
}

TEST_F(ViewerManagerTest, LoadFailureDropsTheOneShotSubscribersAndReportsReadyOnce) {
  rig_.manager->ViewPano(Mono("a"));
  AddOneShot("unload");
  // Arrives while the swap to "a" is running. The manager is ready at once and the waiting
  // "unload" entry is thrown away, so it does not run when that swap completes either.
  rig_.manager->OnLoadingPanoIntoMemoryFailure();
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  EXPECT_EQ(log_, (std::vector<std::string>{"ready"}));
  Step(30);  // the running swap still completes and reports
  EXPECT_EQ(log_, (std::vector<std::string>{"ready", "ready"}));
}

TEST_F(ViewerManagerTest, PirateModeDuringATransitionCanOnlySwitchOff) {
  auto stereo = MakePano("s", PanoType::SphericalStereoStandard, {KeepSolid({255, 0, 0})});
  rig_.manager->ViewPanoInstantly(stereo, true);
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::SphericalSubViewer>(rig_.spherical->primarySubViewer);
  rig_.manager->ViewPano(Cube("cube"));  // fades the spherical viewer out; nothing prepared in it
  // No step has run since ViewPano, so the state change falls into the transition. The sub-viewer
  // notes the switch, while the left eye's secondary texture keeps its offset of (0, 0.5).
  Varnok::StateManager::SetState("HUD");
  EXPECT_TRUE(sub->_switchingPirateMode);
  EXPECT_EQ(sub->LeftViewMaterials[0]->GetTextureOffset("_SecondaryTex"), glm::vec2(0, 0.5f));
}

TEST_F(ViewerManagerTest, LandingAnglesTurnTheCameraAndTellTheNetworkingService) {
  std::vector<float> turns;
  auto camera = AddCameraRig();
  auto view = [&](std::shared_ptr<Varnok::Pano::Pano> pano) {
    rig_.manager->ViewPanoInstantly(pano, true);
    // Rounded because a yaw computed back from a quaternion is not exact.
    turns.push_back(std::round(engine::EulerAngles(camera.root->localRotation).y));
  };
  auto pano = Mono("a");
  pano->SetLandingAngle(30.0);
  view(pano);
  // A reference, not a copy: the last check of this test reads the value of a later pano through
  // it.
  const auto& props = Networking::NetworkService::LocalPlayer().CustomProperties();
  ASSERT_EQ(props.count("AvatarViewCorrection"), 1u);
  EXPECT_FLOAT_EQ(std::get<float>(props.at("AvatarViewCorrection")), 30.0f);

  // A follower in a room with a landing angle takes the room's.
  auto room = std::make_shared<Networking::Room>();
  // The pano's own angle is 10, so a turn to 75 can come only from the room.
  room->CustomProperties["LandingAngle"] = 75.0f;
  Networking::NetworkService::SetRoom(room, false);
  auto next = Mono("b");
  next->SetLandingAngle(10.0);
  view(next);
  // ... unless the room lets everyone roam freely.
  room->CustomProperties["followMode"] = static_cast<int>(FollowMode::FreeRoam);
  view(next);
  // The landing content never turns the view.
  auto start = Mono("StartScreen");
  start->SetLandingAngle(90.0);
  view(start);
  // No angle: nothing turns.
  view(Mono("c"));
  // The last two entries are 10 because the view stayed where it was; a reset would show as 0 and
  // the start screen's angle as 90.
  EXPECT_EQ(turns, (std::vector<float>{30.0f, 75.0f, 10.0f, 10.0f, 10.0f}));
  EXPECT_FLOAT_EQ(std::get<float>(props.at("AvatarViewCorrection")), 10.0f);
}

}  // namespace

namespace {

TEST_F(ViewerManagerTest, DepthmapChangesTakeTheSpotTimeOnceAndTheLandingAngleOnlyAfterAGalleryChange) {
  using Varnok::Pano::DepthmapViewer2D;
  auto camera = AddCameraRig();
  auto yaw = [&] { return std::round(engine::EulerAngles(camera.root->localRotation).y); };
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::DepthmapSubviewer2D>(rig_.depthmap->primarySubViewer);
  auto depthPano = [this](const std::string& id) {
    auto pano = MakePano(id, PanoType::SphericalMonoDepthmap, {KeepSolid({9, 9, 9})}, {KeepSolid({0, 0, 0})});
    pano->SetLandingAngle(40.0);
    return pano;
  };
  // The first depth-map pano uses this flag up, so "a" turns the view to 40 and the later ones do
  // not.
  Varnok::Pano::ViewerSceneLink::GalleryChange = true;
  rig_.manager->ViewPanoInstantly(depthPano("a"), true);
  EXPECT_FALSE(Varnok::Pano::ViewerSceneLink::GalleryChange);
  EXPECT_TRUE(sub->CurrentPanoRendererIsPrimary);
  EXPECT_EQ(yaw(), 40);
  // Back to no rotation, so that a turn by any later pano would show in the final yaw check.
  camera.root->localRotation = glm::quat(1, 0, 0, 0);

  // Good for one change: starting it puts the value back to -1, and the change to "c" takes the
  // usual 0.5 s again.
  DepthmapViewer2D::FadeTimeOverride = 2.0f;
  rig_.manager->ViewPano(depthPano("b"));
  EXPECT_FLOAT_EQ(DepthmapViewer2D::FadeTimeOverride, -1.0f);
  Step(75);  // 1.5 s
  EXPECT_FALSE(rig_.manager->IsReadyToViewNewPano());
  // 105 steps make 2.1 s, just past the 2 s asked for; after 75 the fade was still running.
  Step(30);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  // The two renderer pairs take turns: "a" entered the primary one, "b" the secondary one, and "c"
  // goes back to the primary.
  EXPECT_FALSE(sub->CurrentPanoRendererIsPrimary);

  rig_.manager->ViewPano(depthPano("c"));  // ViewerFadeTime 0.5 s again
  Step(30);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  EXPECT_TRUE(sub->CurrentPanoRendererIsPrimary);

  // Hidden (another viewer took over) and shown again: the next pano enters the primary pair.
  rig_.manager->ViewPanoInstantly(Mono("photo"), true);
  // Hiding clears the flag although "c" was in the primary pair. As the next pano enters the pair
  // that is not current, "d" lands in the primary one.
  EXPECT_FALSE(sub->CurrentPanoRendererIsPrimary);
  rig_.manager->ViewPanoInstantly(depthPano("d"), true);
  EXPECT_TRUE(sub->CurrentPanoRendererIsPrimary);
  EXPECT_EQ(sub->LeftViewRenderer->gameObject()->activeSelf(), true);
  EXPECT_EQ(sub->SecondaryLeftViewRenderer->gameObject()->activeSelf(), false);
  // Only the first depth-map pano after the gallery change turned the view.
  EXPECT_EQ(yaw(), 0);
}

TEST_F(ViewerManagerTest, AnimationSpotIsLoadedIntoBothOverlaysAndAutoplaysAfterTheSwap) {
  TestOverlayLink::SelectedStillPanoSize = [] { return std::optional<glm::ivec2>({360, 180}); };
  auto pano = Mono("animated");
  auto spot = std::make_shared<Varnok::Pano::AnimationSpot>();
  spot->Autoplay = true;
  std::vector<TexRef> leftFrames, rightFrames;
  for (int i = 0; i < 2; ++i) {
    Varnok::Pano::AnimationFrame frame;
    frame.LeftEyeTexture = std::make_shared<Varnok::Pano::Picture>();
    frame.RightEyeTexture = std::make_shared<Varnok::Pano::Picture>();
    // Each eye and frame gets its own texture, so the pointer checks below can tell a left picture
    // from a right one.
    leftFrames.push_back(Keep(MakeTexture(10, 10, [i](int, int) { return Rgb{200, i * 100, 0}; })));
    rightFrames.push_back(Keep(MakeTexture(10, 10, [i](int, int) { return Rgb{0, i * 100, 200}; })));
    frame.LeftEyeTexture->SetTexture(leftFrames.back());
    frame.RightEyeTexture->SetTexture(rightFrames.back());
    spot->Frames.push_back(frame);
  }
  pano->AnimationSpots.push_back(spot);
  pano->AnimationVideoSpots.clear();
  rig_.manager->ViewPano(pano);
  auto sub = rig_.spherical->primarySubViewer;
  // The frames are loaded while the fade has yet to run; just the showing waits for the swap.
  EXPECT_TRUE(sub->LeftOverlay()->AnimationLoaded);
  EXPECT_TRUE(sub->LeftOverlay()->FrameAnimation);
  EXPECT_FALSE(sub->LeftOverlay()->gameObject()->activeSelf());  // starts after the swap
  Step(30);
  EXPECT_TRUE(sub->LeftOverlay()->gameObject()->activeSelf());
  // 10 * 360 / 360 = 10 degrees wide but 10 * 360 / 180 = 20 high, as the pano's height is taken
  // to hold two eyes. With one cell per degree that gives 11 * 21 vertices.
  EXPECT_EQ(sub->LeftOverlay()->PatchMesh()->vertices().size(), 11u * 21u);  // 10 x 20 degrees
  auto leftShown = sub->LeftOverlay()->Material->mainTexture();
  auto rightShown = sub->RightOverlay()->Material->mainTexture();
  // Either frame will do, since the test does not fix how far the animation has got after the
  // swap; what counts is that each eye shows its own set.
  EXPECT_TRUE(leftShown == leftFrames[0] || leftShown == leftFrames[1]);
  EXPECT_TRUE(rightShown == rightFrames[0] || rightShown == rightFrames[1]);

  // The next pano without spots hides both overlays.
  rig_.manager->ViewPanoInstantly(Mono("plain"), true);
  EXPECT_FALSE(sub->LeftOverlay()->gameObject()->activeSelf());
  EXPECT_FALSE(sub->LeftOverlay()->AnimationLoaded);
}

}  // namespace
