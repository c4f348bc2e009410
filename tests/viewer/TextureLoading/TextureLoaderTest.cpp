// The texture loader's synchronous, asset and GIF paths, its failures, the unloader, and
// the plug-in router and controller.
#include <gtest/gtest.h>

#include <set>

#include "PictureRequests.h"
#include "TextureTestSupport.h"
#include "engine/Platform.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/IosTexturePlugin.h"
#include "viewer/TextureLoading/NotSupportedPlatformTexturePlugin.h"
#include "viewer/TextureLoading/TextureLoader.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "viewer/content_model/Picture.h"

using engine::render::FilterMode;
using engine::render::Texture2D;
using testsupport::FixturePath;
using Varnok::Pano::FileSource;
using Varnok::Pano::LoadState;
using Varnok::Pano::MakeCallback;
using Varnok::Pano::Picture;
using Varnok::Pano::PictureCallback;
using Varnok::Pano::TextureLoader;
using Varnok::Pano::TexturePluginsController;
using Varnok::Pano::TextureRef;
using Varnok::Pano::TextureUnloader;

namespace {

// Fills the plug-in slot and leaves the controller alone, so a test can still put in another
// plug-in before it asks for the controller.
class TextureLoading : public texturetest::RenderedEngineTest {
 protected:
  void SetUp() override {
    RenderedEngineTest::SetUp();
    TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
  }
};

std::shared_ptr<Picture> LocalPicture(const std::string& path, const std::string& mime, int cols = 1, int rows = 1) {
  return std::make_shared<Picture>(path, FileSource::Local, mime, cols, rows);
}

// The expected text is the same for a missing file, one that cannot be decoded and one that is
// rejected after decoding, so the message does not tell these apart.
std::string Failure(const std::string& source, const std::string& path) {
  return source + " texture not found at path: " + path + " or loading failed due to insufficient memory";
}

// Unloading destroys the textures in a picture's entries, so a shared error texture would vanish
// from other pictures too. One copy is checked through its CPU pixels and the other as drawn by
// the GPU.
TEST_F(TextureLoading, TheErrorTextureIsANewMagentaPixelEachTime) {
  auto a = TextureLoader::ErrorTexture(), b = TextureLoader::ErrorTexture();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsReadable());
  EXPECT_EQ(a->Format(), engine::render::TextureFormat::RGBA32);
  EXPECT_EQ(std::vector<uint8_t>(a->GetPixelData().begin(), a->GetPixelData().end()),
            (std::vector<uint8_t>{235, 0, 235, 255}));
  const auto drawn = ReadBack(*b);
  EXPECT_EQ(std::vector<uint8_t>(drawn.pixels.begin(), drawn.pixels.end()), (std::vector<uint8_t>{235, 0, 235, 255}));
}

// A synchronous load does not cut the picture into tiles. With 6 columns, all six entries point to
// the same 1024 x 512 texture.
TEST_F(TextureLoading, ASynchronousLoadPutsTheDecodedTextureIntoEveryEntry) {
  const std::string path = FixturePath("images/forest.jpg");
  for (int cols : {1, 6}) {
    auto picture = LocalPicture(path, "image/jpeg", cols);
    auto answer = texturetest::Load(picture, false, FilterMode::Bilinear, true);
    ASSERT_TRUE(answer->resolved()) << "within the call";
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(picture->LoadState, LoadState::Loaded);
    auto texture = std::dynamic_pointer_cast<Texture2D>(picture->Texture());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Name(), "forest");
    EXPECT_EQ(texture->Width(), 1024);
    EXPECT_EQ(texture->Height(), 512);
    EXPECT_TRUE(texture->HasMipChain());
    EXPECT_EQ(texture->GetWrapMode(), engine::render::TextureWrapMode::Clamp);
    // The pixels cannot be read on the CPU side after the load, so the comparison below goes
    // through ReadBack.
    EXPECT_FALSE(texture->IsReadable());
    for (auto& entry : *picture->Textures) EXPECT_EQ(entry, texture);
    // One comparison is enough, as the texture is the whole picture whatever the number of
    // columns.
    if (cols == 1) {
      EXPECT_TRUE(texturetest::TileMatches(texturetest::Decoded(path), 1, 1, 0, ReadBack(*texture)));
    }
  }
}

TEST_F(TextureLoading, SynchronousLoadsWithoutAUsablePictureFail) {
  testsupport::TempDir dir;
  ASSERT_TRUE(engine::files::WriteAllText(dir / "broken.jpg", "not a picture"));
  // The first file is a valid picture that is decoded and still counted as a failure; the other
  // two give nothing to decode.
  for (const std::string& path : {FixturePath("images/grey-3x1.png"), dir / "missing.jpg", dir / "broken.jpg"}) {
    SCOPED_TRACE(path);
    auto picture = LocalPicture(path, "image/jpeg", 6);
    auto answer = texturetest::Load(picture, false);
    ASSERT_TRUE(answer->resolved());
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->message, Failure("Local", path));
    EXPECT_EQ(picture->LoadState, LoadState::Failed);
  }
  // The 3 x 1 picture still stands in its entries.
  auto narrow = LocalPicture(FixturePath("images/grey-3x1.png"), "image/png", 2);
  texturetest::Load(narrow, false);
  // After a synchronous load, a failed picture can therefore still hold a texture in its entries,
  // while a failed plug-in load leaves the array null.
  ASSERT_TRUE(narrow->Texture());
  EXPECT_EQ(narrow->Texture()->Height(), 1);
  EXPECT_EQ((*narrow->Textures)[1], narrow->Texture());
}

// Unlike a JPEG or PNG, a GIF does not fill the remaining entries. They stay null although the
// load succeeds, so code that walks the array has to expect null.
TEST_F(TextureLoading, AGifGivesItsFirstFrameToEntryZeroOnly) {
  auto picture = LocalPicture(FixturePath("images/two-frames.gif"), "image/gif", 3);
  auto answer = texturetest::Load(picture, false, FilterMode::Point);
  ASSERT_TRUE(answer->resolved());
  EXPECT_TRUE(answer->success);
  auto frame = std::dynamic_pointer_cast<Texture2D>(picture->Texture());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 4);
  EXPECT_EQ(frame->Height(), 10);
  EXPECT_EQ(frame->GetFilterMode(), FilterMode::Point);
  EXPECT_EQ((*picture->Textures)[1], nullptr);
  EXPECT_EQ((*picture->Textures)[2], nullptr);
  const auto drawn = ReadBack(*frame);
  EXPECT_EQ(drawn.At(0, 0)[0], 255) << "red column of the first frame, not the yellow second frame";
  EXPECT_EQ(drawn.At(0, 0)[1], 0);
}

TEST_F(TextureLoading, PicturesThatCannotBeLoadedAreAnsweredWithFailure) {
  auto remote = std::make_shared<Picture>("https://host/p.jpg", FileSource::Remote, "image/jpeg", 1, 1);
  // Asked for asynchronously, yet answered within the call: the source is rejected before there is
  // anything to wait for.
  auto answer = texturetest::Load(remote, true);
  ASSERT_TRUE(answer->resolved());
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(answer->message, "Trying to load PictureData with invalid FileSource");
  EXPECT_EQ(remote->LoadState, LoadState::Failed);

  auto gif = LocalPicture("/nonexistent/anim.gif", "image/gif");
  answer = texturetest::Load(gif, false);
  ASSERT_TRUE(answer->resolved());
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(gif->LoadState, LoadState::Failed);

  // The unloader checks the source as well and answers with its own message.
  auto unloaded = texturetest::Unload(remote);
  ASSERT_TRUE(unloaded->resolved());
  EXPECT_FALSE(unloaded->success);
  EXPECT_EQ(unloaded->message, "Trying to unload texture with invalid FileSource in TextureData");
}

TEST_F(TextureLoading, AssetPicturesFillEveryEntryWithTheAssetOrWithErrorTextures) {
  testsupport::TempDir assets;
  // The assets path is shared by the whole process, so the old value is kept here and put back at
  // the end.
  const std::string before = engine::platform::AssetsPath();
  engine::platform::SetAssetsPath(assets.path());
  ASSERT_TRUE(engine::files::CreateDirectories(assets / "Textures"));
  ASSERT_TRUE(engine::files::WriteAllBytes(assets / "Textures/sky.png",
                                           *engine::files::ReadAllBytes(FixturePath("images/rgb-2x2.png"))));
  for (bool async : {false, true}) {
    SCOPED_TRACE(async);
    // Asset paths carry no extension: "Textures/sky" finds the file Textures/sky.png written
    // above.
    auto missing = std::make_shared<Picture>("Textures/none", FileSource::Resources, "image/png", 2, 2);
    auto present = std::make_shared<Picture>("Textures/sky", FileSource::Resources, "image/png", 2, 1);
    auto a = texturetest::Load(missing, async);
    auto b = texturetest::Load(present, async);
    // One check for both modes: with async false the answer must be there already, with async true
    // it must not be.
    EXPECT_NE(b->resolved(), async) << "an asynchronous asset load ends in a later frame";
    ASSERT_TRUE(StepUntil([&] { return a->resolved() && b->resolved(); }));
    // A missing asset does not fail the load. The 2 x 2 grid gets four separate error textures,
    // which the set counts by pointer.
    EXPECT_TRUE(a->success);
    EXPECT_EQ(missing->LoadState, LoadState::Loaded);
    std::set<TextureRef> distinct(missing->Textures->begin(), missing->Textures->end());
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ((*missing->Textures)[0]->Width(), 1);
    EXPECT_TRUE(b->success);
    ASSERT_TRUE(present->Texture());
    EXPECT_EQ(present->Texture()->Name(), "sky");
    EXPECT_EQ(present->Texture()->Width(), 2);
    EXPECT_EQ((*present->Textures)[1], present->Texture());

    // Held so that the object can still be asked whether it is alive after the unload has cleared
    // the entries. It is destroyed at the end of the frame, hence the Step before the check.
    auto asset = present->Texture();
    EXPECT_TRUE(texturetest::Unload(present)->success);
    EXPECT_EQ(present->LoadState, LoadState::NotLoaded);
    EXPECT_EQ(present->Texture(), nullptr);
    Step();
    EXPECT_FALSE(asset->IsAlive());
  }
  engine::platform::SetAssetsPath(before);
}

TEST_F(TextureLoading, UnloadingWithoutThePlugInDestroysAndClearsAndCleansUpAfterTheCallback) {
  auto picture = LocalPicture(FixturePath("images/forest.jpg"), "image/jpeg", 2);
  texturetest::Load(picture, false);
  auto texture = picture->Texture();
  ASSERT_TRUE(texture);
  // Starts as true, so a callback that never runs fails the test as surely as one that runs too
  // late.
  bool unloadingSeenInCallback = true;
  TextureUnloader::Instance()->UnloadPicture(
      picture, MakeCallback<PictureCallback>([&] { unloadingSeenInCallback = Varnok::Coroutiner::isUnloadingAssets(); }),
      true, false);
  // Order matters here: the entries are cleared, the callback runs, and then the clean-up begins,
  // which is already under way when the call returns.
  EXPECT_FALSE(unloadingSeenInCallback) << "the clean-up starts after the callback";
  EXPECT_TRUE(Varnok::Coroutiner::isUnloadingAssets());
  EXPECT_EQ(picture->LoadState, LoadState::NotLoaded);
  for (auto& entry : *picture->Textures) EXPECT_EQ(entry, nullptr);
  EXPECT_TRUE(texture->IsAlive()) << "destroyed at the end of the frame";
  Step();
  EXPECT_FALSE(texture->IsAlive());
}

TEST_F(TextureLoading, APathLoadReadsTheFileThroughTheWebRequestClient) {
  testsupport::TempDir dir;
  // The space and the # need escaping in a file URL. Left as it is, the # would start a fragment
  // and cut the name short.
  const std::string path = dir / "my pano #1.jpg";
  ASSERT_TRUE(engine::files::WriteAllBytes(path, *engine::files::ReadAllBytes(FixturePath("images/forest.jpg"))));
  auto loader = TextureLoader::Instance();
  auto texture = loader->LoadTexture(path, FileSource::Local, false, FilterMode::Bilinear);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Name(), "my pano #1");
  EXPECT_EQ(texture->Width(), 1024);
  EXPECT_FALSE(texture->IsReadable());
  // The ways to fail differ: a missing local file throws, a missing asset gives null, and an
  // unsupported source throws with a fixed message. Callers have to handle both null and
  // exceptions.
  EXPECT_THROW(loader->LoadTexture(dir / "gone.jpg", FileSource::Local, false, FilterMode::Bilinear), std::runtime_error);
  EXPECT_EQ(loader->LoadTexture("Textures/none", FileSource::Resources, false, FilterMode::Bilinear), nullptr);
  try {
    loader->LoadTexture(path, FileSource::Remote, false, FilterMode::Bilinear);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Trying to load texture from invalid Varnok.Pano.FileSource");
  }
}

// Records what reaches it.
class RecordingPlugin final : public Varnok::Pano::ITexturePlugin {
 public:
  explicit RecordingPlugin(std::string name, std::vector<std::string>* calls) : name_(std::move(name)), calls_(calls) {}
  bool SupportTilledTextures() override { return true; }
  // The callback is dropped without being run, so a load sent to this plug-in is not answered.
  // That also lets the router test pass null callbacks.
  void LoadTexture(const std::string& path, const std::string&, bool, FilterMode, int32_t,
                   Varnok::Pano::TextureCallback) override {
    calls_->push_back(name_ + " texture " + path);
  }
  void LoadTextures(const std::string& path, const Varnok::Pano::TextureLoadSettings&,
                    Varnok::Pano::TexturesCallback) override {
    calls_->push_back(name_ + " tiles " + path);
  }
  void RemoveTexFromGPU(const TextureRef&, const std::string&) override { calls_->push_back(name_ + " remove"); }
  void Initialize() override { calls_->push_back(name_ + " init"); }
  void Update() override {}
  float GetProgressPNG() override { return 0; }
  float GetProgressJPG() override { return 0; }
  bool GetIsPanoLoadedPNG() override { return false; }
  bool GetIsPanoLoadedJPG() override { return false; }
  bool GetPluginIsReadyJPG() override { return false; }
  bool GetPluginIsReadyPNG() override { return false; }

 private:
  std::string name_;
  // Not owned. Both recorders write to the same list, which shows the order of calls across the
  // two.
  std::vector<std::string>* calls_;
};

TEST_F(TextureLoading, TheRouterSendsPngToThePngPluginAndEverythingElseToJpeg) {
  std::vector<std::string> calls;
  auto router = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
  // The recorders replace the router's own plug-ins before the controller starts, so the two init
  // calls are recorded as well and no native library is touched.
  router->_pluginJPEG = std::make_shared<RecordingPlugin>("jpeg", &calls);
  router->_pluginPNG = std::make_shared<RecordingPlugin>("png", &calls);
  TexturePluginsController::Plugin() = router;
  auto controller = TexturePluginsController::Instance();
  Step();
  EXPECT_TRUE(controller->SupportTilledTextures());
  // The comparison ignores case but otherwise wants the exact text. "IMAGE/PNG" goes to PNG, while
  // "image/png " with its trailing space goes to JPEG like an unknown type.
  for (const char* mime : {"image/png", "IMAGE/PNG", "image/gif", "", "image/jpeg", "image/png "}) {
    Varnok::Pano::TextureLoadSettings settings;
    settings.Mime = mime;
    controller->LoadTextures(std::string("/") + mime, settings, nullptr);
  }
  controller->LoadTexture("/single", "Image/Png", false, FilterMode::Bilinear, 1, nullptr);
  auto texture = TextureLoader::ErrorTexture();
  // A null texture is dropped before it reaches a plug-in, which is why the expected list holds a
  // single "png remove".
  controller->RemoveTexture(nullptr, "image/png");
  controller->RemoveTexture(texture, "image/png");
  EXPECT_EQ(calls, (std::vector<std::string>{"jpeg init", "png init", "png tiles /image/png", "png tiles /IMAGE/PNG",
                                             "jpeg tiles /image/gif", "jpeg tiles /", "jpeg tiles /image/jpeg",
                                             "jpeg tiles /image/png ", "png texture /single", "png remove"}));
  EXPECT_TRUE(texture->IsAlive());
  Step();
  EXPECT_FALSE(texture->IsAlive()) << "the controller destroys the texture object at the end of the frame";
}

// The fallback loads the file as one texture. The strip keeps its full width of 192 instead of
// becoming six tiles 32 wide, and all six entries share it, so tile support is reported as false.
TEST_F(TextureLoading, WithoutANativeLibraryTheFallbackGivesOneTextureForAllTiles) {
  TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::NotSupportedPlatformTexturePlugin>();
  auto controller = TexturePluginsController::Instance();
  EXPECT_FALSE(controller->SupportTilledTextures());
  auto picture = LocalPicture(FixturePath("textures/strip-6x1.jpg"), "image/jpeg", 6);
  auto missing = LocalPicture("/nonexistent/strip.jpg", "image/jpeg", 6);
  auto answer = texturetest::Load(picture, true);
  auto failed = texturetest::Load(missing, true);
  ASSERT_TRUE(StepUntil([&] { return answer->resolved() && failed->resolved(); }));
  EXPECT_TRUE(answer->success);
  ASSERT_EQ(picture->Textures->size(), 6u);
  for (auto& entry : *picture->Textures) EXPECT_EQ(entry, picture->Texture());
  EXPECT_EQ(picture->Texture()->Width(), 192);
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(missing->LoadState, LoadState::Failed);
  // The fallback has no library whose readiness it could report, so this query throws instead of
  // answering.
  EXPECT_THROW(controller->GetIsPluginReadyJPG(), Varnok::Pano::NotImplementedError);
}

// An asynchronous load through this stub leaves the request open, so a caller that waits for the
// answer needs its own limit. The stub still reports itself ready, and a progress of -1.
TEST_F(TextureLoading, TheIosStubNeverAnswers) {
  TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::IosTexturePlugin>();
  auto controller = TexturePluginsController::Instance();
  auto answer = texturetest::Load(LocalPicture(FixturePath("textures/strip-6x1.jpg"), "image/jpeg", 6), true);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_FALSE(answer->resolved());
  EXPECT_FALSE(controller->SupportTilledTextures());
  EXPECT_TRUE(controller->GetIsPluginReadyPNG());
  EXPECT_FLOAT_EQ(controller->GetProgressJPG(), -1.0f);
}

}  // namespace
