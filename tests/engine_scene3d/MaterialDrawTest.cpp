// What the shaders and the draw order put on screen, checked by pixels.
#include "SceneTestSupport.h"

using namespace scenetest;
using engine::render::Material;

namespace {

// Red and blue share no channel with each other or with the green background, so each channel of a
// blended pixel shows how much of one source went into it.
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

class MaterialDraw : public SceneTest {};

// One material is changed between frames, so the test also shows that a new value takes effect in
// the next frame without the renderer being set up again.
TEST_F(MaterialDraw, BlendFactorCrossFadesFromTheMainToTheSecondarySlot) {
  auto material = BlendMaterial(Keep(SolidTexture(kRed)));
  material->SetTexture("_SecondaryTex", Keep(SolidTexture(kBlue)));
  AddRenderer("Sphere", Sphere(), material);
  AddCamera("Camera");
  struct Case {
    float blend;
    Rgb expected;
  };
  // The fade is linear per channel: at 0.25 red is 255 * 0.75 = 191 and blue is 255 * 0.25 = 64.
  for (const Case& c : {Case{0.0f, kRed}, Case{0.5f, {128, 0, 128}}, Case{1.0f, kBlue}, Case{0.25f, {191, 0, 64}}}) {
    material->SetFloat("_BlendFactor", c.blend);
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, c.expected)) << "blend " << c.blend << ": " << ToString(seen);
  }
}

TEST_F(MaterialDraw, AlphaOverrideAndColourFadeTheWholeSphereOverTheBackground) {
  auto material = BlendMaterial(Keep(SolidTexture(kRed)));
  AddRenderer("Sphere", Sphere(), material);
  AddCamera("Camera");
  struct Case {
    float alpha;
    engine::Color color;
    Rgb expected;
  };
  // The opacity drawn is _AlphaOverride times the colour's alpha, and the colour's other channels
  // tint the picture. At 0.25 red gives 255 * 0.25 = 64 and the green behind it 255 * 0.75 = 191.
  // In the last row opacity stays 1, so halving red darkens it to 128 and lets no green through.
  const Case cases[] = {{1.0f, {1, 1, 1, 1}, kRed},
                        {0.25f, {1, 1, 1, 1}, {64, 191, 0}},
                        {0.0f, {1, 1, 1, 1}, kBackground},
                        {1.0f, {1, 1, 1, 0.5f}, {128, 128, 0}},
                        {1.0f, {0.5f, 1, 1, 1}, {128, 0, 0}}};
  for (const Case& c : cases) {
    material->SetFloat("_AlphaOverride", c.alpha);
    material->SetColor(c.color);
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, c.expected)) << "alpha " << c.alpha << ": " << ToString(seen);
  }
}

TEST_F(MaterialDraw, APicturesOwnAlphaIsIgnoredAtEveryAlphaOverride) {
  // If the picture's alpha counted, these zero alpha bytes would make the sphere vanish and both
  // cases below would read plain green.
  auto clear = std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGBA32, false);
  // Red, fully transparent.
  clear->SetPixelData(std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
  clear->SetFilterMode(engine::render::FilterMode::Point);
  clear->Apply();
  auto material = BlendMaterial(Keep(clear));
  AddRenderer("Sphere", Sphere(), material);
  AddCamera("Camera");
  for (const auto& [alpha, expected] : {std::pair{1.0f, kRed}, std::pair{0.25f, Rgb{64, 191, 0}}}) {
    material->SetFloat("_AlphaOverride", alpha);
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, expected)) << "alpha " << alpha << ": " << ToString(seen);
  }
}

TEST_F(MaterialDraw, TopBottomHalvesGoToTheirEyeViewportsSideBySide) {
  // Upper half red, lower half blue; each eye's renderer on its own layer, seen by its eye's
  // camera only.
  auto picture = Keep(MakeTexture(16, 16, [](int, int y) { return y < 8 ? kRed : kBlue; }));
  auto left = BlendMaterial(picture);
  // Texture coordinates are scaled and then offset, with v = 0 at the bottom of the picture: v *
  // 0.5 + 0.5 covers 0.5 to 1, the upper half, and the right eye's offset of 0 covers 0 to 0.5.
  left->SetTextureOffset("_MainTex", {0.0f, 0.5f});
  left->SetTextureScale("_MainTex", {1.0f, 0.5f});
  // The copy brings the picture and the half-height scale along, so only the offset has to differ.
  // Changing it leaves the left eye's material as it was.
  auto right = std::make_shared<Material>(*left);
  right->SetTextureOffset("_MainTex", {0.0f, 0.0f});
  auto sphere = Sphere();
  // Layers 8 and 9 have to match the bits in the two culling masks below; otherwise an eye would
  // see the other eye's half or nothing.
  AddRenderer("LeftEye", sphere, left, 8);
  AddRenderer("RightEye", sphere, right, 9);
  auto leftCamera = AddCamera("LeftCamera");
  leftCamera->stereoTargetEye = engine::render::StereoTargetEye::Left;
  leftCamera->cullingMask = 1u << 8;
  auto rightCamera = AddCamera("RightCamera");
  rightCamera->stereoTargetEye = engine::render::StereoTargetEye::Right;
  rightCamera->cullingMask = 1u << 9;

  // This switch is static, not a setting of one camera. The checks up to the line that turns it
  // off are all EXPECTs, so a failed one does not leave the test with VR still on.
  engine::XRSettings::enabled = true;
  auto frame = Frame();
  // Rows near the top, in the middle and near the bottom must all show one colour. With the scale
  // ignored, an eye would see both halves of the picture and some row would have the wrong colour.
  for (int y : {10, kHeight / 2, kHeight - 10}) {
    EXPECT_TRUE(Near(PixelAt(frame, kWidth / 4, y), kRed)) << ToString(PixelAt(frame, kWidth / 4, y));
    EXPECT_TRUE(Near(PixelAt(frame, 3 * kWidth / 4, y), kBlue)) << ToString(PixelAt(frame, 3 * kWidth / 4, y));
  }
  // Each eye has half the frame's width at its full height. The frame is square, as the aspect of
  // 1 outside VR shows, so the ratio here is 0.5.
  EXPECT_FLOAT_EQ(leftCamera->aspect(), 0.5f);
  EXPECT_EQ(rightCamera->pixelRect().x, kWidth / 2);

  // Outside VR one view: the right eye's camera does not draw.
  engine::XRSettings::enabled = false;
  // The left camera now fills the whole frame, so the right-hand sample turns from blue to red as
  // well.
  frame = Frame();
  EXPECT_TRUE(Near(PixelAt(frame, kWidth / 4, kHeight / 2), kRed));
  EXPECT_TRUE(Near(PixelAt(frame, 3 * kWidth / 4, kHeight / 2), kRed));
  EXPECT_FLOAT_EQ(leftCamera->aspect(), 1.0f);
}

TEST_F(MaterialDraw, RenderQueueThenSortingOrderThenCreationOrderDecideWhatIsOnTop) {
  // Both renderers use the same mesh, so neither sphere is nearer and the order of drawing alone
  // decides the colour seen.
  auto sphere = Sphere();
  auto red = BlendMaterial(Keep(SolidTexture(kRed)));
  auto blue = BlendMaterial(Keep(SolidTexture(kBlue)));
  auto first = AddRenderer("First", sphere, red);
  auto second = AddRenderer("Second", sphere, blue);
  AddCamera("Camera");
  struct Case {
    int redQueue, blueQueue, redOrder;
    Rgb expected;
  };
  // The later draw covers the earlier one (both opaque).
  const Case cases[] = {{3001, 3000, 0, kRed}, {3000, 3001, 0, kBlue}, {2000, 3000, 5, kBlue},
                        {3000, 3000, 0, kBlue}, {3000, 3000, 1, kRed}, {-1, -1, 0, kBlue}};
  // Blue's sorting order is left untouched throughout. With queues 2000 and 3000, red's order of 5
  // does not help it, as the queue is compared first; with equal queues an order of 1 puts red on
  // top. Two queues of -1 fall back to the shader's own queue, which is a tie, so the renderer
  // created later wins.
  for (const Case& c : cases) {
    red->SetRenderQueue(c.redQueue);
    blue->SetRenderQueue(c.blueQueue);
    first->sortingOrder = c.redOrder;
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, c.expected)) << c.redQueue << "/" << c.blueQueue << "/" << c.redOrder << ": "
                                        << ToString(seen);
  }
}

TEST_F(MaterialDraw, LayersCullingMaskAndActivationChooseWhatIsDrawn) {
  auto renderer = AddRenderer("Sphere", Sphere(), BlendMaterial(Keep(SolidTexture(kRed))), 3);
  auto camera = AddCamera("Camera");
  struct Case {
    const char* what;
    uint32_t mask;
    bool objectActive, rendererEnabled;
    Rgb expected;
  };
  // The last row repeats the first after the object and the renderer have each been off, which
  // shows that both can be switched back on.
  const Case cases[] = {{"all layers", 0xFFFFFFFFu, true, true, kRed},
                        {"its layer only", 1u << 3, true, true, kRed},
                        {"other layers", ~(1u << 3), true, true, kBackground},
                        {"object inactive", 0xFFFFFFFFu, false, true, kBackground},
                        {"renderer disabled", 0xFFFFFFFFu, true, false, kBackground},
                        {"back on", 0xFFFFFFFFu, true, true, kRed}};
  for (const Case& c : cases) {
    // Every case sets all three switches, so none depends on what the case before it left behind.
    camera->cullingMask = c.mask;
    renderer->gameObject()->SetActive(c.objectActive);
    renderer->SetEnabled(c.rendererEnabled);
    EXPECT_TRUE(Near(Centre(Frame()), c.expected)) << c.what;
  }
}

TEST_F(MaterialDraw, DepthMapDisplacesVerticesAlongTheirNormals) {
  // Radius 10 lies beyond the far plane at 8; where the depth map is white and the amount
  // is 5 the sphere comes in to radius 5 and shows. Depth: white west of longitude 0.
  auto material = std::make_shared<Material>("Unlit/TwoSlotBlendDisplaced");
  auto red = Keep(SolidTexture(kRed));
  // Both colour slots hold the same red, so the case with a blend of 1 changes only the depth that
  // is read and not the colour expected.
  material->SetMainTexture(red);
  material->SetTexture("_SecondaryTex", red);
  auto westWhite = Keep(MakeTexture(16, 8, [](int x, int) { return x < 8 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }));
  auto black = Keep(SolidTexture({0, 0, 0}));
  auto white = Keep(SolidTexture({255, 255, 255}));
  AddRenderer("Sphere", Sphere(10.0f), material);
  auto camera = AddCamera("Camera");
  camera->farClipPlane = 8.0f;

  struct Case {
    const char* what;
    std::shared_ptr<engine::render::Texture2D> depth, secondaryDepth;
    float amount, offsetX, blend;
    bool westShows, eastShows;
  };
  // White moves a vertex inwards by the full amount, 10 - 5 = 5, in front of the far plane; black
  // leaves it at 10, which is clipped. The offset of 0.5 turns the map by half: the view east
  // reads u = 0.75 + 0.5 = 1.25, which has to wrap round to 0.25, in the white half. A missing map
  // must act as black, or the sphere would show without one.
  const Case cases[] = {
      {"no displacement", westWhite, nullptr, 0.0f, 0.0f, 0.0f, false, false},
      {"white half displaced", westWhite, nullptr, 5.0f, 0.0f, 0.0f, true, false},
      {"depth offset moves the halves", westWhite, nullptr, 5.0f, 0.5f, 0.0f, false, true},
      {"no depth map", nullptr, nullptr, 5.0f, 0.0f, 0.0f, false, false},
      {"blend to a white secondary depth", black, white, 5.0f, 0.0f, 1.0f, true, true},
  };
  for (const Case& c : cases) {
    material->SetTexture("_DepthMap", c.depth);
    material->SetTexture("_DepthSecondaryTex", c.secondaryDepth);
    material->SetTextureOffset("_DepthMap", {c.offsetX, 0.0f});
    material->SetFloat("_DisplacementAmount", c.amount);
    material->SetFloat("_BlendFactor", c.blend);
    // Looking at longitudes -90 and 90 samples the middle of each half, well away from the edges
    // where white and black meet.
    camera->gameObject()->localRotation = LookAt(-90, 0);
    const Rgb west = Centre(Frame());
    camera->gameObject()->localRotation = LookAt(90, 0);
    const Rgb east = Centre(Frame());
    EXPECT_TRUE(Near(west, c.westShows ? kRed : kBackground)) << c.what << ": west " << ToString(west);
    EXPECT_TRUE(Near(east, c.eastShows ? kRed : kBackground)) << c.what << ": east " << ToString(east);
  }
}

TEST_F(MaterialDraw, CubeFacesDrawTheirOwnMaterialsUnmirrored) {
  const Rgb colours[6] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
  auto cube = KeepMesh(engine::render::MakeInsideOutCube(5.0f));
  auto object = engine::Object::Create("Cube");
  object->AddComponent<engine::render::MeshFilter>()->mesh = cube;
  auto renderer = object->AddComponent<engine::render::MeshRenderer>();
  // Material i draws face i, so the materials have to be added in the order of the colours. The
  // cases below tie the indices to directions: 0 is longitude 90, 1 is -90, 2 is up, 3 is down, 4
  // is straight ahead and 5 is behind.
  for (const Rgb& c : colours) {
    // The default white main texture tinted by the colour.
    auto material = std::make_shared<Material>("Unlit/TwoSlotBlend");
    material->SetColor({c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f});
    renderer->materials.push_back(material);
  }
  auto camera = AddCamera("Camera");
  struct Case {
    float longitude, latitude;
    int face;
  };
  for (const Case& c : {Case{90, 0, 0}, Case{-90, 0, 1}, Case{0, 90, 2}, Case{0, -90, 3}, Case{0, 0, 4},
                        Case{180, 0, 5}}) {
    camera->gameObject()->localRotation = LookAt(c.longitude, c.latitude);
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, colours[c.face])) << "face " << c.face << ": " << ToString(seen);
  }

  // Orientation: a tile of four colours (yellow, green over red, black) on the front and the
  // up face shows each quarter where it is in the tile.
  auto tile = Keep(MakeTexture(2, 2, [](int x, int y) { return Rgb{x == 0 ? 255 : 0, y == 0 ? 255 : 0, 0}; }));
  for (int face : {2, 4}) {
    // The face colour from above would still tint the tile: the magenta of face 4 would remove
    // green and turn the yellow quarter red. White leaves the tile's colours unchanged.
    renderer->materials[static_cast<size_t>(face)]->SetColor({1, 1, 1, 1});
    renderer->materials[static_cast<size_t>(face)]->SetMainTexture(tile);
  }
  // From the middle of the cube a 90 degree view fits one face exactly into the square frame. The
  // samples at one and three quarters then fall on the centres of the tile's four texels, where
  // filtering mixes in no neighbour.
  camera->fieldOfView = 90.0f;
  // The up face is checked too because it could be mirrored or turned even when the front face is
  // right.
  for (const Case& c : {Case{0, 0, 4}, Case{0, 90, 2}}) {
    camera->gameObject()->localRotation = LookAt(c.longitude, c.latitude);
    const auto frame = Frame();
    const int q = kWidth / 4, r = 3 * kWidth / 4;
    EXPECT_TRUE(Near(PixelAt(frame, q, q), Rgb{255, 255, 0})) << "face " << c.face << " top left";
    EXPECT_TRUE(Near(PixelAt(frame, r, q), Rgb{0, 255, 0})) << "face " << c.face << " top right";
    EXPECT_TRUE(Near(PixelAt(frame, q, r), Rgb{255, 0, 0})) << "face " << c.face << " bottom left";
    EXPECT_TRUE(Near(PixelAt(frame, r, r), Rgb{0, 0, 0})) << "face " << c.face << " bottom right";
  }
}

TEST_F(MaterialDraw, CamerasDrawByDepthIntoTheirViewportsWithTheirClearFlags) {
  AddRenderer("Sphere", Sphere(), BlendMaterial(Keep(SolidTexture(kRed))), 1);
  auto full = AddCamera("Full");
  // With an empty mask this camera draws no sphere, so wherever it comes last its clear wipes out
  // what was there.
  full->cullingMask = 0;  // only clears to the green background
  auto half = AddCamera("RightHalf");
  half->rect = {0.5f, 0.0f, 0.5f, 1.0f};
  half->cullingMask = 1u << 1;
  struct Case {
    const char* what;
    float fullDepth, halfDepth;
    engine::render::CameraClearFlags halfClear;
    Rgb left, right;
  };
  using engine::render::CameraClearFlags;
  // Lower depth draws first. In the second row the full camera comes last and its clear covers the
  // red half. In the third the half camera clears to blue, but the sphere then fills its view, so
  // the sample is still red.
  const Case cases[] = {{"half after full", 0, 1, CameraClearFlags::Nothing, kBackground, kRed},
                        {"full after half", 1, 0, CameraClearFlags::Nothing, kBackground, kBackground},
                        {"half clears its viewport", 0, 1, CameraClearFlags::SolidColor, kBackground, kRed}};
  for (const Case& c : cases) {
    full->depth = c.fullDepth;
    half->depth = c.halfDepth;
    half->clearFlags = c.halfClear;
    half->backgroundColor = {0, 0, 1, 1};
    const auto frame = Frame();
    EXPECT_TRUE(Near(PixelAt(frame, kWidth / 4, kHeight / 2), c.left)) << c.what;
    EXPECT_TRUE(Near(PixelAt(frame, 3 * kWidth / 4, kHeight / 2), c.right)) << c.what;
  }

  // A camera with a target texture draws there, not into the frame.
  half->cullingMask = 0;
  // The half camera keeps its settings from the last case and now only clears, so its side of the
  // frame turns blue. The offscreen camera draws last, at depth 5; if it drew into the frame, red
  // would replace that blue.
  auto target = Keep(std::make_shared<engine::render::RenderTexture>(16, 16));
  auto offscreen = AddCamera("Offscreen");
  offscreen->cullingMask = 1u << 1;
  offscreen->targetTexture = target;
  offscreen->depth = 5;
  const auto frame = Frame();
  EXPECT_TRUE(Near(PixelAt(frame, 3 * kWidth / 4, kHeight / 2), Rgb{0, 0, 255}));
  const auto pixels = target->ReadPixels();
  // An ASSERT, because the pixel at 8, 8 is only worth reading if the picture has the size asked
  // for.
  ASSERT_EQ(pixels.width, 16);
  EXPECT_TRUE(Near(PixelAt(pixels, 8, 8), kRed)) << ToString(PixelAt(pixels, 8, 8));
}

}  // namespace
