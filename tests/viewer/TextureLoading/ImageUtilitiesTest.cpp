// Largest sizes per pano type, the scaling protocol, EXIF tags, the threaded JPEG decoder
// and path escaping.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "content/WWWUtils.h"
#include "viewer/TextureLoading/ExifHelper.h"
#include "viewer/TextureLoading/ImageScaler.h"
#include "viewer/TextureLoading/LoadImageThread.h"

using testsupport::FixturePath;
using Varnok::Pano::ExifHelper;
using Varnok::Pano::ImageScaler;

namespace {

class TextureImageScaler : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::render::SetMaxTextureSizeOverride(16384);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::render::SetMaxTextureSizeOverride(0);
    engine::render::SetSystemMemorySizeOverride(0);
    ImageScaler::Reset();
  }
};

TEST_F(TextureImageScaler, LargestPictureSizePerPanoType) {
  struct Case {
    PanoType type;
    int smallMemory, largeMemory;
  };
  for (const Case& c : {Case{PanoType::SphericalMonoStandard, 4096, 16384},
                        Case{PanoType::SphericalStereoStandard, 4096, 16384},
                        Case{PanoType::SphericalMonoDepthmap, 4096, 16384},
                        Case{PanoType::SphericalStereoDepthmap, 4096, 16384},
                        Case{PanoType::CubeStripMonoHorizontal, 12288, 24576},
                        Case{PanoType::CubeStripStereoHorizontal, 24576, 49152}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    engine::render::SetSystemMemorySizeOverride(1024);
    EXPECT_EQ(ImageScaler::GetMaxTextureSizeForPanoType(c.type), c.smallMemory);
    engine::render::SetSystemMemorySizeOverride(1025);
    EXPECT_EQ(ImageScaler::GetMaxTextureSizeForPanoType(c.type), c.largeMemory);
  }
  for (PanoType type : {PanoType::Unknown, PanoType::VidSphericalMono, PanoType::VidSphericalStereo}) {
    try {
      ImageScaler::GetMaxTextureSizeForPanoType(type);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid PanoType for scaling");
    }
  }
  try {
    ImageScaler::GetMaxTextureSizeForPanoType(static_cast<PanoType>(9));
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("panoType"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("9"), std::string::npos);
  }
}

TEST_F(TextureImageScaler, ScalingIsAnsweredAtOnceAndOnlyAScaleOtherThanOneIsWritten) {
  testsupport::TempDir dir;
  const std::string kept = dir / "kept.jpg", halved = dir / "halved.jpg";
  ImageScaler::ScaleRequests.insert(halved);
  ImageScaler::ScaleImageIfNeeded(kept, 1.0f, 4096);
  ImageScaler::Instance()->OnImageScalingFinished(halved + "|0.5");
  ImageScaler::Instance()->OnImageScalingFinished(dir / "odd.jpg|not a number");
  EXPECT_FALSE(engine::files::FileExists(kept + "_scale"));
  EXPECT_EQ(engine::files::ReadAllText(halved + "_scale"), "0.5");
  EXPECT_FLOAT_EQ(ImageScaler::RatiosHistory.at(kept), 1.0f);
  EXPECT_FLOAT_EQ(ImageScaler::RatiosHistory.at(halved), 0.5f);
  EXPECT_FLOAT_EQ(ImageScaler::RatiosHistory.at(dir / "odd.jpg"), 1.0f);
  EXPECT_TRUE(ImageScaler::ScaleRequests.empty());

  // The master scale is read from the master's file and passed through unchanged.
  auto task = ImageScaler::ScaleImageIfRequired(dir / "right.jpg", halved, 4096, engine::CancellationToken());
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_FLOAT_EQ(task.Result(), 0.5f);
  EXPECT_EQ(engine::files::ReadAllText(dir / "right.jpg_scale"), "0.5");
}

TEST(TextureExif, TagsReadBackAsText) {
  const std::string path = FixturePath("images/exif-warps.jpg");
  std::string value;
  ASSERT_TRUE(ExifHelper::TryGetExifTagFromFile(path, 40091, value));
  EXPECT_EQ(value, "$Hallé%P002%90%0$Exit Ω%P001%-90%5%3%1.5%45");
  ASSERT_TRUE(ExifHelper::TryGetExifTagFromFile(path, 270, value));
  EXPECT_EQ(value, "$Door%pano-7%90%-10 — Fußweg");
  ASSERT_TRUE(ExifHelper::TryGetExifTagFromFile(path, 40092, value));
  EXPECT_EQ(value, R"({"Warps":[],"InfoSpots":[]})");

  EXPECT_FALSE(ExifHelper::TryGetExifTagFromFile(FixturePath("images/small-420.jpg"), 270, value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(ExifHelper::TryGetExifTagFromFile("/nonexistent.jpg", 40091, value));
  EXPECT_EQ(value, "");
}

class TextureThreadedDecode : public texturetest::RenderedEngineTest {};

TEST_F(TextureThreadedDecode, AJpegIsDecodedOnAPoolThreadAndBecomesATextureOnTheMainThread) {
  auto object = engine::Object::Create("LoadImageThread");
  auto loader = object->AddComponent<Varnok::Pano::LoadImageThread>();
  ASSERT_EQ(Varnok::Pano::LoadImageThread::Instance, loader);
  loader->filePath = FixturePath("images/forest.jpg");
  loader->ReadImageAsync();
  EXPECT_FALSE(loader->done);
  ASSERT_TRUE(StepUntil([&] { return loader->done.load(); }));
  ASSERT_TRUE(loader->loadedTex);
  EXPECT_EQ(loader->loadedTex->Width(), 1024);
  EXPECT_EQ(loader->loadedTex->Format(), engine::render::TextureFormat::RGB24);
  EXPECT_FALSE(loader->ThreadInProgress);
  EXPECT_TRUE(texturetest::TileMatches(texturetest::Decoded(loader->filePath), 1, 1, 0, ReadBack(*loader->loadedTex)));

  loader->done = false;
  loader->loadedTex = nullptr;
  loader->filePath = "/nonexistent.jpg";
  loader->ReadImage();
  EXPECT_FALSE(loader->done);
  EXPECT_EQ(loader->loadedTex, nullptr);
  EXPECT_FALSE(loader->ThreadInProgress);
}

TEST(TextureWWWUtils, EscapesTheFileNameWhereverItStands) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"file:///sdcard/My Tours/hall 01.jpg", "file:///sdcard/My Tours/hall%2001.jpg"},
                        Case{"/a/b/plain.jpg", "/a/b/plain.jpg"}, Case{"/x+y/\u00e9.png", "/x%20y/%C3%A9.png"},
                        Case{"/a b/a b", "/a%20b/a%20b"}}) {
    std::string path = c.in;
    WWWUtils::EnsureValidPath(path);
    EXPECT_EQ(path, c.out);
  }
}

}  // namespace
