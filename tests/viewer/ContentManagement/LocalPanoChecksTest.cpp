// The synchronous checks of local panos: the same rules as the asynchronous road, with the
// thumbnails made at once.
#include <filesystem>

#include "ContentManagerFixture.h"
#include "viewer/local/LocalPanoList.h"
#include "viewer/local/PanoValidator.h"

namespace cmtest {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Ids(const std::vector<std::shared_ptr<Varnok::Pano::Pano>>& panos) {
  std::vector<std::string> ids;
  for (auto& p : panos) ids.push_back(p->Id());
  return ids;
}

TEST_F(ContentManagerTest, TheSynchronousChecksPassStandardPanosWithTheirFilesAndMakeMissingThumbnails) {
  engine::files::CreateDirectories(dir_ / "pics");
  for (auto name : {"plain", "gone", "strip"}) fs::copy_file(Fixture("images/forest.jpg"), dir_ / ("pics/" + std::string(name) + ".jpeg"));
  fs::copy_file(Fixture("images/exif-room.jpg"), dir_ / "pics/warped.jpeg");  // one warp in its title
  ASSERT_TRUE(engine::files::WriteAllText(dir_ / "pics/broken.jpeg", "not a picture"));

  // A changed picture has its warps read again whatever its type says, and a new thumbnail.
  auto warped = MakePano("warped", dir_ / "pics/warped.jpeg");
  warped->Image()->Mime = "image/png";
  // An unchanged picture whose thumbnail file went is given a new one.
  auto plain = MakePano("plain", dir_ / "pics/plain.jpeg");
  ASSERT_TRUE(PanoValidator::TryUpdatePano(plain));
  ASSERT_TRUE(PanoValidator::IsThumbnailValid(plain->Thumbnail()));
  fs::remove(plain->Thumbnail()->FilePath);
  EXPECT_FALSE(PanoValidator::IsThumbnailValid(plain->Thumbnail()));
  auto gone = MakePano("gone", dir_ / "pics/gone.jpeg");
  fs::remove(dir_ / "pics/gone.jpeg");
  auto strip = MakePano("strip", dir_ / "pics/strip.jpeg");
  strip->PanoType = PanoType::CubeStripMonoHorizontal;  // only standard spherical panos pass
  auto broken = MakePano("broken", dir_ / "pics/broken.jpeg");

  LocalPanoList list;
  list.Panos = {warped, gone, plain, strip, broken};
  EXPECT_EQ(Ids(list.LoadValidPanos()), (std::vector<std::string>{"warped", "plain"}));
  ASSERT_TRUE(warped->Warps);
  ASSERT_EQ(warped->Warps->size(), 1u);
  EXPECT_EQ((*warped->Warps)[0]->DestinationId, "hall");
  warped->PanoType = PanoType::Unknown;
  EXPECT_FALSE(PanoValidator::ValidatePano(warped)) << "by type first";
  EXPECT_TRUE(PanoValidator::IsThumbnailValid(warped->Thumbnail()));
  EXPECT_FALSE(warped->Image()->HasBeenModified());
  EXPECT_TRUE(PanoValidator::IsThumbnailValid(plain->Thumbnail()));
  EXPECT_FALSE(PanoValidator::TryUpdatePano(broken));
  EXPECT_FALSE(PanoValidator::ValidatePano(nullptr));
  EXPECT_FALSE(PanoValidator::IsThumbnailValid(nullptr));
  EXPECT_TRUE(LocalPanoList().LoadValidPanos().empty());
}

}  // namespace
}  // namespace cmtest
