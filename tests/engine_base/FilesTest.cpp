/*
 * Checks the file helpers inside a fresh temporary folder: a write replaces the whole content and
 * leaves a single entry behind, and a failed write or read shows in the return value.
 */
#include <gtest/gtest.h>

#include "engine/Files.h"
#include "support/TempDir.h"

using namespace engine::files;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  testsupport::TempDir dir;
  auto p = dir / "a.json";
  ASSERT_TRUE(WriteAllText(p, "first, longer content"));
  ASSERT_TRUE(WriteAllText(p, "second"));
  EXPECT_EQ(*ReadAllText(p), "second");
  EXPECT_EQ(ListFiles(dir.path()).size(), 1u);
}

TEST(Files, FailedWriteKeepsOldFileAndReportsFailure) {
  testsupport::TempDir dir;
  // The folders above the file do not exist, and the write does not create them.
  EXPECT_FALSE(WriteAllText(dir / "missing/sub/a.txt", "x"));
  ASSERT_TRUE(CreateDirectories(dir / "d"));
  EXPECT_FALSE(WriteAllText(dir / "d", "x"));  // a folder is in the way
  EXPECT_TRUE(DirectoryExists(dir / "d"));
  EXPECT_FALSE(ReadAllText(dir / "nope").has_value());
}
