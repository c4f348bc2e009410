// The road of one pano through the content manager: fade styles, one selection at a time,
// the failure road and video panos on the two players.
#include <cstdlib>

#include "ContentManagerFixture.h"
#include "analytics/KafkaEvents.h"
#include "NetworkService/NetworkService.h"
#include "records/Remote/RemotePanoramic.h"

namespace cmtest {
namespace {

// A fade style and whether it is expected to hide the load behind a cover. The one flag decides
// all the expectations of the test.
struct StyleCase {
  FadeStyle style;
  bool cover;
};

class FadeStyles : public ContentManagerTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FadeStyles, CoverStylesLoadUnderTheCoverDirectStylesCrossFade) {
  auto first = AddPano("first", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(first));
  auto next = AddPano("next", Fixture("images/small-420.jpg"), GetParam().style);
  // These states last only some frames and are over by the time the new pano shows, so each flag
  // is latched as soon as its state is seen once.
  bool readyWhileCovered = false, wasBusy = false, coverSeen = false, viewerFaded = false;
  ContentManager::E_ReadyToViewNewPano += [&](const ContentManager::PanoramicRef& p) {
    // Taken inside the notice itself: under a cover the manager must still be busy when the viewer
    // reports ready, which a check after the wait could no longer tell.
    if (p == next) readyWhileCovered = !manager_->isReady;
  };
  manager_->OnPanoSelected(next);
  ASSERT_TRUE(StepUntil([&] {
    wasBusy = wasBusy || !manager_->isReady;
    // The two cover styles use different means, a full-screen image or the radial fade, so either
    // one counts as a cover.
    coverSeen = coverSeen || coverImage_->color.a > 0.5f || radial_->isFading();
    viewerFaded = viewerFaded || !rig_.manager->IsReadyToViewNewPano();
    return Shows("next");
  }));
  EXPECT_EQ(GetParam().cover, wasBusy);
  EXPECT_EQ(GetParam().cover, coverSeen);
  EXPECT_EQ(GetParam().cover, readyWhileCovered);
  // The exact opposite of the cover flag, so the style None is also expected to make the viewer
  // unready for a while.
  EXPECT_EQ(!GetParam().cover, viewerFaded);  // the viewer's own cross-fade
  EXPECT_LT(coverImage_->color.a, 0.01f);
  EXPECT_EQ(readyFor_.back(), "next");
}

INSTANTIATE_TEST_SUITE_P(Styles, FadeStyles,
                         ::testing::Values(StyleCase{FadeStyle::None, false}, StyleCase{FadeStyle::CrossFade, false},
                                           StyleCase{FadeStyle::Fade3D, false}, StyleCase{FadeStyle::ToBlack, true},
                                           StyleCase{FadeStyle::RadialToBlack, true}));

// A voice command or a session host asking while a pano loads must not leave the viewer
// on the wrong pano: the latest request waits and is taken up once the road is free.
TEST_F(ContentManagerTest, SelectionsWhileOneRunsWaitAndTheLatestIsTakenUpAfterwards) {
  // Only c has a cover style; a and b take the style AddPano gives by default.
  auto a = AddPano("a", Fixture("images/forest.jpg"));
  auto b = AddPano("b", Fixture("images/small-420.jpg"));
  auto c = AddPano("c", Fixture("images/forest.jpg"), FadeStyle::ToBlack);
  std::vector<std::string> selected;
  ContentManager::E_PanoSelected += [&](const ContentManager::PanoramicRef& p) { selected.push_back(p->Id()); };
  manager_->OnPanoSelected(a);
  manager_->OnPanoSelected(a);  // the pano on the road already
  ASSERT_TRUE(StepUntil([&] { return Shows("a") && Idle(); }));
  // Extra frames give a wrongly queued repeat of a the time to raise a second selection before the
  // list is compared.
  Step(10);
  EXPECT_EQ(selected, std::vector<std::string>{"a"});

  manager_->OnPanoSelected(b);
  // One request waits at most. a is stored first, then c takes its place, so the selections read
  // a, b, c with no second a; b is not broken off but runs to its end.
  manager_->OnPanoSelected(a);  // b is loading: waits
  manager_->OnPanoSelected(c);  // and is replaced by the latest
  ASSERT_TRUE(StepUntil([&] { return Shows("c") && Idle(); }));
  Step(10);
  EXPECT_EQ(selected, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(manager_->ViewedPano, c);
  EXPECT_EQ(readyFor_.back(), "c");

  manager_->OnPanoSelected(c);  // already selected: no new road
  Step(5);
  EXPECT_EQ(selected.size(), 3u);
  EXPECT_TRUE(Idle());
}

TEST_F(ContentManagerTest, SelectionLockLetsOnlyForcedSelectionsPass) {
  auto a = AddPano("a", Fixture("images/forest.jpg"));
  // A selection made under the lock is dropped, not kept for later. The lock is still held when
  // LoadPanoById goes through, so it is the forced road that passes and not an unlock.
  manager_->LockContentSelection(Varnok::Locks::Tutorial);
  manager_->OnPanoSelected(a);
  Step(5);
  EXPECT_EQ(manager_->ViewedPano, nullptr);
  manager_->LoadPanoById("a");  // forced
  EXPECT_TRUE(StepUntil([&] { return Shows("a"); }));
}

// The name picks the kind of bad file as well as the test's name, so "missing" has to keep its
// spelling.
struct FailureCase {
  const char* name;
  bool predefined;
};

class FailureRoad : public ContentManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureRoad, KeepsThePanoOnScreenAndDropsTheFailedOneUnlessPredefined) {
  auto shown = AddPano("shown", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(shown));
  // "missing" leads to a path where nothing is written, any other name to a file of plain text, so
  // one case fails on opening and the others on decoding. The std::string around the names makes
  // this a comparison of text and not of pointers.
  std::string file = std::string(GetParam().name) == std::string("missing") ? dir_ / "gone.jpg" : dir_ / "broken.jpg";
  if (file == dir_ / "broken.jpg") {
    ASSERT_TRUE(engine::files::WriteAllText(file, "not a picture at all"));
  }
  auto bad = AddPano("bad", file, FadeStyle::ToBlack, GetParam().predefined);
  ASSERT_NE(bad->ViewObject, nullptr);
  // Drops the notice raised while the first pano was shown, so that front() below is the first one
  // of the failure road.
  readyFor_.clear();
  manager_->OnPanoSelected(bad);
  ASSERT_TRUE(StepUntil([&] { return Idle() && !readyFor_.empty(); }));
  // The manager can be idle while the cover is still fading, hence a wait of its own.
  ASSERT_TRUE(StepUntil([&] { return coverImage_->color.a <= 0.0f; }));  // the cover fades out again
  EXPECT_EQ(manager_->ViewedPano, shown);
  EXPECT_EQ(manager_->SelectedPanoramic, shown);
  // The ready notice names the pano that stayed on screen, not the one that was asked for.
  EXPECT_EQ(readyFor_.front(), "shown");
  EXPECT_TRUE(Varnok::HUDController::IsHUDOpen);
  EXPECT_EQ(manager_->MainLibrary->GetElement("bad") != nullptr, GetParam().predefined);
}

INSTANTIATE_TEST_SUITE_P(Files, FailureRoad,
                         ::testing::Values(FailureCase{"missing", false}, FailureCase{"undecodable", false},
                                           FailureCase{"undecodable", true}),
                         [](const auto& info) {
                           // Test names must be unique within the suite, and "undecodable" occurs
                           // twice; the suffix keeps the two apart.
                           return std::string(info.param.name) + (info.param.predefined ? "Predefined" : "");
                         });

TEST_F(ContentManagerTest, AFailedPanoWithNoneOnScreenOnlyReleasesTheHUDLock) {
  ASSERT_EQ(manager_->ViewedPano, nullptr);
  auto bad = AddPano("bad", dir_ / "gone.jpg", FadeStyle::ToBlack);
  readyFor_.clear();
  // The queue may already hold records from the set-up, so only those added from here on are
  // searched for a PanoEntered.
  const size_t records = Varnok::KafkaAPI::Queued().size();
  manager_->OnPanoSelected(bad);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  Step(10);
  EXPECT_EQ(manager_->ViewedPano, nullptr);
  // front() runs only if the check fails, that is when the list has an entry, so it is not called
  // on an empty list.
  EXPECT_TRUE(readyFor_.empty()) << "ready raised for " << readyFor_.front();
  EXPECT_FALSE(hud_->IsLocked());
  for (size_t i = records; i < Varnok::KafkaAPI::Queued().size(); ++i)
    EXPECT_EQ(dynamic_cast<const Varnok::KafkaEvents::PanoEntered*>(Varnok::KafkaAPI::Queued()[i].get()), nullptr);
}

// Builds a video pano from a record parsed from JSON. The file is named without its ending: "one"
// stands for one.mp4 in the folder. The names are pasted into the text unescaped, so they must not
// contain quotes or backslashes.
std::shared_ptr<VideoPano> MakeVideo(const std::string& id, const std::string& folder, const std::string& file) {
  RemotePanoramic record;
  RemotePanoramic::JsonTable().Read(
      record, engine::json::Json::parse(R"({"Id":")" + id + R"(","Name":")" + id + R"(","Content":{"Id":")" + file +
                                        R"(","Mime":"video/mp4"}})"));
  auto video = std::make_shared<VideoPano>(record, folder + "/", false);
  // Nothing is downloaded here; the status is set by hand so that the pano counts as present on
  // disk.
  video->DownloadStatus = DownloadStatus::Downloaded;
  video->Setup();
  return video;
}

TEST_F(ContentManagerTest, ARefusedVideoTakesTheFailureRoad) {
  auto shown = AddPano("shown", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(shown));
  // No file of this name is ever made in the folder, which is what gets the video refused.
  auto video = MakeVideo("clip", dir_.path(), "no-such-clip");
  video->FadeStyle = FadeStyle::ToBlack;
  manager_->AddContentToLibrary(video);
  readyFor_.clear();
  manager_->OnPanoSelected(video);
  ASSERT_TRUE(StepUntil([&] { return Idle() && !readyFor_.empty(); }));
  EXPECT_TRUE(StepUntil([&] { return coverImage_->color.a <= 0.0f; }));
  EXPECT_EQ(manager_->ViewedPano, shown);
  EXPECT_EQ(readyFor_.front(), "shown");
  EXPECT_FALSE(hud_->IsLocked());
  // A refused video must not keep hold of a player.
  EXPECT_EQ(manager_->PlayerOf(*video), nullptr);
}

TEST_F(ContentManagerTest, VideoPanosAlternateTheTwoPlayers) {
  // Two seconds of plain red at 10 frames per second, 20 frames of 32 x 16. The command ends in an
  // open quote, closed after the path is appended. It needs ffmpeg with libx264 on the machine,
  // and the asserts stop the test without it.
  const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=32x16:r=10:d=2 -c:v libx264 -pix_fmt yuv420p '";
  ASSERT_EQ(std::system((make + dir_ / "one.mp4" + "'").c_str()), 0);
  ASSERT_EQ(std::system((make + dir_ / "two.mp4" + "'").c_str()), 0);
  auto one = MakeVideo("one", dir_.path(), "one");
  auto two = MakeVideo("two", dir_.path(), "two");
  manager_->AddContentToLibrary(one);
  manager_->AddContentToLibrary(two);
  manager_->OnPanoSelected(one);
  ASSERT_TRUE(StepUntil([&] { return Shows("one"); }));
  EXPECT_EQ(manager_->PlayerOf(*one), manager_->vidPlayerOne);  // the first video of a run
  EXPECT_TRUE(manager_->vidPlayerOne->IsPlaying());
  manager_->OnPanoSelected(two);
  ASSERT_TRUE(StepUntil([&] { return Shows("two"); }));
  // The second video can't take the first player, which holds its media until this one is ready.
  EXPECT_EQ(manager_->PlayerOf(*two), manager_->vidPlayerTwo);
  EXPECT_FALSE(manager_->vidPlayerOne->HasMedia());  // closed when the next one was ready
  EXPECT_TRUE(manager_->vidPlayerTwo->HasMedia());
  auto still = AddPano("still", Fixture("images/forest.jpg"));
  ASSERT_TRUE(ShowPano(still));
  // A still pano closes the player of the last video too, not only a following video.
  EXPECT_FALSE(manager_->vidPlayerTwo->HasMedia());
}

TEST_F(ContentManagerTest, AWarpSelectsItsDestinationWithItsLandingAngle) {
  auto a = AddPano("a", Fixture("images/forest.jpg"));
  auto b = MakePano("b", Fixture("images/small-420.jpg"));
  auto warp = std::make_shared<Warp>();
  warp->DestinationId = "b";
  warp->IsAngleSet = true;
  warp->LandingAngle = 30;
  a->Warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>(1, warp);
  // Run again because the warps were added after AddPano.
  a->Setup();
  manager_->AddContentToLibrary(b);
  ASSERT_TRUE(ShowPano(a));
  warp->DestinationPanoramic = b;
  // A warp chosen under the lock is ignored for good: after the unlock it has to be selected again
  // before b shows.
  manager_->LockWarps(Varnok::Locks::SpectateMode);
  manager_->OnWarpSelected(warp);
  Step(3);
  EXPECT_EQ(manager_->ViewedPano, a);
  manager_->UnlockWarps(Varnok::Locks::SpectateMode);
  manager_->OnWarpSelected(warp);
  ASSERT_TRUE(StepUntil([&] { return Shows("b"); }));
  // b has no landing angle of its own: the viewer turned to the warp's, once.
  EXPECT_FALSE(b->OverridePanoLandingAngle());
  // The turn is read from the property published for the local player. std::get throws if the
  // value is held as anything but a float.
  const auto& props = Networking::NetworkService::LocalPlayer().CustomProperties();
  auto turned = props.find("AvatarViewCorrection");
  ASSERT_NE(turned, props.end());
  EXPECT_FLOAT_EQ(std::get<float>(turned->second), 30);
}

}  // namespace
}  // namespace cmtest
