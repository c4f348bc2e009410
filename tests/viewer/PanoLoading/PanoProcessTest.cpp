// The pano load and unload processes on the real plug-ins: chain order, retries, the wait
// for the viewer's ready notice and its cancellation, the depth-map and cube-strip
// differences, and the image spots of video panos.
#include "PanoLoadingFixture.h"
#include "support/PixelSupport.h"
#include "viewer/PanoLoading/DepthmapPanoProcesses.h"
#include "viewer/PanoLoading/SphericalPanoProcesses.h"
#include "viewer/PanoLoading/VideoPanoImageSpotProcesses.h"
#include "viewer/PanoLoading/VstripPanoProcesses.h"
#include "viewer/TextureLoading/TextureUnloader.h"

using namespace panotest;
using namespace Varnok::Pano;
using Names = std::vector<std::string>;

namespace {

// Holds the shortcuts the tests below share. A process started here reports through an Answer: its
// count rises with each response, so zero means still waiting and more than one would mean a
// double answer.
class PanoProcesses : public PanoLoadingTest {
 protected:
  std::shared_ptr<Answer> LoadSpherical(const PanoRef& pano) {
    return RunLoad<LoadSphericalPanoIntoMemoryProcess>(std::make_shared<LoadSphericalPanoIntoMemoryRequest>(pano, true));
  }
  std::shared_ptr<Answer> UnloadSpherical(const PanoRef& pano, bool async) {
    return RunUnload<UnloadSphericalPanoFromMemoryProcess>(
        std::make_shared<UnloadSphericalPanoFromMemoryRequest>(pano, async));
  }
  // Steps the engine until a response has arrived. It accepts a count above one, which is why
  // tests that care about a single answer check the count again.
  bool Settled(const std::shared_ptr<Answer>& answer) {
    return StepUntil([&] { return answer->count > 0; });
  }
};

TEST_F(PanoProcesses, SphericalLoadTakesPictureThenSpotsThenFramesAndReleasesThemAll) {
  auto pano = Spherical("a");
  // The two spots use different files so that their places in the recorded load order can be told
  // apart.
  pano->ImageSpots = {Spot(Fixture("images/mars.png")), Spot(Fixture("images/interlaced-9x9.png"))};
  AddFrames(*pano, 2);
  auto answer = LoadSpherical(pano);
  // Checked before the first step, so the state has to change inside the call that starts the load
  // and not on a later frame.
  EXPECT_EQ(pano->LoadingState, LoadingState::IsLoading);
  ASSERT_TRUE(Settled(answer));
  EXPECT_EQ(answer->count, 1);
  EXPECT_TRUE(answer->success);
  EXPECT_EQ(pano->LoadingState, LoadingState::Loaded);
  // The recorder keeps the names in the order the loads were asked for: the pano picture, the
  // spots in list order, then the frames, which bring two files apiece.
  EXPECT_EQ(plugin_->loads, (Names{"small-420.jpg", "mars.png", "interlaced-9x9.png", "rgb-2x2.png", "rgba-2x2.png",
                                   "rgb-2x2.png", "rgba-2x2.png"}));
  for (auto& spot : pano->ImageSpots) EXPECT_EQ(spot->Image->LoadingState, LoadingState::Loaded);
  // One pano picture, two spots and two frames of two textures make 1 + 2 + 4 = 7.
  EXPECT_EQ(ResidentTextures(), 7u);

  auto released = UnloadSpherical(pano, false);
  ASSERT_EQ(released->count, 1) << "a synchronous release answers within the call";
  EXPECT_TRUE(released->success);
  EXPECT_EQ(pano->LoadingState, LoadingState::NotLoaded);
  for (auto& spot : pano->ImageSpots) EXPECT_EQ(spot->Image->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 0u);
}

TEST_F(PanoProcesses, APanoWithoutATextureKeepsItsStateButItsSpotsAreReleased) {
  auto pano = Spherical("a");
  pano->ImageSpots = {Spot(Fixture("images/mars.png"))};
  ASSERT_TRUE(Settled(LoadSpherical(pano)));
  // Keep the texture in a local before the picture lets go of it. The release can no longer reach
  // it through the pano, so the test needs its own handle to free it at the end.
  auto tile = pano->Image()->Texture();
  pano->Image()->SetTexture(nullptr);  // lost its texture
  auto released = UnloadSpherical(pano, false);
  ASSERT_EQ(released->count, 1);
  EXPECT_FALSE(released->success);
  // The failed release leaves the state at Loaded, although the spot beside it is released and
  // marked so.
  EXPECT_EQ(pano->LoadingState, LoadingState::Loaded);
  EXPECT_EQ(pano->ImageSpots[0]->Image->LoadingState, LoadingState::NotLoaded);
  // The one texture left is the detached tile; the spot's has gone.
  EXPECT_EQ(ResidentTextures(), 1u);
  TexturePluginsController::Instance()->RemoveTexture(tile, "image/jpeg");
  EXPECT_EQ(ResidentTextures(), 0u);
}

// Covers both sides of the retry limit. With two failures the third attempt succeeds; with three
// the attempts are used up and the load fails. Either way the picture is asked for three times.
TEST_F(PanoProcesses, ThePanoPictureIsTriedThreeTimes) {
  struct Case {
    int failures;
    bool success;
    size_t attempts;
  };
  for (const Case& c : {Case{2, true, 3}, Case{3, false, 3}}) {
    SCOPED_TRACE(c.failures);
    // The recorder is shared by both cases, so without clearing it the second comparison would
    // also see the names from the first.
    plugin_->loads.clear();
    // The number is how many loads of that file are to fail before it loads normally again.
    plugin_->failures = {{"small-420.jpg", c.failures}};
    auto pano = Spherical("a");
    pano->ImageSpots = {Spot(Fixture("images/mars.png"))};
    AddFrames(*pano, 1);
    auto answer = LoadSpherical(pano);
    ASSERT_TRUE(Settled(answer));
    EXPECT_EQ(answer->success, c.success);
    EXPECT_EQ(pano->LoadingState, c.success ? LoadingState::Loaded : LoadingState::NotLoaded);
    // Parentheses matter here: this builds a list of that many copies of the name, to which the
    // files loaded once are then appended.
    Names expected(c.attempts, "small-420.jpg");
    expected.insert(expected.end(), {"mars.png", "rgb-2x2.png", "rgba-2x2.png"});
    EXPECT_EQ(plugin_->loads, expected) << "spots and frames are loaded whatever the outcome";
    // Needed after the failed case too. That pano has no picture texture, but its spot and frame
    // textures were loaded and have to be freed before the next count.
    UnloadSpherical(pano, false);
    EXPECT_EQ(ResidentTextures(), 0u);
  }
}

TEST_F(PanoProcesses, AnAsynchronousReleaseWaitsForTheViewerAndADroppedNoticeCancelsIt) {
  auto pano = Spherical("a");
  pano->ImageSpots = {Spot(Fixture("images/mars.png"))};
  ASSERT_TRUE(Settled(LoadSpherical(pano)));

  // Dropped by a failed load of the next pano: answered as cancelled, nothing released.
  auto cancelled = UnloadSpherical(pano, true);
  // Several frames pass without an answer, which shows that the release waits for a notice and not
  // merely for the next step.
  Step(5);
  EXPECT_EQ(cancelled->count, 0);
  // The count is checked straight after this call with no step between, so the cancellation must
  // be delivered inside it.
  rig_.manager->OnLoadingPanoIntoMemoryFailure();
  ASSERT_EQ(cancelled->count, 1);
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_FALSE(cancelled->success);
  EXPECT_EQ(pano->LoadingState, LoadingState::Loaded);
  // The pano picture and its spot are both still resident, so the same pano can be released again
  // below.
  EXPECT_EQ(ResidentTextures(), 2u);

  // Released at the ready notice for the next pano, and only then.
  auto released = UnloadSpherical(pano, true);
  Step(5);
  EXPECT_EQ(released->count, 0);
  EXPECT_EQ(ResidentTextures(), 2u);
  // Viewing the next pano raises the ready notice within the call, and the waiting release runs
  // there: answer and freed textures are checked without stepping.
  rig_.manager->ViewPanoInstantly(Spherical("next"), true);
  ASSERT_EQ(released->count, 1);
  EXPECT_TRUE(released->success);
  EXPECT_FALSE(released->cancelled);
  EXPECT_EQ(ResidentTextures(), 0u);
  // Settled waiters leave nothing behind in the viewer manager.
  EXPECT_FALSE(rig_.manager->E_OneShotOnReadyNoticeDropped);
  // Both events test as false when they have no subscribers. A waiter that settled through one of
  // them must also have left the other, or a later notice would reach a request that is already
  // answered.
  EXPECT_FALSE(rig_.manager->E_OneShonOnReadyToViewNewPano);
}

// Two releases are nested: the answer to the first starts the second while the ready notice is
// still being delivered. The second then subscribes to an event that is about to be emptied, and
// has to be answered as cancelled, or its caller would wait for ever.
TEST_F(PanoProcesses, AReleaseStartedDuringAReadyNoticeIsCancelledNotLost) {
  auto first = Spherical("a"), second = Spherical("b");
  ASSERT_TRUE(Settled(LoadSpherical(first)));
  ASSERT_TRUE(Settled(LoadSpherical(second)));
  std::shared_ptr<Answer> late;
  auto early = std::make_shared<Answer>();
  {
    // Built by hand because the helper offers no way to add a callback of one's own, and this one
    // has to start the second release.
    auto request = std::make_shared<UnloadSphericalPanoFromMemoryRequest>(first, true);
    // The lambda refers to locals of the test by reference. That holds because it runs inside the
    // ViewPanoInstantly call below, while they are still in scope.
    request->E_OnRequestResolved += UnloadPanoFromMemoryRequest::TypedCallback(
        [&, early](const std::shared_ptr<UnloadPanoFromMemoryResponse>&) {
          ++early->count;
          late = UnloadSpherical(second, true);  // subscribes while the one-shot runs
        });
    Varnok::RequestProcessor<UnloadPanoFromMemoryRequest>::Instance().RunProcessFromRequest<UnloadSphericalPanoFromMemoryProcess>(
        request);
  }
  rig_.manager->ViewPanoInstantly(Spherical("next"), true);
  ASSERT_EQ(early->count, 1);
  // Set only by the callback, so a null here would mean that the first release never answered.
  ASSERT_TRUE(late);
  // Its ready subscription went with the one-shot; it answers instead of hanging.
  ASSERT_EQ(late->count, 1);
  EXPECT_TRUE(late->cancelled);
  EXPECT_EQ(second->LoadingState, LoadingState::Loaded);
  // The cancelled release freed nothing, so the second pano is released synchronously to bring the
  // count back to zero.
  UnloadSpherical(second, false);
  EXPECT_EQ(ResidentTextures(), 0u);
}

TEST_F(PanoProcesses, ACubeStripLoadsItsTilesOnceWithoutFramesAndMarksFailedSpotsNotLoaded) {
  auto pano = Strip("cube");
  auto good = Spot(Fixture("images/mars.png")), bad = Spot(Fixture("images/interlaced-9x9.png"));
  // Starting from Loaded makes the later NotLoaded check meaningful: the failed load has to write
  // the state, not just leave it alone.
  bad->Image->LoadingState = LoadingState::Loaded;  // whatever it was before
  // The failing spot comes first, so the good one loads only if the chain carries on after a
  // failure.
  pano->ImageSpots = {bad, good};
  AddFrames(*pano, 2);
  plugin_->failures = {{"interlaced-9x9.png", 1}};
  auto answer =
      RunLoad<LoadVstripPanoIntoMemoryProcess>(std::make_shared<LoadVstripPanoIntoMemoryRequest>(pano, true));
  ASSERT_TRUE(Settled(answer));
  EXPECT_TRUE(answer->success);
  // The strip is asked for as one file, and the frames added above do not appear in the list.
  EXPECT_EQ(plugin_->loads, (Names{"strip-6x1.jpg", "interlaced-9x9.png", "mars.png"}));
  EXPECT_EQ(bad->Image->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(good->Image->LoadingState, LoadingState::Loaded);
  // Six tiles cut from the strip and the one good spot make 7. The failed spot adds nothing, and
  // the load still counts as a success.
  EXPECT_EQ(ResidentTextures(), 7u);

  auto released =
      RunUnload<UnloadVstripPanoFromMemoryProcess>(std::make_shared<UnloadVstripPanoFromMemoryRequest>(pano, false));
  ASSERT_EQ(released->count, 1);
  EXPECT_TRUE(released->success);
  EXPECT_EQ(ResidentTextures(), 0u);

  // A strip that fails is not tried again.
  plugin_->loads.clear();
  plugin_->failures = {{"strip-6x1.jpg", 1}};
  // This strip has no spots or frames, so a second entry in the list could only be a retry.
  auto failed = Strip("cube2");
  auto again =
      RunLoad<LoadVstripPanoIntoMemoryProcess>(std::make_shared<LoadVstripPanoIntoMemoryRequest>(failed, true));
  ASSERT_TRUE(Settled(again));
  EXPECT_FALSE(again->success);
  EXPECT_EQ(plugin_->loads, (Names{"strip-6x1.jpg"}));
}

TEST_F(PanoProcesses, ADepthMapPanoLoadsDepthFirstAndItsReleaseFreesBothPictures) {
  auto pano = Depth("d");
  pano->ImageSpots = {Spot(Fixture("images/mars.png"))};
  auto answer = RunLoad<DepthmapPanoLoader>(std::make_shared<LoadSphericalPanoWithDepthmapIntoMemoryRequest>(pano, true));
  ASSERT_TRUE(Settled(answer));
  EXPECT_TRUE(answer->success);
  // The depth picture is rgb-2x2.png and the colour picture small-420.jpg. Depth is taken before
  // colour, and the spot comes last.
  EXPECT_EQ(plugin_->loads, (Names{"rgb-2x2.png", "small-420.jpg", "mars.png"}));
  EXPECT_EQ(ResidentTextures(), 3u);

  auto released = RunUnload<DepthmapPanoUnloader>(
      std::make_shared<UnloadSphericalPanoWithDepthmapFromMemoryRequest>(pano, true));
  // An asynchronous release waits for the ready notice here as well, so all three textures survive
  // these steps.
  Step(3);
  EXPECT_EQ(released->count, 0);
  EXPECT_EQ(ResidentTextures(), 3u);
  rig_.manager->ViewPanoInstantly(Spherical("next"), true);
  ASSERT_EQ(released->count, 1);
  EXPECT_TRUE(released->success);
  EXPECT_EQ(pano->LoadingState, LoadingState::NotLoaded);
  // The count alone would not show this: both pictures must also drop their references, or they
  // would go on pointing at freed textures.
  EXPECT_EQ(pano->Image()->Texture(), nullptr);
  EXPECT_EQ(pano->Depthmaps->at(0)->Texture(), nullptr);
  EXPECT_EQ(ResidentTextures(), 0u) << "the native textures of both pictures are freed";
}

// Only the colour picture decides the result. The two panos each lack one picture, and their
// releases differ as well, because the colour texture is what lets a release act.
TEST_F(PanoProcesses, AMissingDepthPictureDoesNotFailTheLoadButAMissingColourPictureDoes) {
  auto noDepth = Depth("d", Fixture("images/no-such-depth.png"));
  auto answer =
      RunLoad<DepthmapPanoLoader>(std::make_shared<LoadSphericalPanoWithDepthmapIntoMemoryRequest>(noDepth, true));
  ASSERT_TRUE(Settled(answer));
  EXPECT_TRUE(answer->success);
  EXPECT_EQ(noDepth->LoadingState, LoadingState::Loaded);

  auto noColour = MakePano("c", PanoType::SphericalStereoDepthmap, Fixture("images/no-such-colour.jpg"), 1,
                           Fixture("images/rgb-2x2.png"));
  auto failed =
      RunLoad<DepthmapPanoLoader>(std::make_shared<LoadSphericalPanoWithDepthmapIntoMemoryRequest>(noColour, true));
  ASSERT_TRUE(Settled(failed));
  EXPECT_FALSE(failed->success);
  EXPECT_EQ(noColour->LoadingState, LoadingState::NotLoaded);
  // The answers are left unchecked, since just the number of remaining textures matters here.
  for (auto& pano : {noDepth, noColour})
    RunUnload<DepthmapPanoUnloader>(std::make_shared<UnloadSphericalPanoWithDepthmapFromMemoryRequest>(pano, false));
  // The colour-less pano keeps its depth texture: its release only acts when the colour
  // picture has a texture.
  EXPECT_EQ(ResidentTextures(), 1u);
  // Frees the remaining depth texture directly through its picture, going round the pano release
  // that passed it over.
  TextureUnloader::Instance()->UnloadPictureFromFile(noColour->Depthmaps->at(0), nullptr, true);
  EXPECT_EQ(ResidentTextures(), 0u);
}

TEST_F(PanoProcesses, ADepthMapPanoFromTheAppResourcesIsMarkedReleasedWithoutDestroyingAnything) {
  auto colour = std::make_shared<Picture>("Panos/colour", FileSource::Resources, "image/jpeg", 1, 1);
  auto depth = std::make_shared<Picture>("Panos/depth", FileSource::Resources, "image/png", 1, 1);
  // The test makes these textures itself instead of loading them, so it also has to destroy them
  // at the end.
  auto colourTexture = testsupport::SolidTexture({255, 0, 0}), depthTexture = testsupport::SolidTexture({0, 0, 0});
  colour->SetTexture(colourTexture);
  depth->SetTexture(depthTexture);
  auto pano = std::make_shared<Varnok::Pano::Pano>("r", std::nullopt, PanoType::SphericalMonoDepthmap, colour, nullptr,
                                                   nullptr, nullptr, true, ContentAttribute::Hidden,
                                                   std::make_shared<std::vector<Varnok::Pano::Pano::PicturePtr>>(1, depth));
  // No load process ran, so the state is set by hand to give the release something to undo.
  pano->LoadingState = LoadingState::Loaded;
  auto released =
      RunUnload<DepthmapPanoUnloader>(std::make_shared<UnloadSphericalPanoWithDepthmapFromMemoryRequest>(pano, false));
  ASSERT_EQ(released->count, 1);
  EXPECT_TRUE(released->success);
  EXPECT_EQ(pano->LoadingState, LoadingState::NotLoaded);
  // Gives a destruction put off to a later frame time to happen before the textures are checked.
  Step(2);
  EXPECT_TRUE(colourTexture->IsAlive());
  EXPECT_TRUE(depthTexture->IsAlive());
  // Unlike a pano loaded from files, the picture keeps its texture after the release; just the
  // pano's state changes.
  EXPECT_EQ(colour->Texture(), colourTexture);
  colourTexture->DestroyImmediate();
  depthTexture->DestroyImmediate();
}

// RunLoad takes the process as a template argument and the request as a value, so a mismatched
// pair still compiles and is caught by a cast at run time. The unchanged state shows that the cast
// comes before the load touches the pano.
TEST_F(PanoProcesses, AProcessRefusesAnotherProcesssRequest) {
  auto pano = Spherical("a");
  EXPECT_THROW(RunLoad<LoadVstripPanoIntoMemoryProcess>(std::make_shared<LoadSphericalPanoIntoMemoryRequest>(pano, true)),
               Varnok::InvalidCastError);
  EXPECT_EQ(pano->LoadingState, LoadingState::NotLoaded);
}

class VideoPanoSpots : public PanoProcesses {
 protected:
  // Gives the video pano just a type and its spots, which is what the spot processes below work
  // on.
  std::shared_ptr<VideoPano> Video(std::vector<std::shared_ptr<ImageSpot>> spots) {
    auto video = std::make_shared<VideoPano>();
    video->PanoType = PanoType::VidSphericalMono;
    video->ImageSpots = std::move(spots);
    return video;
  }
};

TEST_F(VideoPanoSpots, TheLoaderFlagSettlesWhateverTheOutcome) {
  // The flag is static and outlives a single loader, so it is cleared first; otherwise a true left
  // from earlier would satisfy the next check.
  PanoMemoryLoader::SetResolvedVideoPanoImageSpotRequest(false);
  PanoMemoryLoader loader(nullptr);
  loader.LoadVideoPanoImageSpots(Video({}));
  EXPECT_TRUE(PanoMemoryLoader::ResolvedVideoPanoImageSpotRequest()) << "no spots: answered within the call";

  auto spot = Spot(Fixture("images/mars.png"));
  loader.LoadVideoPanoImageSpots(Video({spot}));
  EXPECT_FALSE(PanoMemoryLoader::ResolvedVideoPanoImageSpotRequest());
  // The loader hands back no answer object, so the flag is what a caller can poll to learn that
  // the spots are done.
  ASSERT_TRUE(StepUntil([] { return PanoMemoryLoader::ResolvedVideoPanoImageSpotRequest(); }));
  EXPECT_EQ(spot->Image->LoadingState, LoadingState::Loaded);

  // Two failures for two spots of the same file allow one attempt per spot. A retry of the first
  // would use up both, and the second would then load and break the check below.
  plugin_->failures = {{"interlaced-9x9.png", 2}};
  auto failing = Video({Spot(Fixture("images/interlaced-9x9.png")), Spot(Fixture("images/interlaced-9x9.png"))});
  loader.LoadVideoPanoImageSpots(failing);
  ASSERT_TRUE(StepUntil([] { return PanoMemoryLoader::ResolvedVideoPanoImageSpotRequest(); }));
  for (auto& s : failing->ImageSpots) EXPECT_EQ(s->Image->LoadingState, LoadingState::NotLoaded);
  // The remaining texture is the mars spot loaded earlier in this test, which is never released
  // here.
  EXPECT_EQ(ResidentTextures(), 1u);
}

TEST_F(VideoPanoSpots, TheReleaseRunsAtOnceAndSkipsSpotsThatNeverLoaded) {
  auto loaded = Spot(Fixture("images/mars.png")), never = Spot(Fixture("images/interlaced-9x9.png"));
  auto video = Video({never, loaded});
  auto request = std::make_shared<LoadSphericalVideoPanoImageSpotsIntoMemoryRequest>(video, true);
  plugin_->failures = {{"interlaced-9x9.png", 1}};
  auto answer = RunLoad<LoadVideoPanoImageSpotsProcess>(request);
  ASSERT_TRUE(Settled(answer));
  // In a pano load a failed spot does not spoil the result, but here the spots are the whole job,
  // so one failure makes the answer false.
  EXPECT_FALSE(answer->success) << "one spot failed";
  EXPECT_EQ(ResidentTextures(), 1u);

  auto released =
      RunUnload<UnloadPanoImageSpotsProcess>(std::make_shared<UnloadPanoImageSpotsRequest>(video, true));
  ASSERT_EQ(released->count, 1) << "not deferred by the asynchronous flag";
  // The spot that never loaded is passed over and does not turn the release into a failure.
  EXPECT_TRUE(released->success);
  EXPECT_EQ(loaded->Image->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 0u);
}

}  // namespace
