/*
 * Checks where the data folders lie, when they are created and how the gallery folder follows the
 * current user. The paths are worked out at first use from the persistent data folder and then
 * kept, so moving that folder has an effect only after Reinitialize. The user's gallery path is
 * instead worked out at each call from a source function the fixture supplies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Directories.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "support/TempDir.h"

using Varnok::Directories;

namespace {

// Each test gets a fresh persistent data folder; the paths are fixed again from it.
class DirectoriesTest : public ::testing::Test {
 protected:
  // The data path is set before anything asks for a folder, because the first use fixes the paths.
  // The user source captures this, so it may be called only while the fixture is alive.
  void SetUp() override {
    engine::platform::SetPersistentDataPath(dir_.path());
    Directories::Reset();
    Directories::SetCurrentUserSource([this] { return user_; });
  }
  void TearDown() override { Directories::Reset(); }

  // The order matters: the tests compare it with a fixed list and take index 0 to be the
  // thumbnails folder. Calling it also counts as the first use.
  static std::vector<std::string> All() {
    return {Directories::THUMBNAILS(), Directories::PANOS(),        Directories::REMOTE_GALLERIES_BASE(),
            Directories::PACKAGES(),   Directories::GDRIVE_PANOS(), Directories::USER_PROFILES(),
            Directories::HEATMAPS(),   Directories::KAFKA_CACHE_DIR()};
  }
  void SetUser(const std::string& name) { user_ = name; }

  testsupport::TempDir dir_;
  // No value means that nobody is signed in, which differs from a user with an empty name.
  std::optional<std::string> user_;
};

TEST_F(DirectoriesTest, FirstUseFixesTheEightPathsAndCreatesTheirFolders) {
  const std::string root = dir_.path();
  EXPECT_EQ(All(), (std::vector<std::string>{root + "/Thumbnails/", root + "/Panos/", root + "/Remote/",
                                             root + "/Packages/", root + "/GDrive/", root + "/UserProfile/",
                                             root + "/Heatmaps/", root + "/Temp/Cache/"}));
  for (auto& p : All()) EXPECT_TRUE(engine::files::DirectoryExists(p)) << p;
}

TEST_F(DirectoriesTest, AFolderThatCannotBeCreatedDoesNotStopTheOthers) {
  // A plain file already holds the name, so a folder of that name cannot be created there.
  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "Thumbnails", "in the way"));
  Directories::Reinitialize();
  auto all = All();
  EXPECT_FALSE(engine::files::DirectoryExists(all[0]));
  for (size_t i = 1; i < all.size(); ++i) EXPECT_TRUE(engine::files::DirectoryExists(all[i])) << all[i];
}

TEST_F(DirectoriesTest, ReinitializeFollowsANewDataFolderFromTheNextUse) {
  auto before = Directories::THUMBNAILS();
  testsupport::TempDir other;
  engine::platform::SetPersistentDataPath(other.path());
  Directories::Reinitialize();
  // A second call in a row, with no use in between, changes nothing.
  Directories::Reinitialize();
  EXPECT_FALSE(engine::files::Exists(other / "Thumbnails"));  // nothing is made before the next use

  EXPECT_EQ(Directories::THUMBNAILS(), other.path() + "/Thumbnails/");
  EXPECT_NE(Directories::THUMBNAILS(), before);
  // Asking for the thumbnails path alone has created the cache folder too, so one use makes the
  // whole set.
  EXPECT_TRUE(engine::files::DirectoryExists(other / "Temp/Cache"));
}

TEST_F(DirectoriesTest, UserGalleriesFollowTheCurrentUser) {
  // Without a user the path is the shared base folder itself.
  EXPECT_EQ(Directories::USER_GALLERIES(), Directories::REMOTE_GALLERIES_BASE());
  EXPECT_EQ(Directories::USER_GALLERIES(), dir_.path() + "/Remote/");

  SetUser("user1");
  EXPECT_EQ(Directories::USER_GALLERIES(), dir_.path() + "/Remote/user1/");
  EXPECT_FALSE(engine::files::DirectoryExists(Directories::USER_GALLERIES()));  // not created here

  user_.reset();
  EXPECT_EQ(Directories::USER_GALLERIES(), Directories::REMOTE_GALLERIES_BASE());
}

TEST_F(DirectoriesTest, AHostileUserNameStaysOneFolderDirectlyUnderRemote) {
  const std::string base = Directories::REMOTE_GALLERIES_BASE();
  // The explicit length 3 keeps the zero byte inside the name; without it the string would end
  // after a.
  const std::string names[] = {"..", ".", "../x", "/abs", "a/b", std::string("a\0b", 3), "", "..\\..", "%2E%2E"};
  std::vector<std::string> folders;
  for (auto& name : names) {
    SetUser(name);
    auto path = Directories::USER_GALLERIES();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(path.rfind(base, 0), 0u) << path;
    ASSERT_EQ(path.back(), '/');
    // Cuts off the base and the closing slash, so for /Remote/user1/ it leaves user1. What is left
    // must be a single folder name.
    auto folder = path.substr(base.size(), path.size() - base.size() - 1);
    EXPECT_TRUE(engine::paths::IsSafeName(folder)) << folder;
    // Different names must give different folders, or two users would share their galleries.
    for (auto& seen : folders) EXPECT_NE(seen, folder);
    folders.push_back(folder);
  }
}

}  // namespace
