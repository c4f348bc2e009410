/*
 * Checks picture records on their own, with no renderer, plug-in or loading process involved.
 * Records are built from a path, a source, a MIME type and a tile grid, and the tests read back
 * what is derived from these: tile counts, the size of the texture array, the file name and the
 * id. One test follows the stored date of a real temporary file, and another writes a record to
 * JSON and reads it into a fresh one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Files.h"
#include "engine/Json.h"
#include "support/TempDir.h"
#include "viewer/content_model/Picture.h"

using Varnok::Pano::FileSource;
using Varnok::Pano::LoadingState;
using Varnok::Pano::LoadState;
using Varnok::Pano::Picture;
using Varnok::Pano::PictureData;

TEST(TexturePictureRecords, TileCountsAndNames) {
  struct Case {
    int cols, rows, wantCols, wantRows;
  };
  // Counts below 1 are raised to 1: 0 x -3 becomes 1 x 1, so the array has one entry instead of
  // none or a negative size.
  for (const Case& c : {Case{6, 1, 6, 1}, Case{12, 1, 12, 1}, Case{0, -3, 1, 1}, Case{1, 2, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows);
    Picture picture("/sdcard/tour/hall_01.jpg", FileSource::Local, "image/jpeg", c.cols, c.rows);
    EXPECT_EQ(picture.TilesCols(), c.wantCols);
    EXPECT_EQ(picture.TilesRows(), c.wantRows);
    ASSERT_TRUE(picture.Textures);
    EXPECT_EQ(picture.Textures->size(), static_cast<size_t>(c.wantCols * c.wantRows));
    EXPECT_EQ(picture.FileName(), "hall_01.jpg");
    EXPECT_EQ(picture.Id, "hall_01");
    EXPECT_EQ(picture.LoadState, LoadState::NotLoaded);
    EXPECT_EQ(picture.LoadingState, LoadingState::NotLoaded);
  }
  PictureData empty;
  EXPECT_EQ(empty.TilesCols(), 1);
  ASSERT_TRUE(empty.Textures);
  EXPECT_EQ(empty.Textures->size(), 1u);
  EXPECT_EQ(empty.Texture(), nullptr);
  empty.SetTilesCols(-5);
  EXPECT_EQ(empty.TilesCols(), 1);
}

TEST(TexturePictureRecords, TextTellsTheFile) {
  PictureData data("/a/b/pano.png", FileSource::Resources, "image/png", 1, 1);
  EXPECT_EQ(data.ToString(), "FileName: pano.png \nFilePath: /a/b/pano.png\nMime: image/png\nLoadingState: NotLoaded");
  Picture picture("/a/b/pano.png", FileSource::Resources, "image/png", 1, 1);
  EXPECT_EQ(picture.ToString(), "/a/b/pano.png");
}

TEST(TexturePictureRecords, ModifiedOnlyForChangedLocalFiles) {
  testsupport::TempDir dir;
  const std::string path = dir / "shot.jpg";
  ASSERT_TRUE(engine::files::WriteAllText(path, "x"));

  // The file exists, but the source is Resources, so no date is stored and the record does not
  // count as modified.
  Picture resources(path, FileSource::Resources, "image/jpeg", 1, 1);
  EXPECT_FALSE(resources.HasBeenModified());
  resources.UpdateLastModDate();
  EXPECT_TRUE(resources.LastModDate.empty());

  Picture local(path, FileSource::Local, "image/jpeg", 1, 1);
  EXPECT_TRUE(local.HasBeenModified()) << "never dated";
  local.UpdateLastModDate();
  EXPECT_FALSE(local.LastModDate.empty());
  EXPECT_FALSE(local.HasBeenModified());

  // The file time moves back, not forward, so a date that merely differs from the stored one must
  // count as a change, even if it is older.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(30));
  EXPECT_TRUE(local.HasBeenModified());
  local.UpdateLastModDate();
  EXPECT_FALSE(local.HasBeenModified());

  std::filesystem::remove(path);
  EXPECT_TRUE(local.HasBeenModified());
}

TEST(TexturePictureRecords, JsonFormLeavesTexturesOutAndFileNameUnread) {
  Picture picture("/p/left.png", FileSource::Local, "image/png", 12, 1);
  // These three fields get values other than those of a new record, so the round trip cannot
  // succeed by leaving defaults in place. The states are written as numbers: Failed as 4, Loaded
  // as 2.
  picture.LastModDate = "2024-05-01 10:00:00";
  picture.LoadState = LoadState::Failed;
  picture.LoadingState = LoadingState::Loaded;
  const auto json = Picture::JsonTable().Write(picture);
  EXPECT_EQ(json.dump(),
            R"({"FileName":"left.png","Mime":"image/png","FilePath":"/p/left.png","FileSource":0,"LoadState":4,)"
            R"("TilesCols":12,"TilesRows":1,"FrameTimes":null,"Id":"left","LastModDate":"2024-05-01 10:00:00",)"
            R"("LoadingState":2})");

  auto edited = json;
  // FileName is written but ignored on reading, so the edited name must not turn up in the record.
  edited["FileName"] = "other.png";
  Picture back;
  Picture::JsonTable().Read(back, edited);
  EXPECT_EQ(back.FileName(), "");
  EXPECT_EQ(back.FilePath, "/p/left.png");
  EXPECT_EQ(back.TilesCols(), 12);
  EXPECT_EQ(back.LoadState, LoadState::Failed);
  EXPECT_EQ(back.LoadingState, LoadingState::Loaded);
  EXPECT_EQ(back.Id, "left");
  // Reading restores the 12 x 1 grid without resizing the array, so after a read Textures->size()
  // and TilesCols() * TilesRows() can differ.
  ASSERT_TRUE(back.Textures);
  EXPECT_EQ(back.Textures->size(), 1u) << "the empty constructor's one entry";
}
