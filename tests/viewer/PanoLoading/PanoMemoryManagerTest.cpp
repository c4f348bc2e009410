// The memory manager driven the way the content manager drives it: switches through every
// pano kind with the live GL textures counted after each completed switch, failed and
// stale loads, the loader's checks and library removals.
#include <algorithm>
#include <stdexcept>

#include "PanoLoadingFixture.h"
#include "viewer/PanoLoading/PanoMemoryManager.h"
#include "viewer/libraries/PanoLibrary.h"

using namespace panotest;
using namespace Varnok::Pano;

namespace {

// The content manager's part of the road of one pano: flag, select, view on success, fall
// back on failure; video panos on the spherical viewer, their image spots loaded once
// shown and released at the ready notice for the next pano.
struct ScriptedCaller {
  PanoMemoryManager& memory;
  PanoViewerManager& viewer;
  std::vector<std::string> log;
  std::shared_ptr<VideoPano> video;

  ScriptedCaller(PanoMemoryManager& m, PanoViewerManager& v) : memory(m), viewer(v) {
    memory.E_OnSelectedPanoLoaded += [this](const PanoRef& pano) {
      log.push_back("loaded " + pano->Id());
      viewer.ViewPano(pano);
    };
    memory.E_OnSelectedPanoNotSet += [this](const PanoRef& pano) {
      log.push_back("failed " + pano->Id());
      viewer.OnLoadingPanoIntoMemoryFailure();
    };
  }
  void Select(const PanoRef& pano) {
    ReleasePreviousVideoAtReady();
    memory.FlagCurrentPanoAsReadyForRemoval();
    memory.TrySetSelectedPano(pano);
  }
  void SelectVideo(const std::shared_ptr<VideoPano>& next) {
    ReleasePreviousVideoAtReady();
    memory.FlagCurrentPanoAsReadyForRemoval();
    memory.TrySetSelectedPano(nullptr);
    video = next;
    viewer.ViewPano(next);
    memory.TryLoadVideoPanoImageSpots(next);  // its first frame is ready
  }
  void ReleasePreviousVideoAtReady() {
    if (!video) return;
    auto previous = std::move(video);
    viewer.E_OneShonOnReadyToViewNewPano.Add([this, previous] { memory.UnloadVideoPanoImageSpots(previous); });
  }
};

struct TestVideoPano : VideoPano {
  explicit TestVideoPano(const std::string& id) {
    SetId(id);
    PanoType = PanoType::VidSphericalMono;
  }
};

class PanoMemory : public PanoLoadingTest {
 protected:
  void SetUp() override {
    PanoLoadingTest::SetUp();
    library_ = std::make_shared<PanoLibrary>();
    memory_ = std::make_unique<PanoMemoryManager>(*library_);
    caller_ = std::make_unique<ScriptedCaller>(*memory_, *rig_.manager);
  }
  void TearDown() override {
    caller_.reset();
    memory_.reset();
    library_.reset();
    PanoLoadingTest::TearDown();
  }
  PanoRef Add(PanoRef pano) {
    library_->Add(pano);
    return pano;
  }
  // Steps until the viewer has the selection in view and its release has run.
  bool SwitchCompletes() {
    return StepUntil([&] {
      return rig_.manager->IsReadyToViewNewPano() && memory_->L_LoadingPanos().empty() &&
             !rig_.manager->E_OneShonOnReadyToViewNewPano &&
             (!caller_->video || PanoMemoryLoader::ResolvedVideoPanoImageSpotRequest());
    });
  }

  void StaleSuccessIsReleased(bool staleEndsLast);

  std::shared_ptr<PanoLibrary> library_;
  std::unique_ptr<PanoMemoryManager> memory_;
  std::unique_ptr<ScriptedCaller> caller_;
};

TEST_F(PanoMemory, OnlyTheSelectedStillPanosTexturesStayResidentThroughEverySwitch) {
  auto spotted = Add(Spherical("sphere"));
  spotted->ImageSpots = {Spot(Fixture("images/mars.png"))};
  AddFrames(*spotted, 1);
  auto strip = Add(Strip("strip")), depth = Add(Depth("depth")), plain = Add(Spherical("plain"));
  auto stereoStrip = Add(MakePano("stereo strip", PanoType::CubeStripStereoHorizontal,
                                  Fixture("textures/strip-12x1.jpg"), 12));
  auto video = std::make_shared<TestVideoPano>("video");
  video->ImageSpots = {Spot(Fixture("images/interlaced-9x9.png"))};

  struct Stop {
    PanoRef pano;  // none: the video pano
    size_t resident;
  };
  const std::vector<Stop> tour = {{spotted, 4}, {strip, 6},       {depth, 2}, {nullptr, 1}, {plain, 1},
                                  {spotted, 4}, {stereoStrip, 12}, {nullptr, 1}, {strip, 6}, {depth, 2}};
  for (size_t i = 0; i < tour.size(); ++i) {
    const Stop& stop = tour[i];
    SCOPED_TRACE("stop " + std::to_string(i) + " " + (stop.pano ? stop.pano->Id() : "video"));
    if (stop.pano) {
      caller_->Select(stop.pano);
    } else {
      caller_->SelectVideo(video);
    }
    ASSERT_TRUE(SwitchCompletes());
    EXPECT_EQ(memory_->SelectedPano, stop.pano);
    if (stop.pano) {
      EXPECT_EQ(memory_->L_LoadedPanos(), PanoMemoryManager::PanoList{stop.pano});
      EXPECT_EQ(memory_->ImportantPanos(), PanoMemoryManager::PanoList{stop.pano});
      EXPECT_EQ(stop.pano->LoadingState, LoadingState::Loaded);
    } else {
      EXPECT_TRUE(memory_->L_LoadedPanos().empty());
    }
    EXPECT_EQ(ResidentTextures(), stop.resident);
    for (auto& other : {spotted, strip, depth, plain, stereoStrip})
      if (other != stop.pano) {
        EXPECT_EQ(other->LoadingState, LoadingState::NotLoaded) << other->Id();
      }
  }
  EXPECT_EQ(std::count(caller_->log.begin(), caller_->log.end(), "loaded strip"), 2);
  EXPECT_EQ(std::count_if(caller_->log.begin(), caller_->log.end(),
                          [](const std::string& line) { return line.rfind("failed", 0) == 0; }),
            0);
}

TEST_F(PanoMemory, DuringASwitchThePreviousPanoIsReleasedOnlyWhenTheNextIsInView) {
  auto a = Add(Spherical("a")), b = Add(Strip("b"));
  caller_->Select(a);
  ASSERT_TRUE(SwitchCompletes());
  caller_->Select(b);
  ASSERT_TRUE(StepUntil([&] { return b->IsLoaded(); }));
  EXPECT_EQ(a->LoadingState, LoadingState::Loaded);
  EXPECT_FALSE(rig_.manager->IsReadyToViewNewPano()) << "the viewer fades";
  EXPECT_EQ(LiveGlTextures() - baseline_, 7u);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(a->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 6u);
}

TEST_F(PanoMemory, AFailedLoadKeepsThePreviousPanoSelectedListedAndResident) {
  auto a = Add(Spherical("a"));
  auto broken = Add(MakePano("broken", PanoType::SphericalMonoStandard, Fixture("images/no-such-pano.jpg")));
  auto c = Add(Strip("c"));
  caller_->Select(a);
  ASSERT_TRUE(SwitchCompletes());
  caller_->log.clear();

  caller_->Select(broken);
  ASSERT_TRUE(StepUntil([&] { return !caller_->log.empty(); }));
  EXPECT_EQ(caller_->log, (std::vector<std::string>{"failed broken"}));
  EXPECT_EQ(memory_->SelectedPano, a);
  EXPECT_EQ(memory_->L_LoadedPanos(), PanoMemoryManager::PanoList{a});
  EXPECT_TRUE(memory_->IsImportant(a));
  EXPECT_TRUE(memory_->L_LoadingPanos().empty());
  EXPECT_EQ(broken->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(a->LoadingState, LoadingState::Loaded);
  EXPECT_FALSE(rig_.manager->E_OneShonOnReadyToViewNewPano) << "the waiting release was dropped";
  EXPECT_FALSE(rig_.manager->E_OneShotOnReadyNoticeDropped) << "and answered";
  EXPECT_EQ(ResidentTextures(), 1u);
  // The content manager drops a failed pano that is not predefined.
  library_->Remove(broken);
  EXPECT_FALSE(memory_->IsImportant(broken));

  // The pano still in view is released by the next completed switch.
  caller_->Select(c);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(memory_->SelectedPano, c);
  EXPECT_EQ(a->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 6u);
  EXPECT_EQ(memory_->LastPano(), a);
}

TEST_F(PanoMemory, AFirstLoadThatFailsLeavesNothingSelected) {
  auto broken = Add(MakePano("broken", PanoType::SphericalMonoStandard, Fixture("images/no-such-pano.jpg")));
  caller_->Select(broken);
  ASSERT_TRUE(StepUntil([&] { return !caller_->log.empty(); }));
  EXPECT_EQ(memory_->SelectedPano, nullptr);
  EXPECT_TRUE(memory_->L_LoadedPanos().empty());
  // Selecting it again is a new selection, not "already selected".
  plugin_->loads.clear();
  EXPECT_TRUE(memory_->TrySetSelectedPano(broken));
  EXPECT_EQ(plugin_->loads.size(), 1u);
  ASSERT_TRUE(StepUntil([&] { return caller_->log.size() == 2; }));
  EXPECT_EQ(ResidentTextures(), 0u);
}

TEST_F(PanoMemory, AStaleFailureChangesNothing) {
  auto a = Add(Spherical("a")), stale = Add(Spherical("stale")), c = Add(Strip("c"));
  caller_->Select(a);
  ASSERT_TRUE(SwitchCompletes());
  caller_->log.clear();
  plugin_->failures = {{"small-420.jpg", 3}};  // every try of the stale pano's picture
  caller_->Select(stale);
  EXPECT_TRUE(stale->IsStillLoading());
  caller_->Select(c);  // forced while the first still loads
  ASSERT_TRUE(SwitchCompletes());
  ASSERT_TRUE(StepUntil([&] { return stale->IsNotLoaded(); }));
  EXPECT_EQ(caller_->log, (std::vector<std::string>{"loaded c"}));
  EXPECT_EQ(memory_->SelectedPano, c);
  EXPECT_EQ(memory_->L_LoadedPanos(), PanoMemoryManager::PanoList{c});
  EXPECT_EQ(a->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 6u);
}

// A pano selected and passed over at once: its load ends before the next pano is in view,
// or after it.
void PanoMemory::StaleSuccessIsReleased(bool staleEndsLast) {
  auto a = Add(Spherical("a")), stale = Add(Depth("stale")), c = Add(Strip("c"));
  caller_->Select(a);
  ASSERT_TRUE(SwitchCompletes());
  plugin_->held = {staleEndsLast ? "rgb-2x2.png" : "strip-6x1.jpg"};  // the stale depth map, or c's picture
  caller_->Select(stale);
  caller_->Select(c);
  ASSERT_TRUE(StepUntil([&] { return plugin_->HeldLoads() == 1; }));
  EXPECT_FALSE(memory_->IsImportant(stale));
  // Its load has answered, listing it as loaded (its state reads loaded as soon as the
  // depth map is in, while its colour picture may still be on the way).
  auto staleAnswered = [&] {
    const auto& loaded = memory_->L_LoadedPanos();
    return std::find(loaded.begin(), loaded.end(), stale) != loaded.end();
  };
  if (staleEndsLast) {
    ASSERT_TRUE(SwitchCompletes());
    EXPECT_TRUE(stale->IsStillLoading());
    plugin_->ReleaseHeld();
    ASSERT_TRUE(StepUntil(staleAnswered));
    // Resident until the next ready notice, as every release waits for one.
    EXPECT_EQ(ResidentTextures(), 8u);
    caller_->Select(a);
    ASSERT_TRUE(SwitchCompletes());
    EXPECT_EQ(caller_->log.back(), "loaded a");
    EXPECT_EQ(ResidentTextures(), 1u);
  } else {
    ASSERT_TRUE(StepUntil(staleAnswered));
    plugin_->ReleaseHeld();
    ASSERT_TRUE(SwitchCompletes());
    EXPECT_EQ(caller_->log.back(), "loaded c");
    EXPECT_EQ(ResidentTextures(), 6u);
  }
  EXPECT_EQ(stale->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(memory_->L_LoadedPanos(), PanoMemoryManager::PanoList{memory_->SelectedPano});
}

TEST_F(PanoMemory, AStaleSuccessEndingFirstIsReleasedWithTheSwitch) { StaleSuccessIsReleased(false); }
TEST_F(PanoMemory, AStaleSuccessEndingLastIsReleasedAtTheNextSwitch) { StaleSuccessIsReleased(true); }

TEST_F(PanoMemory, SelectionEdgeCases) {
  auto a = Add(Spherical("a")), b = Add(Spherical("b"));
  // The first selection is made from an empty one.
  EXPECT_TRUE(memory_->TrySetSelectedPano(a));
  EXPECT_EQ(memory_->LastPano(), nullptr);
  EXPECT_TRUE(memory_->IsLastPanoLocked());
  EXPECT_EQ(memory_->L_LoadingPanos(), PanoMemoryManager::PanoList{a}) << "the load starts within the call";
  EXPECT_FALSE(memory_->TrySetSelectedPano(a));
  EXPECT_EQ(memory_->L_LoadingPanos(), PanoMemoryManager::PanoList{a});
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_FALSE(memory_->IsLastPanoLocked()) << "released at the completed switch";

  caller_->Select(b);
  ASSERT_TRUE(StepUntil([&] { return b->IsLoaded(); }));
  ASSERT_TRUE(SwitchCompletes());
  caller_->log.clear();
  memory_->FlagCurrentPanoAsReadyForRemoval();
  memory_->TrySetSelectedPano(nullptr);  // a video pano: nothing loads
  EXPECT_TRUE(memory_->ImportantPanos().empty());
  EXPECT_EQ(memory_->LastPano(), b);
  EXPECT_EQ(b->LoadingState, LoadingState::Loaded) << "released at the next ready notice";
  rig_.manager->ViewPanoInstantly(Spherical("video stand-in"), true);
  EXPECT_EQ(b->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(ResidentTextures(), 0u);
}

TEST_F(PanoMemory, TheLoaderChecksBeforeAnyEvent) {
  auto a = Add(Spherical("a"));
  int started = 0;
  memory_->Loader().E_OnPanoLoadingStarted += [&](const PanoRef&) { ++started; };
  try {
    memory_->LoadPanoIntoMemory(a);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Trying to load UNIMPORTANT pano: a");
  }
  a->LoadingState = LoadingState::IsLoading;
  try {
    memory_->LoadPanoIntoMemory(a);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Pano a with invalid state IsLoading is being loaded into memory!");
  }
  try {
    memory_->UnloadPanoFromMemory(a);
    ADD_FAILURE() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Pano a with invalid state IsLoading is being unloaded from memory!");
  }
  EXPECT_EQ(started, 0);

  // An invalid type is a failed load, and nothing is left listed as loading.
  auto unknown = Add(MakePano("unknown", PanoType::Unknown, Fixture("images/small-420.jpg")));
  EXPECT_TRUE(memory_->TrySetSelectedPano(unknown));
  EXPECT_EQ(started, 0);
  EXPECT_EQ(caller_->log, (std::vector<std::string>{"failed unknown"}));
  EXPECT_TRUE(memory_->L_LoadingPanos().empty());
  EXPECT_EQ(memory_->SelectedPano, nullptr);
}

TEST_F(PanoMemory, DepthMapsAreReleasedByTheFamilyThatLoadedThem) {
  auto depth = Add(Depth("depth")), next = Add(Spherical("next"));
  // Loaded by the depth-map family, released after the setting changed: both pictures go.
  caller_->Select(depth);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(ResidentTextures(), 2u);
  Varnok::SettingsManager::CurrentDevSettings()->SetDisableDepthmaps(true);
  caller_->Select(next);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(ResidentTextures(), 1u);

  // With depth maps off at dispatch only the colour picture is handled.
  plugin_->loads.clear();
  caller_->Select(depth);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(plugin_->loads, (std::vector<std::string>{"small-420.jpg"}));
  EXPECT_EQ(ResidentTextures(), 1u);
  Varnok::SettingsManager::CurrentDevSettings()->SetDisableDepthmaps(false);
  caller_->Select(next);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(ResidentTextures(), 1u);
}

TEST_F(PanoMemory, LibraryRemovals) {
  auto a = Add(Spherical("a")), b = Add(Spherical("b")), idle = Add(Spherical("idle"));
  caller_->Select(a);
  try {
    library_->Remove(a);
    ADD_FAILURE() << "the loading, selected pano was removed";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Removing currently viewed pano a");
  }
  ASSERT_TRUE(SwitchCompletes());
  caller_->Select(b);
  // The previous pano is the locked last pano until the switch completes.
  EXPECT_THROW(library_->Remove(a), std::logic_error);
  ASSERT_TRUE(SwitchCompletes());
  library_->Remove(a);  // released and no longer the locked last pano
  library_->Remove(idle);  // neither important nor resident: nothing to do
  EXPECT_EQ(library_->Count(), 1);
  EXPECT_EQ(ResidentTextures(), 1u);
}

TEST_F(PanoMemory, TheEvictionSparesTheLastPanoAndAResidentSelectionIsReportedAtOnce) {
  auto a = Add(Spherical("a")), b = Add(Spherical("b"));
  caller_->Select(a);
  ASSERT_TRUE(SwitchCompletes());
  // Selected without flagging a: no loading space, and the one loaded pano is the last
  // pano, so nothing is evicted; the selected pano still starts loading.
  memory_->TrySetSelectedPano(b);
  EXPECT_TRUE(memory_->Queue().L_UnloadingQueue().empty());
  EXPECT_EQ(memory_->L_LoadingPanos(), PanoMemoryManager::PanoList{b});
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(memory_->L_LoadedPanos(), (PanoMemoryManager::PanoList{a, b}));

  // a is still resident: reported loaded before the call returns.
  caller_->log.clear();
  memory_->TrySetSelectedPano(a);
  EXPECT_EQ(caller_->log, (std::vector<std::string>{"loaded a"}));
  ASSERT_TRUE(SwitchCompletes());
  caller_->Select(b);
  ASSERT_TRUE(SwitchCompletes());
  EXPECT_EQ(a->LoadingState, LoadingState::NotLoaded);
  EXPECT_EQ(memory_->L_LoadedPanos(), PanoMemoryManager::PanoList{b});
  EXPECT_EQ(ResidentTextures(), 1u);
}

}  // namespace
