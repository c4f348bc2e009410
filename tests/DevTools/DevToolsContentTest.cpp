// The developer tools over a live content manager: load-time toasts between a pano's
// selection and its display, the pano reload of the texture switches, and the downloader
// switch, which acts only while a content manager exists.
#include "DevTools/DevModeController.h"
#include "DevTools/LoadTimeNotifier.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/ui/Canvas.h"
#include "foundation/Settings/SettingsManager.h"
#include "ui/widgets/Toast.h"
#include "../viewer/ContentManagement/ContentManagerFixture.h"

namespace cmtest {
namespace {

// Adds a toast and a bare developer panel to the content manager fixture. The panel has no
// buttons, so the tests call its handlers directly.
class DevToolsContentTest : public ContentManagerTest {
 protected:
  std::shared_ptr<Varnok::FlatToast> toast;
  std::shared_ptr<Varnok::DevModeController> panel;

  void SetUp() override {
    // The base fixture comes first, because the objects below are created in the engine it
    // prepares.
    ContentManagerTest::SetUp();
    Varnok::LoadTimeNotifier::Reset();
    auto canvas = engine::Object::Create("ToastCanvas");
    engine::ui::RectTransform::Of(canvas);
    canvas->AddComponent<engine::ui::Canvas>();
    auto o = engine::Object::Create("FlatToast", canvas);
    engine::ui::RectTransform::Of(o);
    o->AddComponent<engine::ui::CanvasGroup>();
    auto label = engine::Object::Create("FlatToastText", o);
    engine::ui::RectTransform::Of(label);
    label->AddComponent<engine::ui::Text>();
    // FlatToast is added last, when its canvas group and its text child are already in place.
    toast = o->AddComponent<Varnok::FlatToast>();
    panel = engine::Object::Create("DevPanel")->AddComponent<Varnok::DevModeController>();
    Step(2);
  }
  // These switches are static and outlive the engine's objects, so a test that turns them on must
  // not leave them on for the next.
  void TearDown() override {
    Varnok::LoadTimeNotifier::Reset();
    Varnok::RemoteContentLoaderV2::UseSystemDownloader = false;
    Varnok::GlobalCustomContentDownloader::UseSystemDownloader = false;
    ContentManagerTest::TearDown();
  }
  std::string ToastText() const { return toast->text() ? toast->text()->text : std::string(); }
  // A toast still waiting in the queue counts too, so a wait for silence does not end between two
  // toasts.
  bool Toasting() const { return toast->isDisplayingToast() || toast->queuedCount() > 0; }
};

TEST_F(DevToolsContentTest, LoadTimeToastsFollowEachShownPanoUntilSwitchedOff) {
  auto a = AddPano("a", Fixture("images/forest.jpg"));
  auto b = AddPano("b", Fixture("images/city-512.jpg"));
  panel->ToggleLoadTimesNotifications(true);
  EXPECT_TRUE(Varnok::LoadTimeNotifier::Enabled());
  EXPECT_TRUE(Varnok::SettingsManager::CurrentDevSettings()->NotifyLoadTimes());
  ASSERT_TRUE(ShowPano(a));
  // Only the start of the text is compared, because the measured time differs from run to run.
  ASSERT_TRUE(StepUntil([&] { return ToastText().rfind("Pano loading time: ", 0) == 0; }));
  // The first pano's toast must be gone completely, or it could be taken for one of the second
  // pano.
  ASSERT_TRUE(StepUntil([&] { return !Toasting(); }));

  panel->ToggleLoadTimesNotifications(false);
  EXPECT_FALSE(Varnok::LoadTimeNotifier::Enabled());
  // The label may keep its last text after the toast has gone, so it is emptied to make the final
  // check meaningful.
  toast->text()->text.clear();
  ASSERT_TRUE(ShowPano(b));
  // Gives a late toast 120 more steps to appear before its absence is accepted.
  Step(120);
  EXPECT_FALSE(Toasting());
  EXPECT_EQ(ToastText(), "");
}

TEST_F(DevToolsContentTest, MipMapSwitchReloadsTheShownPanoAndKeepsItInView) {
  auto a = AddPano("a", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(a));
  const bool before = Varnok::SettingsManager::CurrentDevSettings()->MipMaps();
  panel->ToggleMipMaps(!before);
  EXPECT_EQ(Varnok::SettingsManager::CurrentDevSettings()->MipMaps(), !before);
  // The pano leaves memory and comes back with the new texture settings.
  bool released = !a->IsLoaded();
  // Being loaded at the end does not prove a reload, so the loop remembers whether the pano was
  // ever seen unloaded. The release may already happen inside ToggleMipMaps, hence the sample
  // taken before the first step. It gives up after 600 steps.
  for (int i = 0; i < 600 && !(released && a->IsLoaded()); ++i) {
    Step();
    released = released || !a->IsLoaded();
  }
  EXPECT_TRUE(released);
  EXPECT_TRUE(a->IsLoaded());
  Step(10);
  EXPECT_TRUE(Shows("a"));
}

TEST_F(DevToolsContentTest, DownloaderSwitchReachesBothDownloadersOnlyWithAContentManager) {
  panel->OnDownloaderToggleChanged(true);
  EXPECT_TRUE(Varnok::SettingsManager::CurrentDevSettings()->UseSystemDownloader());
  EXPECT_TRUE(Varnok::RemoteContentLoaderV2::UseSystemDownloader);
  EXPECT_TRUE(Varnok::GlobalCustomContentDownloader::UseSystemDownloader);

  engine::DestroyImmediate(manager_->gameObject());
  // The setting follows the switch even without a manager, but both static flags are not written;
  // the loader's flag still holds the true from the first half.
  panel->OnDownloaderToggleChanged(false);
  EXPECT_FALSE(Varnok::SettingsManager::CurrentDevSettings()->UseSystemDownloader());
  EXPECT_TRUE(Varnok::RemoteContentLoaderV2::UseSystemDownloader);  // no manager: left alone
  // Nor do load-time notices start without one.
  Varnok::LoadTimeNotifier::EnableNotifications();
  EXPECT_FALSE(Varnok::LoadTimeNotifier::Enabled());
}

}  // namespace
}  // namespace cmtest
