// Pictures loaded through the Android plug-ins and the real native libraries ("texplugin",
// "pluginPNG"), read back from the GPU and compared with an independent decode.
#include <gtest/gtest.h>

#include "PictureRequests.h"
#include "TextureTestSupport.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/AndroidTexturePluginJPEG.h"
#include "viewer/TextureLoading/TextureLoader.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/content_model/Picture.h"

using engine::render::FilterMode;
using engine::render::Texture2D;
using testsupport::FixturePath;
using Varnok::Pano::FileSource;
using Varnok::Pano::LoadState;
using Varnok::Pano::Picture;
using Varnok::Pano::TexturePluginsController;

namespace {

// Runs the loader, controller and plug-in against the real libraries. The fixture starts the
// controller before a test body runs, so a test can queue loads at once.
class TextureNativePlugins : public texturetest::RenderedEngineTest {
 protected:
  void SetUp() override {
    RenderedEngineTest::SetUp();
    // The plug-in goes into the slot before the controller is first asked for here, so the
    // controller that starts in the next Step finds this plug-in.
    TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
    TexturePluginsController::Instance();
    Step();  // the controller starts: event 42 to both libraries
    Step();
  }

  // Loads the file as a tiled picture and checks every tile against the reference decode;
  // then unloads it and checks that the GPU textures are gone.
  void LoadCompareAndRemove(const std::string& path, const std::string& mime, int cols, int rows, bool mipmaps = false) {
    // Takes a picture through its whole life: load, inspection, unload, removal. A fatal assertion
    // in here leaves this helper and not the calling test, so a loop over several files carries on
    // with the next one.
    SCOPED_TRACE(path);
    const engine::image::Image reference = texturetest::Decoded(path);
    auto picture = std::make_shared<Picture>(path, FileSource::Local, mime, cols, rows);
    // Counted before the load and compared at the very end, so a renderer handle left behind by
    // either the load or the unload shows up as a difference.
    const size_t handlesBefore = renderer->LiveHandleCount();
    auto answer = texturetest::Load(picture, true, mipmaps ? FilterMode::Trilinear : FilterMode::Point, mipmaps);
    EXPECT_FALSE(answer->resolved()) << "a tiled load finishes in a later frame";
    ASSERT_TRUE(StepUntil([&] { return answer->resolved(); }));
    ASSERT_TRUE(answer->success) << answer->message;
    EXPECT_EQ(picture->LoadState, LoadState::Loaded);
    ASSERT_TRUE(picture->Textures);
    ASSERT_EQ(picture->Textures->size(), static_cast<size_t>(cols * rows));

    // The GL names are kept as plain numbers because the unload clears the picture's entries, and
    // the names are still needed afterwards to ask GL whether the textures exist.
    std::vector<int32_t> names;
    for (int i = 0; i < cols * rows; ++i) {
      auto tile = std::dynamic_pointer_cast<Texture2D>((*picture->Textures)[static_cast<size_t>(i)]);
      ASSERT_TRUE(tile);
      EXPECT_TRUE(tile->IsExternal());
      EXPECT_EQ(tile->Format(), engine::render::TextureFormat::RGB24);
      EXPECT_EQ(tile->HasMipChain(), mipmaps);
      EXPECT_EQ(tile->GetWrapMode(), engine::render::TextureWrapMode::Clamp);
      EXPECT_TRUE(IsGlTexture(tile->NativeHandle()));
      names.push_back(tile->NativeHandle());
      // The reference is the whole picture; cols, rows and i select the part that belongs in tile
      // i. For a 6 x 1 strip, i = 2 stands for the third sixth from one end.
      EXPECT_TRUE(texturetest::TileMatches(reference, cols, rows, i, ReadBack(*tile)));
    }

    // Copies the shared pointers, not the textures. The unload sets the entries of the picture's
    // own array to null, and this copy keeps the objects reachable for the IsAlive check below.
    auto tiles = *picture->Textures;
    auto unloaded = texturetest::Unload(picture);
    // The unload is answered within the call, while the GPU removals are still queued. That is why
    // the GL names are checked over later frames and the picture's state right away.
    ASSERT_TRUE(unloaded->resolved());
    EXPECT_TRUE(unloaded->success) << unloaded->message;
    EXPECT_EQ(picture->LoadState, LoadState::NotLoaded);
    for (auto& entry : *picture->Textures) EXPECT_EQ(entry, nullptr);
    // One removal per frame.
    ASSERT_TRUE(StepUntil([&] {
      // Reports false as long as one name is still a GL texture, so the wait ends with the last
      // removal and not the first.
      for (int32_t name : names)
        if (IsGlTexture(name)) return false;
      return true;
    }));
    for (auto& tile : tiles) EXPECT_FALSE(tile->IsAlive());
    EXPECT_EQ(renderer->LiveHandleCount(), handlesBefore);
  }
};

// Covers both formats with single pictures and strips. The upper-case MIME type belongs to a PNG,
// so it must still reach the PNG library to decode.
TEST_F(TextureNativePlugins, PicturesBecomeTilesThatMatchTheFileAndAreRemovedAgain) {
  struct Case {
    const char* file;
    const char* mime;
    int cols, rows;
  };
  // The 3 x 2 grid is the one case with more than one row. Its six tiles check the order of rows
  // as well as columns, which a strip cannot do.
  for (const Case& c : {Case{"images/forest.jpg", "image/jpeg", 1, 1}, Case{"textures/strip-6x1.jpg", "image/jpeg", 6, 1},
                        Case{"textures/strip-12x1.jpg", "image/jpeg", 12, 1}, Case{"images/mars.png", "image/png", 1, 1},
                        Case{"textures/strip-6x1.png", "IMAGE/PNG", 6, 1}, Case{"textures/strip-12x1.png", "image/png", 12, 1},
                        Case{"textures/grid-3x2.jpg", "image/jpeg", 3, 2},
                        Case{"images/interlaced-9x9.png", "image/png", 1, 1}}) {
    LoadCompareAndRemove(FixturePath(c.file), c.mime, c.cols, c.rows);
  }
}

TEST_F(TextureNativePlugins, LargeStripsAndMipmaps) {
  testsupport::TempDir dir;
  const auto forest = texturetest::Decoded(FixturePath("images/forest.jpg"));
  const auto mars = texturetest::Decoded(FixturePath("images/mars.png"));
  const std::string jpeg = dir / "stereo-strip.jpg", png = dir / "mono-strip.png";
  // The strip is 12 * 512 = 6144 pixels wide and 512 high, so each of its 12 tiles is a 512 x 512
  // square. The PNG below has 6 such tiles and is 3072 wide.
  ASSERT_EQ(engine::image::WriteJpegFile(jpeg, texturetest::Stretched(forest, 12 * 512, 512), 90), "");
  ASSERT_EQ(engine::image::WritePngFile(png, texturetest::Stretched(mars, 6 * 512, 512)), "");
  LoadCompareAndRemove(jpeg, "image/jpeg", 12, 1);
  LoadCompareAndRemove(png, "image/png", 6, 1);
  // The last argument also switches the request to trilinear filtering and makes the helper expect
  // a mip chain on each tile.
  LoadCompareAndRemove(FixturePath("textures/strip-6x1.jpg"), "image/jpeg", 6, 1, true);
}

TEST_F(TextureNativePlugins, UnreadableFilesFailAndTheQueueMovesOn) {
  testsupport::TempDir dir;
  auto forest = engine::files::ReadAllBytes(FixturePath("images/forest.jpg"));
  ASSERT_TRUE(forest);
  // Keeps the first third of the bytes: the file still starts as a proper JPEG, but its data ends
  // early.
  forest->resize(forest->size() / 3);
  ASSERT_TRUE(engine::files::WriteAllBytes(dir / "cut.jpg", *forest));
  ASSERT_TRUE(engine::files::WriteAllText(dir / "not-a.png", "no picture here"));

  struct Case {
    std::string path, mime;
  };
  // Files of a few hundred bytes declaring 16384 x 16384, and valid ones of under 100 KB
  // that would decode to hundreds of megabytes (the libraries refuse them before they
  // allocate the picture).
  const std::string seeds = std::string(VIEWER_TEST_SOURCE_DIR) + "/fuzz/corpus/picture/";
  // The fourth case is a valid PNG declared as JPEG. The MIME type picks the library, not the
  // content, so the JPEG library receives PNG data and has to fail.
  for (const Case& c : {Case{dir / "missing.jpg", "image/jpeg"}, Case{dir / "cut.jpg", "image/jpeg"},
                        Case{dir / "not-a.png", "image/png"}, Case{FixturePath("images/mars.png"), "image/jpeg"},
                        Case{seeds + "held-jpeg-16384-progressive-cut.jpg", "image/jpeg"},
                        Case{seeds + "held-png-16384-cut.png", "image/png"},
                        Case{seeds + "flat-jpeg-progressive-dc-7168.jpg", "image/jpeg"},
                        Case{seeds + "flat-png-1bit-16384.png", "image/png"}}) {
    SCOPED_TRACE(c.path);
    auto picture = std::make_shared<Picture>(c.path, FileSource::Local, c.mime, 6, 1);
    auto next = std::make_shared<Picture>(FixturePath("textures/strip-6x1.jpg"), FileSource::Local, "image/jpeg", 6, 1);
    const double start = engine::Time::time();
    // Both requests are made before a frame runs, so the good picture is already waiting behind
    // the bad one when the failure comes.
    auto answer = texturetest::Load(picture, true);
    auto nextAnswer = texturetest::Load(next, true);
    ASSERT_TRUE(StepUntil([&] { return answer->resolved(); }));
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->message,
              "Local texture not found at path: " + c.path + " or loading failed due to insufficient memory");
    EXPECT_EQ(picture->LoadState, LoadState::Failed);
    EXPECT_EQ(picture->Textures, nullptr);
    EXPECT_GT(engine::Time::time() - start, 1.1) << "the library's failure is confirmed after 1.1 s";
    ASSERT_TRUE(StepUntil([&] { return nextAnswer->resolved(); }));
    EXPECT_TRUE(nextAnswer->success);
    // Unloading a failed picture succeeds and takes it from Failed back to NotLoaded, although its
    // array pointer is null.
    EXPECT_EQ(texturetest::Unload(picture)->success, true) << "no array counts as empty";
    EXPECT_EQ(picture->LoadState, LoadState::NotLoaded);
    texturetest::Unload(next);
  }
}

TEST_F(TextureNativePlugins, TilesLargerThanTheDeviceAllowsBecomeErrorTextures) {
  engine::render::SetMaxTextureSizeOverride(16);
  auto picture = std::make_shared<Picture>(FixturePath("textures/strip-12x1.jpg"), FileSource::Local, "image/jpeg", 12, 1);
  auto answer = texturetest::Load(picture, true);
  ASSERT_TRUE(StepUntil([&] { return answer->resolved(); }));
  EXPECT_TRUE(answer->success);
  EXPECT_EQ(picture->LoadState, LoadState::Loaded);
  ASSERT_EQ(picture->Textures->size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    auto tile = std::dynamic_pointer_cast<Texture2D>((*picture->Textures)[i]);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Width(), 1);
    EXPECT_EQ(tile->Height(), 1);
    EXPECT_FALSE(tile->IsExternal());
    if (i > 0) {
      EXPECT_NE(tile, (*picture->Textures)[i - 1]);
    }
    const auto pixel = ReadBack(*tile);
    EXPECT_EQ(std::vector<uint8_t>(pixel.pixels.begin(), pixel.pixels.end()), (std::vector<uint8_t>{235, 0, 235, 255}));
  }
  texturetest::Unload(picture);
  // Removals go out one per frame, so 12 entries can take 12 frames or more; 20 frames let the
  // queue drain before the test ends.
  for (int i = 0; i < 20; ++i) Step();
}

// The libraries delete only textures they made: a removal of any other texture (an error
// texture, a stale handle) must not touch it.
TEST_F(TextureNativePlugins, RemovingATextureTheLibraryDidNotMakeLeavesItAlone) {
  auto own = std::make_shared<Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false);
  // Apply uploads the pixels, so that there is a real GL texture whose name can be checked.
  own->Apply();
  const int32_t name = own->NativeHandle();
  ASSERT_TRUE(IsGlTexture(name));
  // The same texture is sent under both MIME types so that both libraries are asked to remove it.
  TexturePluginsController::Instance()->Plugin()->RemoveTexFromGPU(own, "image/jpeg");
  TexturePluginsController::Instance()->Plugin()->RemoveTexFromGPU(own, "image/png");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(IsGlTexture(name));
  own->DestroyImmediate();
}

}  // namespace
