// Screenshots: what the camera sees, written as a JPEG in the screenshot folder, with its
// analytics record and the media scan.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Platform.h"
#include "engine/image/Codec.h"
#include "engine/platform/MediaScanner.h"
#include "engine/platform/PlatformState.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderTexture.h"
#include "foundation/Directories.h"
#include "support/LogCapture.h"
#include "support/PixelSupport.h"
#include "support/RenderedEngine.h"
#include "support/TempDir.h"
#include "uishell/UiShellState.h"
#include "uishell/widgets/ScreenShotManager.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/content_model/Pano.h"

using namespace Varnok;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

// 07:05:03 UTC on 9 March 2026, plus `seconds`.
Clock::time_point At(int seconds = 0) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 mean March 2026. timegm reads the
  // fields as UTC, where mktime would use the machine's time zone.
  t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 9, t.tm_hour = 7, t.tm_min = 5, t.tm_sec = 3;
  return Clock::from_time_t(timegm(&t)) + std::chrono::seconds(seconds);
}

// The record queue, the scanned paths and the storage root are process-wide and the tests compare
// exact counts, so both SetUp and TearDown reset them.
class Screenshots : public testsupport::RenderedEngineTest {
 protected:
  static constexpr int kWidth = 96, kHeight = 64;
  Screenshots() : RenderedEngineTest(kWidth, kHeight) {}

  testsupport::TempDir storage;
  std::string savedStorage;

  void SetUp() override {
    RenderedEngineTest::SetUp();
    ResetUiShellState();
    engine::platform::ResetState();
    KafkaAPI::Reset();
    engine::Screen::SetSize(kWidth, kHeight);
    savedStorage = engine::platform::SharedStorageRoot();
    engine::platform::SetSharedStorageRoot(storage.path());
    // Follows the change of root, so that directoryPath() lies under this test's temporary
    // storage.
    Directories::Reinitialize();
    // The clock stands still, which makes file names predictable and puts all pictures of a test
    // into the same second, so they compete for one name.
    ScreenShotManager::SetClock([] { return At(); });
  }
  void TearDown() override {
    ResetUiShellState();
    engine::platform::ResetState();
    KafkaAPI::Reset();
    engine::platform::SetSharedStorageRoot(savedStorage);
    Directories::Reinitialize();
    RenderedEngineTest::TearDown();
  }

  // A camera inside a sphere painted in four colour bands, so the picture has a top, a
  // bottom, a left and a right.
  std::shared_ptr<engine::render::Camera> Scene() {
    auto cameraObject = engine::Object::Create("ScreenShotCamera");
    auto camera = cameraObject->AddComponent<engine::render::Camera>();
    camera->nearClipPlane = 0.1f;
    camera->fieldOfView = 90;
    // Red changes between the left and right halves of the texture and green between its two
    // vertical halves, while blue alternates from texel to texel. A mirrored or flipped picture
    // therefore differs strongly from the frame.
    auto texture = Keep(testsupport::MakeTexture(8, 8, [](int x, int y) {
      return testsupport::Rgb{x < 4 ? 220 : 30, y < 4 ? 200 : 40, (x + y) % 2 ? 160 : 60};
    }));
    auto sphere = engine::Object::Create("Sphere");
    sphere->AddComponent<engine::render::MeshFilter>()->mesh = KeepMesh(engine::render::MakeInsideOutSphere(5));
    auto material = std::make_shared<engine::render::Material>("Unlit/TwoSlotBlend");
    material->SetMainTexture(texture);
    sphere->AddComponent<engine::render::MeshRenderer>()->SetMaterial(material);
    sphere->localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    return camera;
  }

  static std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    // A missing folder gives an empty list instead of an exception. The sort is needed because
    // directory iteration has no defined order.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Picks the screenshot records out of the queue by type, so other events do not disturb the
  // counts. Reading does not empty the queue, so the result grows over a test.
  static std::vector<std::shared_ptr<const KafkaEvents::ScreenshotTaken>> Records() {
    std::vector<std::shared_ptr<const KafkaEvents::ScreenshotTaken>> out;
    for (auto& r : KafkaAPI::Queued())
      if (auto s = std::dynamic_pointer_cast<const KafkaEvents::ScreenshotTaken>(r)) out.push_back(s);
    return out;
  }
};

TEST(ScreenshotNames, TwoDigitDatePartsAndUnpaddedMinutesAndSeconds) {
  EXPECT_EQ(ScreenShotManager::FileNameFor(At()), "Screen_26_03_09_07_5_3.jpg");
  // 6 * 60 + 7 seconds take 07:05:03 to 07:11:10; the minute and second now have two digits of
  // their own.
  EXPECT_EQ(ScreenShotManager::FileNameFor(At(6 * 60 + 7)), "Screen_26_03_09_07_11_10.jpg");
  // The hour keeps two digits past noon and the year wraps to two.
  EXPECT_EQ(ScreenShotManager::FileNameFor(At(-7 * 3600 - 5 * 60 - 3 + 23 * 3600 + 59 * 60 + 59)),
            "Screen_26_03_09_23_59_59.jpg");
}

TEST_F(Screenshots, TheFileHoldsTheFrameTheCameraDrawsAndIsRecordedAndScanned) {
  auto camera = Scene();
  // Draws one ordinary frame first and keeps it as the reference. It is reduced to three channels
  // to match the decoded JPEG, which has no alpha.
  Step();
  const auto frame = engine::image::WithChannels(renderer_->ReadFrame(), 3);

  ScreenShotManager::TakeScreenShot(camera);
  EXPECT_FALSE(fs::exists(ScreenShotManager::directoryPath())) << "written at the end of the frame, not at once";
  Step();
  // One Step is enough to finish the capture, so the file, the record and the scan can be checked
  // straight away.
  EXPECT_EQ(ScreenShotManager::RunningCaptures(), 0);

  const std::string path = ScreenShotManager::directoryPath() + "Screen_26_03_09_07_5_3.jpg";
  EXPECT_EQ(ScreenShotManager::directoryPath(), storage.path() + "/Oculus/Screenshots/");
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = engine::image::DecodeJpeg(bytes, 3);
  ASSERT_TRUE(decoded) << decoded.error;
  // The sizes are asserted because the loop below indexes both images with kWidth and kHeight.
  ASSERT_EQ(decoded.image.width, kWidth);
  ASSERT_EQ(decoded.image.height, kHeight);

  // JPEG at quality 75 moves each channel a little, never the picture's layout.
  double totalError = 0;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(decoded.image.At(x, y)[c]) - int(frame.At(x, y)[c]));
        totalError += d;
        worst = std::max(worst, d);
      }
  // The mean over 96 * 64 * 3 = 18432 samples catches a general shift in colour, and the worst
  // sample catches a local fault. In the texture's own values a left-right swap would set red 220
  // against 30, a difference of 190 and well over the limit of 100.
  EXPECT_LT(totalError / (kWidth * kHeight * 3), 6.0);
  EXPECT_LT(worst, 100);

  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0]->gallery_id.has_value()) << "no gallery is selected";
  EXPECT_EQ(engine::android::MediaScannerConnection::Scanned(), std::vector<std::string>{path});
  // The camera draws to the screen again.
  EXPECT_EQ(camera->targetTexture, nullptr);
}

TEST_F(Screenshots, TheRecordNamesThePanoOnScreenNotOneStillLoading) {
  auto camera = Scene();
  auto manager = Varnok::Pano::ContentManager::Instance();
  // Only the id matters for the record; the other arguments are fillers.
  auto pano = [](const std::string& id) {
    return std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, Varnok::Pano::PanoType::SphericalMonoStandard, nullptr,
                                                nullptr, nullptr, nullptr, false, Varnok::Pano::ContentAttribute::None);
  };
  Step();
  // The two ids differ on purpose: the record must take the viewed one although another is already
  // selected.
  manager->ViewedPano = pano("shown");
  manager->SelectedPanoramic = pano("loading");
  ScreenShotManager::TakeScreenShot(camera);
  Step();
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0]->pano_id);
  EXPECT_EQ(records[0]->pano_id->value, "shown");
}

TEST_F(Screenshots, TheCamerasOwnTargetComesBack) {
  auto camera = Scene();
  // A target of another size than the screen, set by the camera's owner. The capture must restore
  // this very object, not just clear the field.
  auto own = Keep(std::make_shared<engine::render::RenderTexture>(32, 32, 16));
  camera->targetTexture = own;
  ScreenShotManager::TakeScreenShot(camera);
  Step();
  EXPECT_EQ(camera->targetTexture, own);
  EXPECT_EQ(FilesIn(ScreenShotManager::directoryPath()).size(), 1u);
}

TEST_F(Screenshots, PicturesWithinOneSecondAllKeepTheirOwnFile) {
  auto camera = Scene();
  // Three captures are pending in the same frame, so their names must differ from each other. The
  // fourth, a frame later, must also avoid the files already written.
  for (int i = 0; i < 3; ++i) ScreenShotManager::TakeScreenShot(camera);
  Step();
  ScreenShotManager::TakeScreenShot(camera);
  Step();
  // The plain name sorts first because '.' comes before '_'. The numbering of further pictures
  // starts at 2.
  EXPECT_EQ(FilesIn(ScreenShotManager::directoryPath()),
            (std::vector<std::string>{"Screen_26_03_09_07_5_3.jpg", "Screen_26_03_09_07_5_3_2.jpg",
                                      "Screen_26_03_09_07_5_3_3.jpg", "Screen_26_03_09_07_5_3_4.jpg"}));
  EXPECT_EQ(Records().size(), 4u);
  EXPECT_EQ(engine::android::MediaScannerConnection::Scanned().size(), 4u);
}

TEST_F(Screenshots, AFailedWriteSkipsRecordAndScanAndAFailedScanKeepsBoth) {
  auto camera = Scene();
  // A file where the folder should be: nothing can be written.
  fs::create_directories(storage.path() + "/Oculus");
  // The temporary stream is closed at the end of the statement, so a plain file now occupies the
  // folder's path.
  std::ofstream(storage.path() + "/Oculus/Screenshots") << "in the way";
  testsupport::LogCapture log;
  ScreenShotManager::TakeScreenShot(camera);
  Step();
  // Record and scan depend on a successful write, so neither may appear; only a warning is logged.
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(engine::android::MediaScannerConnection::Scanned().empty());
  EXPECT_GE(log.Count(engine::LogLevel::Warning), 1);

  // With the obstacle gone the next capture can create the folder itself.
  fs::remove(storage.path() + "/Oculus/Screenshots");
  engine::android::MediaScannerConnection::SetFailure("java.lang.SecurityException");
  ScreenShotManager::TakeScreenShot(camera);
  Step();
  // The scan runs into the failure set above, yet the file stays and its record is still queued.
  EXPECT_EQ(FilesIn(ScreenShotManager::directoryPath()).size(), 1u);
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(Screenshots, ACameraGoneBeforeTheEndOfTheFrameTakesNoPicture) {
  auto camera = Scene();
  ScreenShotManager::TakeScreenShot(camera);
  // The local pointer still holds the component after its object is destroyed, so the pending
  // capture cannot go by a non-null pointer alone to decide whether the camera is usable.
  engine::DestroyImmediate(camera->gameObject());
  Step();
  EXPECT_TRUE(FilesIn(ScreenShotManager::directoryPath()).empty());
  EXPECT_TRUE(Records().empty());
}

}  // namespace
