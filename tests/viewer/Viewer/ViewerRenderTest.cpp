// Headless renders of the viewers, checked by the colour seen along known directions:
// the sphere's orientation, top-bottom stereo halves per eye in VR, cube-strip faces,
// depth-map panos, the cross-fade between panos and pirate mode.
#include "ViewerTestSupport.h"

using namespace viewertest;
using Varnok::Pano::PanoType;

namespace {

// Cell colours of an 8 x 4 picture: cell (x, y) covers longitudes -180 + 45x .. and
// latitudes 90 - 45y .. from the top.
Rgb Cell(int x, int y) { return {20 + 30 * x, 30 + 60 * y, 200 - 20 * x}; }

// Neighbouring cells differ by 30 in red across and by 60 in green down, far beyond the default
// tolerance of 4, so a picture that is mirrored or shifted by one cell fails its comparison.
class ViewerRenderTest : public ViewerTest {
 protected:
  // Steps one frame of dt and reads what it drew.
  engine::image::Image FrameAfter(double dt) {
    // Spends the whole dt in a single engine step, where Frame adds its own 0.02 s. Timed fades
    // are read through here so that the picture falls on the intended moment.
    engine::Engine::Get().Step(dt);
    return renderer_->ReadFrame();
  }
  void EnterVR() {
    // The VR tests set both flags before they view a pano, so the viewer is already in VR when it
    // receives the textures.
    engine::XRSettings::enabled = true;
    Varnok::Temp::_VRMode = true;
  }
};

TEST_F(ViewerRenderTest, MonoPanoIsSeenUnmirroredFromInside) {
  auto pano = MakePano("mono", PanoType::SphericalMonoStandard, {Keep(MakeTexture(8, 4, Cell))});
  rig_.manager->ViewPanoInstantly(pano, true);
  struct Case {
    float lon, lat;
    int x, y;
  };
  // Each direction is the centre of a cell, as far as possible from the filtered borders.
  // Longitude 22.5 gives (22.5 + 180) / 45 = 4.5, column 4, and latitude 22.5 gives (90 - 22.5) /
  // 45 = 1.5, row 1. A mirrored sphere would show column 3 there, with red 110 instead of 140.
  for (const Case& c : {Case{22.5f, 22.5f, 4, 1}, Case{112.5f, -22.5f, 6, 2}, Case{-67.5f, 22.5f, 2, 1},
                        Case{-157.5f, -22.5f, 0, 2}, Case{157.5f, 67.5f, 7, 0}, Case{67.5f, -67.5f, 5, 3}}) {
    const Rgb seen = Seen(c.lon, c.lat);
    EXPECT_TRUE(Near(seen, Cell(c.x, c.y))) << "lon " << c.lon << " lat " << c.lat << ": " << ToString(seen)
                                            << " expected " << ToString(Cell(c.x, c.y));
  }
  // Outside VR only the left eye's renderer is on.
  EXPECT_TRUE(rig_.spherical->primarySubViewer != nullptr);
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::SphericalSubViewer>(rig_.spherical->primarySubViewer);
  EXPECT_TRUE(sub->LeftViewRenderer->gameObject()->activeSelf());
  EXPECT_FALSE(sub->RightViewRenderer->gameObject()->activeSelf());
}

// 4 x 4 top-bottom picture: rows 0-1 the left eye, rows 2-3 the right eye.
Rgb StereoCell(int x, int y) { return {20 + 60 * x, 20 + 60 * y, 90}; }

TEST_F(ViewerRenderTest, TopBottomStereoShowsEachEyeItsHalfInVR) {
  EnterVR();
  auto pano = MakePano("stereo", PanoType::SphericalStereoStandard, {Keep(MakeTexture(4, 4, StereoCell))});
  rig_.manager->ViewPanoInstantly(pano, true);
  // Columns are 90 degrees wide, so longitude 45 is (45 + 180) / 90 = 2.5, column 2. Each half
  // spans the full latitude range in two rows: latitude 45 is row 0 of either half, which is
  // picture row 0 for the left eye and row 2 for the right.
  auto [upperLeft, upperRight] = SeenPerEye(45, 45);
  EXPECT_TRUE(Near(upperLeft, StereoCell(2, 0))) << ToString(upperLeft);
  EXPECT_TRUE(Near(upperRight, StereoCell(2, 2))) << ToString(upperRight);
  // The opposite corner, column 0 and the second row of each half, shows that neither half is
  // flipped or stretched over both eyes.
  auto [lowerLeft, lowerRight] = SeenPerEye(-135, -45);
  EXPECT_TRUE(Near(lowerLeft, StereoCell(0, 1))) << ToString(lowerLeft);
  EXPECT_TRUE(Near(lowerRight, StereoCell(0, 3))) << ToString(lowerRight);
}

// Runs outside VR, where the left eye's view fills the frame. The test never turns pirate mode on:
// it relies on the default of the fresh DevSettings that the fixture installs.
TEST_F(ViewerRenderTest, PirateModeGivesTheLeftEyeTheRightHalfWhileTheHudIsOpen) {
  auto pano = MakePano("stereo", PanoType::SphericalStereoStandard, {Keep(MakeTexture(4, 4, StereoCell))});
  rig_.manager->ViewPanoInstantly(pano, true);
  EXPECT_TRUE(Near(Seen(45, 45), StereoCell(2, 0)));
  Varnok::StateManager::SetState("HUD");
  // Thirty steps of 0.02 s leave 0.6 s for the switch. The colour then moves from {140, 20, 90} to
  // {140, 140, 90}, so green alone tells the halves apart.
  Step(30);
  EXPECT_TRUE(Near(Seen(45, 45), StereoCell(2, 2)));
  Varnok::StateManager::SetState("Default");
  Step(30);
  EXPECT_TRUE(Near(Seen(45, 45), StereoCell(2, 0)));

  // With the developer setting off the left eye takes the lower half and nothing switches.
  Varnok::SettingsManager::CurrentDevSettings()->SetPirateMode(false);
  // A new pano is viewed after the setting changes, so its first frame already has to show the
  // lower half, before any state change.
  auto other = MakePano("stereo2", PanoType::SphericalStereoStandard, {Keep(MakeTexture(4, 4, StereoCell))});
  rig_.manager->ViewPanoInstantly(other, true);
  EXPECT_TRUE(Near(Seen(45, 45), StereoCell(2, 2)));
  Varnok::StateManager::SetState("HUD");
  Step(30);
  EXPECT_TRUE(Near(Seen(45, 45), StereoCell(2, 2)));
}

// Tile i + 6 is tile i at about half brightness. A stereo mix-up between the eyes therefore shows
// as the right hue at the wrong brightness, and a wrong face as another hue.
const std::array<Rgb, 12> kTiles{Rgb{255, 0, 0},   Rgb{0, 255, 0},   Rgb{0, 0, 255},    Rgb{255, 255, 0},
                                 Rgb{255, 0, 255}, Rgb{0, 255, 255}, Rgb{128, 0, 0},    Rgb{0, 128, 0},
                                 Rgb{0, 0, 128},   Rgb{128, 128, 0}, Rgb{128, 0, 128},  Rgb{0, 128, 128}};
// Face i of the cube as seen from inside: right, left, up, down, front, back.
const std::array<std::pair<float, float>, 6> kFaceDirections{std::pair{90.f, 0.f}, {-90.f, 0.f}, {0.f, 89.f},
                                                             {0.f, -89.f},        {0.f, 0.f},   {180.f, 0.f}};

TEST_F(ViewerRenderTest, SixTileCubeStripShowsTileIOnFaceI) {
  std::vector<TexRef> tiles;
  for (int i = 0; i < 6; ++i) tiles.push_back(KeepSolid(kTiles[i]));
  rig_.manager->ViewPanoInstantly(MakePano("cube", PanoType::CubeStripMonoHorizontal, tiles), true);
  for (int face = 0; face < 6; ++face) {
    const Rgb seen = Seen(kFaceDirections[face].first, kFaceDirections[face].second);
    EXPECT_TRUE(Near(seen, kTiles[face])) << "face " << face << ": " << ToString(seen);
  }
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::VstripSubViewer>(rig_.vstrip->primarySubViewer);
  // A scale of (1, 1) means that each face maps its own tile once, neither cropped nor mirrored.
  for (auto& m : sub->m_materials) {
    EXPECT_EQ(m->renderQueue(), 2000);
    EXPECT_EQ(m->GetTextureScale("_MainTex"), glm::vec2(1, 1));
  }
}

TEST_F(ViewerRenderTest, TwelveTileStereoCubeStripGivesTheRightEyeTilesSixToEleven) {
  EnterVR();
  std::vector<TexRef> tiles;
  for (int i = 0; i < 12; ++i) tiles.push_back(KeepSolid(kTiles[i]));
  rig_.manager->ViewPanoInstantly(MakePano("cube12", PanoType::CubeStripStereoHorizontal, tiles), true);
  // Face 4, straight ahead, must be {255, 0, 255} from tile 4 for the left eye and {128, 0, 128}
  // from tile 10 for the right.
  for (int face : {0, 2, 4, 5}) {
    auto [left, right] = SeenPerEye(kFaceDirections[face].first, kFaceDirections[face].second);
    EXPECT_TRUE(Near(left, kTiles[face])) << "left face " << face << ": " << ToString(left);
    EXPECT_TRUE(Near(right, kTiles[6 + face])) << "right face " << face << ": " << ToString(right);
  }
}

TEST_F(ViewerRenderTest, DepthmapPanoShowsThroughAlternatingSpherePairs) {
  auto depth = Keep(MakeTexture(8, 4, [](int x, int) { return Rgb{x * 32, 0, 0}; }));
  auto first = MakePano("depth1", PanoType::SphericalMonoDepthmap, {Keep(MakeTexture(8, 4, Cell))}, {depth});
  rig_.manager->ViewPanoInstantly(first, true);
  EXPECT_EQ(rig_.manager->CurrentViewer(), std::static_pointer_cast<Varnok::Pano::IViewer>(rig_.depthmap));
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::DepthmapSubviewer2D>(rig_.depthmap->primarySubViewer);
  // The subviewer owns two sphere pairs and this flag names the one on show. The first pano lands
  // in the primary pair; the transition below loads the secondary one and flips the flag.
  EXPECT_TRUE(sub->CurrentPanoRendererIsPrimary);
  EXPECT_EQ(sub->LeftViewMaterials[0]->GetTexture("_DepthMap"), depth);
  EXPECT_TRUE(Near(Seen(22.5f, 22.5f), Cell(4, 1)));
  EXPECT_TRUE(Near(Seen(-112.5f, -67.5f), Cell(1, 3)));

  // The next pano goes into the other pair and glides the player to the spot's offset.
  Varnok::Pano::DepthmapSubviewer2D::Transition3DOffset = {2, 3};
  auto second = MakePano("depth2", PanoType::SphericalMonoDepthmap, {KeepSolid({0, 0, 255})}, {depth});
  rig_.manager->ViewPano(second);
  EXPECT_FALSE(rig_.manager->IsReadyToViewNewPano());
  // Halfway through the transition the player has covered half of the x offset, 1 of 2. The
  // incoming pair is inspected by its material value here, because the final colour is not on
  // screen yet.
  engine::Engine::Get().Step(0.25);
  EXPECT_NEAR(rig_.player->position().x, 1.0f, 1e-4);
  EXPECT_NEAR(sub->SecondaryLeftMaterials[0]->GetFloat("_DisplacementAmount"), 10.0f, 1e-3);
  // Another 0.4 s brings the total to 0.65 s, past the end. The player must then be back at the
  // origin, or successive transitions would add up their offsets, and the old pair must be
  // switched off.
  Step(20);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
  EXPECT_FALSE(sub->CurrentPanoRendererIsPrimary);
  EXPECT_EQ(rig_.player->position(), glm::vec3(0, 0, 0));
  EXPECT_FALSE(sub->LeftViewRenderer->gameObject()->activeSelf());
  EXPECT_TRUE(Near(Seen(22.5f, 22.5f), Rgb{0, 0, 255}));
}

TEST_F(ViewerRenderTest, StereoDepthmapPanoShowsEachEyeItsHalf) {
  EnterVR();
  // One black depth tile accompanies a two-eye picture, so the colours alone decide which half
  // each eye receives.
  auto pano = MakePano("depthStereo", PanoType::SphericalStereoDepthmap, {Keep(MakeTexture(4, 4, StereoCell))},
                       {KeepSolid({0, 0, 0})});
  rig_.manager->ViewPanoInstantly(pano, true);
  auto [left, right] = SeenPerEye(45, 45);
  EXPECT_TRUE(Near(left, StereoCell(2, 0))) << ToString(left);
  EXPECT_TRUE(Near(right, StereoCell(2, 2))) << ToString(right);
}

TEST_F(ViewerRenderTest, CrossFadeMidpointBlendsBothPanos) {
  rig_.manager->ViewPanoInstantly(MakePano("red", PanoType::SphericalMonoStandard, {KeepSolid({255, 0, 0})}), true);
  Look(0, 0);
  EXPECT_TRUE(Near(PixelAt(Frame(), kWidth / 2, kHeight / 2), {255, 0, 0}));
  rig_.manager->ViewPano(MakePano("blue", PanoType::SphericalMonoStandard, {KeepSolid({0, 0, 255})}));
  // The view was aimed before the fade began, and only this step advances it: 0.25 s is half of
  // the fade, giving about 127.5 of red and of blue. Going through Seen would add 0.02 s and shift
  // both channels by roughly 10, more than the tolerance of 5.
  const Rgb mid = PixelAt(FrameAfter(0.25), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(mid, {128, 0, 128}, 5)) << ToString(mid);
  const Rgb end = PixelAt(FrameAfter(0.25), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(end, {0, 0, 255})) << ToString(end);
  EXPECT_TRUE(rig_.manager->IsReadyToViewNewPano());
}

// Here the two panos belong to different viewers, so the blend comes from two objects drawn over
// each other. The even mix shows that the cube is already visible while the sphere is half faded.
TEST_F(ViewerRenderTest, FadeBetweenViewersPutsTheCubeUnderTheFadingSphere) {
  rig_.manager->ViewPanoInstantly(MakePano("red", PanoType::SphericalMonoStandard, {KeepSolid({255, 0, 0})}), true);
  // All six faces share one blue texture; which face is hit does not matter here.
  std::vector<TexRef> tiles(6, KeepSolid({0, 0, 255}));
  rig_.manager->ViewPano(MakePano("cube", PanoType::CubeStripMonoHorizontal, tiles));
  Look(0, 0);
  const Rgb mid = PixelAt(FrameAfter(0.25), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(mid, {128, 0, 128}, 5)) << ToString(mid);
  const Rgb end = PixelAt(FrameAfter(0.3), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(Near(end, {0, 0, 255})) << ToString(end);
}

}  // namespace

namespace {

// Drives the viewer directly instead of through the manager, to see both stages: SetPano parks the
// new depth map in the secondary slot, and LoadViewInstantly moves picture and depth into the main
// slots together.
TEST_F(ViewerRenderTest, OlderDepthmapViewerCommitsPictureAndDepthTogether) {
  auto viewer = rig_.depthmap3D;
  auto sub = std::dynamic_pointer_cast<Varnok::Pano::SubViewer>(viewer->primarySubViewer);
  auto picture = Keep(MakeTexture(8, 4, Cell));
  auto depth = KeepSolid({0, 0, 0});
  for (auto& m : sub->m_materials) EXPECT_FLOAT_EQ(m->GetFloat("_DisplacementAmount"), 2.5f);
  viewer->SetPano(MakePano("d3", PanoType::SphericalMonoDepthmap, {picture}, {depth}));
  EXPECT_EQ(sub->LeftViewMaterials[0]->GetTexture("_DepthSecondaryTex"), depth);
  viewer->LoadViewInstantly();
  for (auto& m : sub->m_materials) {
    EXPECT_EQ(m->GetTexture("_MainTex"), picture);
    EXPECT_EQ(m->GetTexture("_DepthMap"), depth);
    // The secondary slot has to be emptied and the blend returned to 0, otherwise the committed
    // pano would still be mixed with a leftover.
    EXPECT_EQ(m->GetTexture("_DepthSecondaryTex"), nullptr);
    EXPECT_FLOAT_EQ(m->GetFloat("_BlendFactor"), 0.0f);
  }
  // Loading leaves the sphere one unit off centre. The test moves it back afterwards, since Seen's
  // directions match the cells only from the sphere's centre.
  EXPECT_EQ(viewer->SphereTransform->localPosition, glm::vec3(0, 0, 1));
  // A black depth map displaces nothing: the picture is seen in place.
  viewer->SphereTransform->localPosition = glm::vec3(0);
  EXPECT_TRUE(Near(Seen(22.5f, 22.5f), Cell(4, 1)));
}

}  // namespace

namespace {

TEST_F(ViewerRenderTest, APanoOpensAtItsLandingAngleAsAViewAtThatYawShowsIt) {
  auto pano = MakePano("landing", PanoType::SphericalMonoStandard, {Keep(MakeTexture(8, 4, Cell))});
  rig_.manager->ViewPanoInstantly(pano, true);
  Look(90, 0);
  // Both comparison frames must be read before AddCameraRig, which switches off the eye cameras
  // that Look turns.
  const auto reference = Frame();
  Look(0, 0);
  const auto straight = Frame();

  engine::Screen::SetSize(kWidth, kHeight);  // landscape-or-square: the reference's 60 degrees
  auto camera = AddCameraRig();
  // The picture is the same as before, so the landing angle is the only reason for the view to
  // change.
  auto next = MakePano("landing2", PanoType::SphericalMonoStandard, {Keep(MakeTexture(8, 4, Cell))});
  next->SetLandingAngle(90.0);
  rig_.manager->ViewPanoInstantly(next, true);
  const auto landed = Frame();
  EXPECT_NEAR(engine::EulerAngles(camera.root->localRotation).y, 90, 1e-3);
  // Every fourth pixel in both directions gives 32 x 32 = 1024 samples. The second count guards
  // the first: if the views at yaw 0 and 90 looked alike, zero differences would prove nothing.
  int differing = 0, differingFromStraight = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) {
      differing += !Near(PixelAt(landed, x, y), PixelAt(reference, x, y));
      differingFromStraight += !Near(PixelAt(landed, x, y), PixelAt(straight, x, y));
    }
  EXPECT_EQ(differing, 0) << "the landed view is the reference view at yaw 90";
  EXPECT_GT(differingFromStraight, 100) << "and not the view straight ahead";
}

}  // namespace
