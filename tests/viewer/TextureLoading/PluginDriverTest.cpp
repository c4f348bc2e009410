// The Android plug-in's protocol against a scripted library standing in for "texplugin".
#include <gtest/gtest.h>

#include <sstream>

#include "TextureTestSupport.h"
#include "engine/NativeLibrary.h"
#include "viewer/TextureLoading/AndroidTexturePluginJPEG.h"
#include "viewer/TextureLoading/AndroidTexturePluginPNG.h"

using engine::render::FilterMode;
using engine::render::Texture2D;
using Varnok::Pano::AndroidTexturePluginJPEG;
using Varnok::Pano::AndroidTexturePluginPNG;
using Varnok::Pano::MakeCallback;
using Varnok::Pano::NotImplementedError;
using Varnok::Pano::TextureArray;
using Varnok::Pano::TextureLoadSettings;
using Varnok::Pano::TexturesCallback;

namespace {

// What the callback of one request left behind. calls stays 0 until the answer comes, and a null
// textures afterwards means failure. logThen is the library's log at the moment of delivery, which
// shows what had not happened yet.
struct Delivery {
  int calls = 0;
  TextureArray textures;
  double time = -1;  // frame time of the delivery
  std::string logThen;
};

// Drives the plug-in directly, without the controller, so the tests decide when it is ticked. set_
// gives a query its standing answer, while queue_ adds one-off answers that are used up first, in
// order. What the plug-in did is then read from the library's log.
class TexturePluginDriver : public texturetest::RenderedEngineTest {
 protected:
  void SetUp() override {
    RenderedEngineTest::SetUp();
    // The names are mapped before the library is loaded here and before the plug-in initialises,
    // as both look it up by name. The two names lead to the same scripted library.
    engine::NativeLibrary::MapName("texplugin", FAKE_TEXPLUGIN_PATH);
    engine::NativeLibrary::MapName("pluginPNG", FAKE_TEXPLUGIN_PATH);
    auto lib = engine::NativeLibrary::Load("texplugin");
    reset_ = lib->Function<void (*)()>("fake_Reset");
    set_ = lib->Function<void (*)(const char*, float)>("fake_Set");
    queue_ = lib->Function<void (*)(const char*, float)>("fake_Queue");
    log_ = lib->Function<const char* (*)()>("fake_Log");
    // Clears scripted answers and log lines, so nothing from an earlier test is counted in this
    // one.
    reset_();
    plugin = std::make_shared<AndroidTexturePluginJPEG>();
    plugin->Initialize();
    // These frames let the start-up event run, so "debug 0" and "event 42" are already in the log
    // when a test begins.
    Frame();
    Frame();
  }
  void TearDown() override {
    engine::NativeLibrary::MapName("texplugin", "");
    engine::NativeLibrary::MapName("pluginPNG", "");
    RenderedEngineTest::TearDown();
  }

  // One frame, with the plug-in ticked as the controller does.
  void Frame(double dt = 1.0 / 60) {
    // Ticked before Step, so render events issued by this tick have been run by the Flush at the
    // end of the same frame.
    plugin->Update();
    Step(dt);
    renderer->Flush();  // the frame's render events have run
  }
  bool FrameUntil(const std::function<bool()>& done, int maxFrames = 600, double dt = 1.0 / 60) {
    // The condition is tested before each frame, so one that already holds costs no frame. With
    // the defaults the wait ends after 600 frames, or 10 s of frame time, and the result is then
    // false.
    for (int i = 0; i < maxFrames && !done(); ++i) Frame(dt);
    return done();
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::istringstream in(log_());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // Counts lines that start with the prefix. "load" therefore leaves out "refused /a.jpg", and
    // "event 2" leaves out "event 42".
    for (auto& line : Log()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  bool Logged(const std::string& line) const {
    for (auto& l : Log())
      if (l == line) return true;
    return false;
  }

  std::shared_ptr<Delivery> Request(const std::string& path, int cols = 6, int rows = 1) {
    auto delivery = std::make_shared<Delivery>();
    TextureLoadSettings settings(true, false, false, 4, cols, rows, FilterMode::Bilinear, "image/jpeg");
    plugin->LoadTextures(path, settings, MakeCallback<TexturesCallback>([this, delivery](const TextureArray& textures) {
                           ++delivery->calls;
                           delivery->textures = textures;
                           delivery->time = engine::Time::time();
                           delivery->logThen = log_();
                         }));
    return delivery;
  }

  std::shared_ptr<AndroidTexturePluginJPEG> plugin;
  void (*reset_)() = nullptr;
  void (*set_)(const char*, float) = nullptr;
  void (*queue_)(const char*, float) = nullptr;
  const char* (*log_)() = nullptr;
};

TEST_F(TexturePluginDriver, ALoadedPictureIsWrappedTileByTile) {
  // Two polls find the picture not loaded yet, then the standing answer 1 applies.
  queue_("loaded", 0);
  queue_("loaded", 0);
  set_("loaded", 1);
  auto d = Request("/pics/a.jpg");
  ASSERT_TRUE(FrameUntil([&] { return d->calls > 0; }));
  // The library's own detail lines stay off below the debug log level.
  EXPECT_EQ(Log(), (std::vector<std::string>{"debug 0", "event 42", "load /pics/a.jpg 0 1 6x1", "event 1", "clean"}));
  ASSERT_TRUE(d->textures);
  ASSERT_EQ(d->textures->size(), 6u);
  for (int i = 0; i < 6; ++i) {
    auto tile = std::dynamic_pointer_cast<Texture2D>((*d->textures)[static_cast<size_t>(i)]);
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->IsExternal());
    EXPECT_EQ(tile->Width(), 4);
    EXPECT_EQ(tile->GetAnisoLevel(), 4);
    EXPECT_EQ(tile->GetWrapMode(), engine::render::TextureWrapMode::Clamp);
    EXPECT_FALSE(tile->IsLinear());
    // Point filtering keeps neighbouring pixels from blending into the one compared below.
    tile->SetFilterMode(FilterMode::Point);
    const auto pixels = ReadBack(*tile);
    // The library gives its texture i a red of 20 * i and a green of 255 - 20 * i, so tile 3 must
    // read 60 and 195. Swapped tiles would show up here.
    EXPECT_EQ(pixels.At(1, 1)[0], 20 * i) << "tile " << i << " wraps the library's texture " << i;
    EXPECT_EQ(pixels.At(1, 1)[1], 255 - 20 * i);
  }
}

TEST_F(TexturePluginDriver, PicturesAskedForInOneFrameAreHandedOverOneAfterTheOther) {
  set_("loaded", 1);
  auto a = Request("/a.jpg");
  auto b = Request("/b.jpg");
  ASSERT_TRUE(FrameUntil([&] { return b->calls > 0; }));
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(a->logThen.find("load /b.jpg"), std::string::npos) << "b waited for a's delivery";
  EXPECT_NE(b->logThen.find("load /b.jpg"), std::string::npos);
  EXPECT_LT(a->time, b->time);
}

// The queue is looked at when a request arrives, not on each tick. A picture asked for too early
// stays queued, even after the library becomes ready, until another request comes in.
TEST_F(TexturePluginDriver, ATaskAskedForBeforeTheLibraryIsReadyWaitsForTheNextRequest) {
  set_("ready", 0);
  auto a = Request("/a.jpg");
  for (int i = 0; i < 10; ++i) Frame();
  set_("ready", 1);
  set_("loaded", 1);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Count("load"), 0) << "never looked at again on a timer";
  auto b = Request("/b.jpg");
  // No frame has run since b was asked for, so that call itself handed a over, and the older
  // request went first.
  EXPECT_TRUE(Logged("load /a.jpg 0 1 6x1"));
  ASSERT_TRUE(FrameUntil([&] { return b->calls > 0; }));
  EXPECT_EQ(a->calls, 1);
}

TEST_F(TexturePluginDriver, ARefusedHandOverGoesToTheEndOfTheQueue) {
  // A single refusal: the first hand-over is turned down, and later ones get the library's
  // standing answer.
  queue_("accept", 0);
  set_("loaded", 1);
  auto a = Request("/a.jpg");
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Log().back(), "refused /a.jpg 0 1 6x1");
  auto b = Request("/b.jpg");
  ASSERT_TRUE(FrameUntil([&] { return b->calls > 0; }));
  const auto log = Log();
  auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
  // a went to the end of the queue before b was asked for, so it is still ahead of b.
  EXPECT_LT(at("load /a.jpg 0 1 6x1"), at("load /b.jpg 0 1 6x1"));
  EXPECT_TRUE(a->textures && b->textures);
}

TEST_F(TexturePluginDriver, DoneWithoutThePictureEndsInTheFirstFrameMoreThan1_1SecondsLater) {
  set_("progress", 1);
  auto d = Request("/a.jpg");
  double eventFrame = -1, cleanFrame = -1;
  for (int i = 0; i < 40 && d->calls == 0; ++i) {
    // With frames of 0.25 s, a limit of 1.1 s can first be exceeded at 1.25 s, which is five
    // frames after the picture was first seen done.
    Frame(0.25);
    if (eventFrame < 0 && Logged("event 1")) eventFrame = engine::Time::time();
    if (cleanFrame < 0 && Logged("clean")) cleanFrame = engine::Time::time();
  }
  ASSERT_EQ(d->calls, 1);
  EXPECT_EQ(d->textures, nullptr);
  // First seen done in the first poll, one frame after the event; 1.0 s later is not yet
  // "more than 1.1 s", 1.25 s is.
  EXPECT_NEAR(cleanFrame - (eventFrame + 0.25), 1.25, 1e-9);
  // The callback runs one frame after the library is told to clean up, so 1.5 s after the first
  // poll that saw it done.
  EXPECT_NEAR(d->time, cleanFrame + 0.25, 1e-9);
}

// The picture is reported done first and loaded two polls later. That ends the request without
// textures at once, before the 1.1 s wait is over.
TEST_F(TexturePluginDriver, DoneAndThenLoadedEndsAtOnceWithoutTextures) {
  set_("progress", 1);
  queue_("loaded", 0);
  queue_("loaded", 0);
  set_("loaded", 1);
  auto d = Request("/a.jpg");
  const double start = engine::Time::time();
  ASSERT_TRUE(FrameUntil([&] { return d->calls > 0; }, 100, 0.1));
  EXPECT_EQ(d->textures, nullptr);
  EXPECT_LT(d->time - start, 1.0);
}

// The memory flag means different things depending on which query sees it, so each case scripts
// the successive answers. With {0, 1} the second query sees the flag: the picture is handed over a
// second time, the standing 0 then applies, and the tiles arrive.
TEST_F(TexturePluginDriver, MemoryErrors) {
  struct Case {
    const char* name;
    std::vector<float> memoryAnswers;  // then 0
    float standingMemory;
    int handOvers;
    enum { Tiles, ErrorTiles, None } outcome;
  };
  const Case cases[] = {
      {"flag set while loaded: failed once done", {}, 1, 1, Case::None},
      {"flag up after the loaded check: one retry", {0, 1}, 0, 2, Case::Tiles},
      {"flag up when the tiles are collected", {0, 0, 1}, 0, 1, Case::ErrorTiles},
      {"flag up again in the retry: handed over, not run again", {0, 1, 0, 1}, 0, 3, Case::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset also empties the log, so the counts below belong to this case alone. The plug-in
    // object is kept from case to case.
    reset_();
    set_("loaded", 1);
    set_("progress", 1);
    set_("memory", c.standingMemory);
    for (float m : c.memoryAnswers) queue_("memory", m);
    auto d = Request("/a.jpg", 3, 1);
    ASSERT_TRUE(FrameUntil([&] { return d->calls > 0; }, 100, 0.25));
    EXPECT_EQ(Count("load /a.jpg"), c.handOvers);
    EXPECT_EQ(Count("clean"), 1);
    switch (c.outcome) {
      case Case::None:
        EXPECT_EQ(d->textures, nullptr);
        break;
      case Case::Tiles:
        ASSERT_TRUE(d->textures);
        EXPECT_TRUE(std::dynamic_pointer_cast<Texture2D>(d->textures->at(0))->IsExternal());
        break;
      // The load is still answered with an array: one error texture for each of the three tiles
      // asked for.
      case Case::ErrorTiles:
        ASSERT_TRUE(d->textures);
        ASSERT_EQ(d->textures->size(), 3u);
        for (auto& t : *d->textures) {
          auto tile = std::dynamic_pointer_cast<Texture2D>(t);
          EXPECT_EQ(tile->Width(), 1);
          EXPECT_EQ(std::vector<uint8_t>(tile->GetPixelData().begin(), tile->GetPixelData().end()),
                    (std::vector<uint8_t>{235, 0, 235, 255}));
        }
        break;
    }
  }
}

TEST_F(TexturePluginDriver, ALibraryThatNeverFinishesIsGivenUpAndTheQueueMovesOn) {
  // Progress stays at one half for good, so neither a picture nor a failure is ever reported for
  // a.
  set_("progress", 0.5f);
  auto a = Request("/a.jpg");
  auto b = Request("/b.jpg");
  const double start = engine::Time::time();
  // Frames of one second reach the timeout quickly. The upper bound below allows five such frames
  // beyond it.
  ASSERT_TRUE(FrameUntil([&] { return a->calls > 0; }, 100, 1.0));
  EXPECT_EQ(a->textures, nullptr);
  EXPECT_GT(a->time - start, Varnok::Pano::AndroidNativeTexturePlugin::LOAD_TIMEOUT_SECONDS);
  EXPECT_LT(a->time - start, Varnok::Pano::AndroidNativeTexturePlugin::LOAD_TIMEOUT_SECONDS + 5);
  // No frame runs between a's delivery and this check, so by the time a is answered the library
  // has already been handed b.
  EXPECT_TRUE(Logged("load /b.jpg 0 1 6x1"));
  set_("loaded", 1);
  ASSERT_TRUE(FrameUntil([&] { return b->calls > 0; }));
  EXPECT_TRUE(b->textures);
}

TEST_F(TexturePluginDriver, TilesLargerThanTheDeviceGetOneErrorTextureEach) {
  engine::render::SetMaxTextureSizeOverride(2048);
  // Tiles of 4096 exceed the limit of 2048. The library is still told to clean up once, although
  // its textures are not used.
  set_("tileWidth", 4096);
  set_("tileHeight", 4096);
  set_("loaded", 1);
  auto d = Request("/stereo.jpg", 12, 1);
  ASSERT_TRUE(FrameUntil([&] { return d->calls > 0; }));
  ASSERT_TRUE(d->textures);
  ASSERT_EQ(d->textures->size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    auto tile = std::dynamic_pointer_cast<Texture2D>((*d->textures)[i]);
    EXPECT_EQ(tile->Width(), 1);
    EXPECT_FALSE(tile->IsExternal());
    if (i > 0) {
      EXPECT_NE(tile, (*d->textures)[i - 1]);
    }
  }
  EXPECT_EQ(Count("clean"), 1);
}

TEST_F(TexturePluginDriver, RemovalsReachTheLibraryOnePerFrameOnceItIsDone) {
  std::vector<std::shared_ptr<Texture2D>> textures;
  for (int i = 0; i < 3; ++i) {
    textures.push_back(std::make_shared<Texture2D>(1, 1, engine::render::TextureFormat::RGB24, false));
    textures.back()->Apply();
  }
  // While the library reports an unfinished removal, the three requests wait inside the plug-in
  // and nothing reaches the log.
  set_("removed", 0);
  for (auto& t : textures) plugin->RemoveTexFromGPU(t, "image/jpeg");
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Count("remove"), 0);
  set_("removed", 1);
  std::vector<int> removalsAfterFrame;
  for (int i = 0; i < 6; ++i) {
    Frame();
    removalsAfterFrame.push_back(Count("remove"));
  }
  // One removal goes out per frame: 1, 2, 3, and then the count stays at 3 because the queue is
  // empty.
  EXPECT_EQ(removalsAfterFrame, (std::vector<int>{1, 2, 3, 3, 3, 3}));
  EXPECT_TRUE(Logged("remove " + std::to_string(textures[2]->NativeHandle())));
  EXPECT_EQ(Count("event 2"), 3);
  for (auto& t : textures) t->DestroyImmediate();
}

// For the other format, a progress query answers -1, while the loaded and ready queries throw. A
// caller therefore has to know which format it is asking about.
TEST_F(TexturePluginDriver, EachPluginAnswersOnlyTheQueriesOfItsFormat) {
  set_("progress", 0.5f);
  set_("ready", 1);
  EXPECT_FLOAT_EQ(plugin->GetProgressJPG(), 0.5f);
  EXPECT_FLOAT_EQ(plugin->GetProgressPNG(), -1.0f);
  EXPECT_TRUE(plugin->GetPluginIsReadyJPG());
  EXPECT_FALSE(plugin->GetIsPanoLoadedJPG());
  EXPECT_THROW(plugin->GetIsPanoLoadedPNG(), NotImplementedError);
  EXPECT_THROW(plugin->GetPluginIsReadyPNG(), NotImplementedError);

  // Initialize is not called on this one, and its queries still reach the library.
  auto png = std::make_shared<AndroidTexturePluginPNG>();
  EXPECT_FLOAT_EQ(png->GetProgressPNG(), 0.5f);
  EXPECT_FLOAT_EQ(png->GetProgressJPG(), -1.0f);
  EXPECT_TRUE(png->GetPluginIsReadyPNG());
  EXPECT_THROW(png->GetIsPanoLoadedJPG(), NotImplementedError);
  EXPECT_THROW(png->GetPluginIsReadyJPG(), NotImplementedError);
}

TEST_F(TexturePluginDriver, AMissingLibraryIsAnError) {
  engine::NativeLibrary::MapName("texplugin", "/nonexistent/libtexplugin.so");
  // Constructing the plug-in must succeed with the library absent; the error belongs to
  // Initialize.
  auto orphan = std::make_shared<AndroidTexturePluginJPEG>();
  EXPECT_THROW(orphan->Initialize(), engine::NativeLibraryError);
}

}  // namespace
