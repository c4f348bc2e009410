/*
 * Operates the drive test screen as a user would: it starts the coroutines behind the buttons and
 * checks the outcome in the server's files, the component's fields and the log. The screen lives
 * in an engine with a real renderer attached, since it draws its buttons and uploads a screenshot.
 * Nothing advances by itself; the helpers step the engine until a progress flag falls or a number
 * of frames has passed. Open has to come before any press, because it creates the component and
 * waits for its drive.
 */
#include "DriveFixture.h"
#include "GoogleDrive/Test/DriveTest.h"
#include "engine/Screen.h"
#include "engine/image/Codec.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

namespace drivetest {
namespace {

class DriveScreenTest : public DriveTest {
 protected:
  std::unique_ptr<engine::render::Renderer> renderer;
  // The leading colons matter: ::DriveTest is the screen component, while plain DriveTest in this
  // namespace is the fixture's base class.
  std::shared_ptr<::DriveTest> screen;

  void SetUp() override {
    DriveTest::SetUp();
    engine::Input::Reset();
    engine::Screen::SetSize(480, 320);
    engine::render::RendererConfig rc;
    rc.width = 480;
    rc.height = 320;
    renderer = std::make_unique<engine::render::Renderer>(rc);
    engine::render::AttachToEngine(*renderer);
    engine::platform::Frame::Install();
  }
  // Takes things down from the users to the used: the screen and engine objects go first, and the
  // engine is detached before the renderer is destroyed, so it is not left pointing at a dead one.
  void TearDown() override {
    screen.reset();
    engine::Engine::Get().Reset();
    engine::imgui::ImGuiLayer::Reset();
    engine::platform::Frame::Uninstall();
    engine::render::DetachFromEngine();
    renderer.reset();
    engine::Input::Reset();
    DriveTest::TearDown();
  }
  void Open() {
    auto object = engine::Object::Create("DriveTest");
    screen = object->AddComponent<::DriveTest>();
    // A fatal assertion in a helper only leaves the helper; the test itself runs on, with screen
    // possibly not ready.
    ASSERT_TRUE(StepUntil([&] { return !screen->initInProgress && screen->drive; }));
  }
  // Takes a pointer to one of the screen's coroutine methods. With a flag it waits for the flag to
  // fall, which relies on the coroutine having raised it by the first check; without one, the 30
  // frames at the end are the whole wait.
  template <class F>
  void Press(F routine, bool* flag = nullptr) {
    screen->StartCoroutine((screen.get()->*routine)());
    if (flag) {
      ASSERT_TRUE(StepUntil([&] { return !*flag; }));
    }
    Step(30);
  }
  // Empty text stands both for no such file on the server and for one that cannot be read.
  std::string TextContent() {
    for (const auto& e : server.Entries())
      if (e.title == "my_text.txt") return engine::files::ReadAllText(e.contentPath).value_or("");
    return {};
  }
};

TEST_F(DriveScreenTest, UnauthorizedDriveKeepsTheDriveButtonsOff) {
  StartServer();
  Open();
  EXPECT_FALSE(screen->drive->IsAuthorized());
  EXPECT_FALSE(screen->CanUploadScreenshot());
  EXPECT_FALSE(screen->CanUseText());
  Step(2);
  EXPECT_GT(engine::imgui::ImGuiLayer::LastVertexCount(), 0);  // the buttons are drawn
  // A press that arrives anyway does nothing.
  Press(&::DriveTest::UploadText);
  EXPECT_TRUE(TextContent().empty());
}

TEST_F(DriveScreenTest, UploadUpdateListAndDownloadAgainstTheStandIn) {
  StartServer();
  GiveToken("token-A", "");
  Open();
  ASSERT_TRUE(screen->CanUseText());

  testsupport::LogCapture log;
  Press(&::DriveTest::UploadText, &screen->uploadTextInProgress);
  auto first = nlohmann::json::parse(TextContent());
  EXPECT_EQ(first["count"], 0);
  EXPECT_TRUE(first.contains("date"));
  EXPECT_TRUE(log.Contains("Upload complete!"));
  Press(&::DriveTest::UploadText, &screen->uploadTextInProgress);
  // The second press finds the file of the first and raises its count from 0 to 1 instead of
  // starting a new one.
  EXPECT_EQ(nlohmann::json::parse(TextContent())["count"], 1);

  Press(&::DriveTest::UploadScreenshot, &screen->uploadScreenshotInProgress);
  ASSERT_NE(screen->file, nullptr);
  // Copied as text, because the next upload may put another object into screen->file.
  const std::string shotId = *screen->file->ID;
  Press(&::DriveTest::UploadScreenshot, &screen->uploadScreenshotInProgress);
  ASSERT_NE(screen->file, nullptr);
  EXPECT_EQ(*screen->file->ID, shotId);  // the same drive file, its content replaced
  auto shot = server.Find(shotId);
  ASSERT_TRUE(shot);
  auto png = engine::image::DecodeFile(shot->contentPath);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.image.width, 480);

  // Fewer than six listed files: the download only says so.
  Press(&::DriveTest::ListFiles);
  ASSERT_NE(screen->myFiles, nullptr);
  // Two text presses and two screenshot presses left one file each, so the list has 2 entries; the
  // four files added below bring it to the 6 that the download needs.
  EXPECT_EQ(screen->myFiles->size(), 2u);
  EXPECT_TRUE(log.Contains("FILE: my_text.txt ID: "));
  Press(&::DriveTest::DwnFile);
  EXPECT_TRUE(log.Contains("fewer than six"));
  for (int i = 0; i < 4; ++i) PutText("f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
  Press(&::DriveTest::ListFiles);
  ASSERT_EQ(screen->myFiles->size(), 6u);
  Press(&::DriveTest::DwnFile);
  // The download takes the sixth entry, index 5, whichever file that is, so the expected text is
  // read from the server by that entry's id.
  EXPECT_TRUE(log.Contains(engine::files::ReadAllText(server.Find(*(*screen->myFiles)[5]->ID)->contentPath).value()));

  // A failed search clears the text flag again.
  server.SetFault({tools::drive::Fault::Kind::Drop, 0, "", "/drive/v2/files", 1});
  Press(&::DriveTest::UploadText, &screen->uploadTextInProgress);
  EXPECT_TRUE(screen->CanUseText());
}

}  // namespace
}  // namespace drivetest
