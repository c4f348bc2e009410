// The branding state: the icon cascade from gallery to project to profile, the project
// level loaded once per project, and selections that are superseded or lack their project.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/LoginPlugin/UserInfo.h"
#include "viewer/sync/CachedContentLoader.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteProject.h"
#include "viewer/branding/CustomContentManager.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/ui/Sprite.h"
#include "foundation/Directories.h"
#include "foundation/singletons/Coroutiner.h"
#include "support/RenderedEngine.h"
#include "support/TempDir.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"

using namespace Varnok;
using Varnok::Pano::ContentManagerLink;
using CCM = Varnok::CustomContentManager;

namespace {

// Each call returns a new 2x2 sprite, so a test can put it in a slot and later recognise it by
// pointer.
std::shared_ptr<engine::ui::Sprite> AnySprite() {
  return engine::ui::Sprite::FromTexture(
      std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGBA32, false));
}

// Only the id is filled in, and it doubles as the file name: Icon("pwarp.png") on project "proj"
// pairs with PutIcon("proj", "pwarp.png").
std::optional<ContentInfo> Icon(const std::string& file) {
  ContentInfo info;
  info.Id = file;
  return info;
}

// The branding state is static and outlives a test, so SetUp and TearDown both reset it. Tests
// fill the cache folder and the project table, select a gallery, then read the static icons.
class BrandingTest : public testsupport::RenderedEngineTest {
 protected:
  testsupport::TempDir temp;
  std::string cache;
  std::map<std::string, std::shared_ptr<Varnok::Pano::Project>> projects;
  // Counts calls of the GetProject hook, including those that find no project.
  int projectLookups = 0;

  void SetUp() override {
    RenderedEngineTest::SetUp();
    // The path comes first: preferences and directories are re-read after it, and cache is taken
    // last. Folder names are appended to cache directly, so it has to end in a separator.
    engine::platform::SetPersistentDataPath(temp.path());
    engine::PlayerPrefs::Reload();
    Directories::Reinitialize();
    cache = Directories::USER_GALLERIES();
    CCM::Reset();
    // A selection needs a user. Without one it leaves the icons as they were, and the cascade
    // tests would have nothing to observe.
    UserInfo::Set(std::make_shared<UserInfo>());
    // The hook captures this fixture, so it must not outlive the test; TearDown resets the link
    // for that reason.
    ContentManagerLink::GetProject = [this](const std::string& id) -> std::shared_ptr<Varnok::Pano::Project> {
      ++projectLookups;
      auto it = projects.find(id);
      return it == projects.end() ? nullptr : it->second;
    };
  }
  void TearDown() override {
    CCM::Reset();
    ContentManagerLink::Reset();
    UserInfo::Reset();
    engine::PlayerPrefs::Reload();
    RenderedEngineTest::TearDown();
  }

  void PutIcon(const std::string& folder, const std::string& name) {
    engine::files::CreateDirectories(cache + folder);
    // Overwriting lets a test put the same name twice; copy_file would otherwise report an error
    // for the existing file.
    std::filesystem::copy_file(testsupport::FixturePath("images/grey-3x1.png"), cache + folder + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The record and the project share one branding object, so a change through either is seen by
  // both. An id that was not added here makes the hook return null.
  void AddProject(const std::string& id, std::shared_ptr<RemoteCustomSettings> branding) {
    auto remote = std::make_shared<RemoteProject>();
    remote->Id = id;
    remote->CustomSettings = branding;
    auto project = std::make_shared<Varnok::Pano::Project>(remote, nullptr);
    project->CustomSettingsInfo = branding;
    projects[id] = project;
  }

  std::shared_ptr<Varnok::Pano::Gallery> MakeGallery(const std::string& id, const std::string& parent,
                                                     std::shared_ptr<RemoteCustomSettings> branding) {
    RemoteGallery remote;
    remote.Id = id;
    remote.ParentId = parent;
    remote.CustomSettings = branding;
    auto gallery = CachedContentLoader::LoadGallery(remote, cache);
    // Parent and branding are set again on the loaded gallery, so the tests do not depend on what
    // the loader carries over from the record. An empty parent stands for a gallery without a
    // project.
    gallery->ParentId = parent;
    gallery->CustomSettingsInfo = branding;
    return gallery;
  }

  void Select(const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
    Coroutiner::RunCoroutine(CCM::OnGallerySelected(gallery));
    // Twenty frames of 1/60 s give the selection about a third of a second of engine time to
    // finish before the caller looks at the icons.
    for (int i = 0; i < 20; ++i) Step();
  }
  static void Step() { engine::Engine::Get().Step(1.0 / 60); }

  // An icon left out is nullopt, which sends the lookup on to the next level of the cascade.
  static std::shared_ptr<RemoteCustomSettings> Branding(std::optional<ContentInfo> warp,
                                                        std::optional<ContentInfo> infoSpot = std::nullopt) {
    auto b = std::make_shared<RemoteCustomSettings>();
    b->Warp = warp;
    b->InfoSpot = infoSpot;
    return b;
  }
};

TEST_F(BrandingTest, IconsCascadeFromTheGalleryToItsProjectToTheProfile) {
  PutIcon("proj", "pwarp.png");
  PutIcon("own", "gwarp.png");
  AddProject("proj", Branding(Icon("pwarp.png")));
  auto profileWarp = AnySprite();
  CCM::GlobalSettings->Warp = profileWarp;
  CCM::GlobalSettings->InfoSpot = profileWarp;

  // The gallery has no branding, so Warp comes from the project. The project names no info spot,
  // so that icon falls through to the profile.
  Select(MakeGallery("plain", "proj", nullptr));
  ASSERT_TRUE(CCM::Warp);
  EXPECT_EQ(CCM::Warp, CCM::ProjectSettings->Warp) << "the project's icon";
  EXPECT_EQ(CCM::InfoSpot, profileWarp) << "no project icon: the profile's";
  EXPECT_EQ(CCM::loadedProjectId, "proj");

  Select(MakeGallery("own", "proj", Branding(Icon("gwarp.png"))));
  ASSERT_TRUE(CCM::Warp);
  EXPECT_NE(CCM::Warp, CCM::ProjectSettings->Warp) << "the gallery's own icon";
  const auto own = CCM::Warp;
  // Running the cascade again must not drop back to the project's warp, although that one is still
  // loaded.
  CCM::RevalidateIcons();
  EXPECT_EQ(CCM::Warp, own) << "the cascade keeps the gallery's own icon";

  // With the profile emptied and no parent project, no level is left to supply an icon.
  CCM::GlobalSettings->Warp = nullptr;
  CCM::GlobalSettings->InfoSpot = nullptr;
  Select(MakeGallery("alone", "", nullptr));
  EXPECT_EQ(CCM::loadedProjectId, "");
  EXPECT_FALSE(CCM::Warp) << "neither: the built-in icon";
  EXPECT_FALSE(CCM::InfoSpot);
}

TEST_F(BrandingTest, TheProjectLevelLoadsOncePerProject) {
  PutIcon("proj", "pwarp.png");
  AddProject("proj", Branding(Icon("pwarp.png")));
  Select(MakeGallery("a", "proj", nullptr));
  const auto loaded = CCM::ProjectSettings;
  Select(MakeGallery("b", "proj", nullptr));
  // Two selections, one lookup: the second gallery finds "proj" already loaded.
  EXPECT_EQ(projectLookups, 1);
  EXPECT_EQ(CCM::ProjectSettings, loaded);
}

TEST_F(BrandingTest, MissingFilesAndMissingProjectsGiveNoIcon) {
  // The branding names files that were never put into the cache, so the names resolve but the
  // loads find nothing.
  AddProject("proj", Branding(Icon("absent.png")));
  Select(MakeGallery("a", "proj", Branding(std::nullopt, Icon("absent-too.png"))));
  EXPECT_FALSE(CCM::Warp) << "a missing project icon file keeps the built-in icon";
  EXPECT_FALSE(CCM::InfoSpot) << "a missing gallery icon file keeps the built-in icon";

  // The hook returns null for this id. loadedProjectId ends up empty instead of naming a project
  // that never came.
  Select(MakeGallery("b", "not-loaded", nullptr));
  EXPECT_EQ(CCM::loadedProjectId, "");
  EXPECT_FALSE(CCM::Warp);
}

TEST_F(BrandingTest, ASupersededSelectionWritesNothing) {
  PutIcon("first", "w.png");
  Coroutiner::RunCoroutine(CCM::OnGallerySelected(MakeGallery("first", "", Branding(Icon("w.png")))));
  // No frame is stepped between the two starts, so the first selection is overtaken before it gets
  // one. Its icon file does exist, so a missing file cannot explain the empty warp.
  Coroutiner::RunCoroutine(CCM::OnGallerySelected(MakeGallery("second", "", nullptr)));
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_FALSE(CCM::Warp) << "the later selection has no warp icon";
}

TEST_F(BrandingTest, WithoutAUserNothingChanges) {
  UserInfo::Reset();
  auto profileWarp = AnySprite();
  // A marker: selecting an unbranded gallery without a project would normally clear Warp, so its
  // survival shows that the selection wrote nothing.
  CCM::Warp = profileWarp;
  Select(MakeGallery("a", "", nullptr));
  EXPECT_EQ(CCM::Warp, profileWarp);
}

TEST_F(BrandingTest, WipeLeavesTheLinkBranding) {
  CCM::DlinkSplashInfo.tourId = "link";
  CCM::Warp = AnySprite();
  // Set by hand so that Wipe has a project id to clear; no project is registered here.
  CCM::loadedProjectId = "proj";
  CCM::Wipe();
  EXPECT_FALSE(CCM::Warp);
  EXPECT_EQ(CCM::loadedProjectId, "");
  EXPECT_EQ(CCM::DlinkSplashInfo.tourId, "link");
}

}  // namespace
