// Screenshots: the file name from the UTC time, and a real picture of what a camera sees,
// rendered headless into the screenshot folder (made when missing) and reported once.
#include "support/RenderedEngine.h"

#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/image/Codec.h"
#include "engine/render/Camera.h"
#include "support/TempDir.h"
#include "ui/ScreenShotManager.h"

namespace {

using Varnok::ScreenShotManager;

TEST(ScreenShotNameTest, YearMonthDayAndHourTakeTwoDigitsMinutesAndSecondsNone) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* name;
  } cases[] = {{2026, 3, 9, 7, 5, 3, "Screen_26_03_09_07_5_3.jpg"},
               {2031, 12, 31, 23, 59, 58, "Screen_31_12_31_23_59_58.jpg"},
               {2030, 1, 1, 0, 0, 0, "Screen_30_01_01_00_0_0.jpg"}};
  for (const auto& c : cases) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // timegm reads the fields as UTC. mktime would read them as local time, and the names would
    // then depend on the machine's time zone.
    const auto t = std::chrono::system_clock::from_time_t(timegm(&tm));
    EXPECT_EQ(ScreenShotManager::FileName(t), c.name);
  }
}

class ScreenShotTest : public testsupport::RenderedEngineTest {
 protected:
  ScreenShotTest() : RenderedEngineTest(64, 48) {}
  void TearDown() override {
    // The saved handler is static and refers to a local of the test, so it must not outlive the
    // test.
    ScreenShotManager::Reset();
    RenderedEngineTest::TearDown();
  }
  testsupport::TempDir temp;
};

TEST_F(ScreenShotTest, TheCameraIsPhotographedIntoTheScreenshotFolderAtTheEndOfTheFrame) {
  // Redirects the storage into the temporary folder. The screenshot folder below it is not created
  // here.
  engine::platform::SetSharedStorageRoot(temp.path() + "/sdcard");
  engine::Screen::SetSize(64, 48);
  auto camera = engine::Object::Create("Camera")->AddComponent<engine::render::Camera>();
  camera->backgroundColor = {1, 0, 0, 1};
  std::vector<std::string> saved;
  ScreenShotManager::OnScreenshotSaved = [&](const std::string& path) { saved.push_back(path); };
  ScreenShotManager::TakeScreenShot(camera);
  EXPECT_TRUE(saved.empty()) << "taken at the end of the frame";
  Step();
  // The first step takes the picture; this one shows that the request is not carried out again.
  Step();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].rfind(temp.path() + "/sdcard/Oculus/Screenshots/Screen_", 0), 0u) << saved[0];
  const auto decoded = engine::image::DecodeFile(saved[0]);
  ASSERT_TRUE(decoded.error.empty()) << decoded.error;
  EXPECT_EQ(decoded.image.width, 64);
  EXPECT_EQ(decoded.image.height, 48);
  // The centre pixel at three bytes each: (24 * 64 + 32) * 3 = 4704.
  const uint8_t* p = &decoded.image.pixels[(24 * 64 + 32) * 3];
  // Bounds instead of exact values, since JPEG compression shifts colours slightly.
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[1], 60);
  EXPECT_LT(p[2], 60);
  EXPECT_EQ(camera->targetTexture, nullptr) << "the camera draws where it did before";
}

}  // namespace
