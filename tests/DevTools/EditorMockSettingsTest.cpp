// The editor-only settings asset: read from the app assets, a default without it, unset
// (and tried again) when it cannot be read.
#include <gtest/gtest.h>

#include "DevTools/EditorMockSettings.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using Varnok::EditorMockSettings;

namespace {

// The assets path and the loaded settings are shared by the whole process. The fixture therefore
// saves the path, points it at a temp directory and drops any loaded instance, then undoes this
// afterwards.
class EditorMockSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = engine::platform::AssetsPath();
    engine::platform::SetAssetsPath(dir_.path());
    EditorMockSettings::Reset();
  }
  void TearDown() override {
    EditorMockSettings::Reset();
    engine::platform::SetAssetsPath(saved_);
  }
  testsupport::TempDir dir_;
  std::string saved_;
};

TEST_F(EditorMockSettingsTest, TheAssetIsReadOnceADefaultStandsInAndAnUnreadableOneLeavesItUnset) {
  auto missing = EditorMockSettings::Instance();
  ASSERT_TRUE(missing) << "a default without the asset";
  EXPECT_FALSE(missing->VrModeEnabled());
  // Drops the default, so the next use looks for the file again.
  EditorMockSettings::Reset();

  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "EditorMockSettings.json", R"({"_vrModeEnabled": true})"));
  auto read = EditorMockSettings::Instance();
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->VrModeEnabled());
  EXPECT_EQ(EditorMockSettings::Instance(), read) << "loaded once";
  EditorMockSettings::Reset();

  // This is valid JSON, but the field holds a string instead of a boolean. That counts as
  // unreadable: no instance and a logged error, not the default.
  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "EditorMockSettings.json", R"({"_vrModeEnabled": "yes"})"));
  testsupport::LogCapture log;
  EXPECT_FALSE(EditorMockSettings::Instance());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "EditorMockSettings"));
  // No Reset comes before this, so the failed attempt itself must not have been remembered.
  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "EditorMockSettings.json", R"({"_vrModeEnabled": false})"));
  ASSERT_TRUE(EditorMockSettings::Instance()) << "the next use tries again";
}

}  // namespace
