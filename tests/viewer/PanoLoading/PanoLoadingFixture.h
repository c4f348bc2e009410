/*
 * Runs pano loads on an engine that moves only when a test steps it, while the pictures are
 * decoded in real time on other threads; tests therefore wait for conditions with StepUntil
 * instead of counting frames. SetUp installs the RecordingPlugin, builds the rig, lets the viewers
 * draw and only then counts the textures, and ResidentTextures reports against that baseline. Much
 * of the state lives in singletons, so ResetWorld runs both before and after each test. RunLoad
 * and RunUnload start single processes outside the memory manager and hand back an Answer that
 * fills in as the engine steps.
 */
#pragma once
// Panos of real picture files loaded through the Android texture plug-ins and the native
// libraries, on a stepped engine with a headless renderer and the pano viewer rig (whose
// viewer manager gives the ready notices). The plug-in is wrapped by a recorder that
// keeps the order of the loads and can fail chosen loads; live GL textures are counted on
// the render thread.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "records/Remote/RemoteMediaSpot.h"
#include "engine/Engine.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/requests/Process.h"
#include "input/InputManagement/StateManager.h"
#include "records/SceneObject/ImageSpot.h"
#include "support/PixelSupport.h"
#include "support/TempDir.h"
#include "viewer/PanoLoading/PanoMemoryLoader.h"
#include "viewer/PanoLoading/PanoMemoryRequests.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/content_model/AnimationSpot.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/VideoPano.h"

namespace panotest {

using Varnok::Pano::FileSource;
using Varnok::Pano::LoadingState;
using Varnok::Pano::PanoType;
using Varnok::Pano::Picture;
using PanoRef = std::shared_ptr<Varnok::Pano::Pano>;

// The Android router with a record of every tiled load (file names in order) and loads
// made to fail: a path listed in failures fails that many times (the callback gets none
// in the next frame), then loads for real. A path listed in held waits until ReleaseHeld().
class RecordingPlugin : public Varnok::Pano::ITexturePlugin {
 public:
  std::shared_ptr<Varnok::Pano::AndroidTexturePlugin> real = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
  std::vector<std::string> loads;
  // Keyed by file name without folder, so files of the same name in different folders share one
  // count.
  std::map<std::string, int> failures;
  std::set<std::string> held;

  bool SupportTilledTextures() override { return real->SupportTilledTextures(); }
  // Passed straight on: single textures are neither recorded nor can they be failed or held.
  void LoadTexture(const std::string& path, const std::string& mime, bool mipmaps, engine::render::FilterMode filter,
                   int32_t aniso, Varnok::Pano::TextureCallback done) override {
    real->LoadTexture(path, mime, mipmaps, filter, aniso, std::move(done));
  }
  void LoadTextures(const std::string& path, const Varnok::Pano::TextureLoadSettings& settings,
                    Varnok::Pano::TexturesCallback done) override {
    // Recorded before the load is failed or held, so every try counts. A held load is not recorded
    // again on release, as that goes directly to the real plug-in.
    loads.push_back(BaseName(path));
    // Failures come before holding: a name listed in both fails until its count is used up and is
    // held from then on.
    if (auto it = failures.find(BaseName(path)); it != failures.end() && it->second > 0) {
      --it->second;
      // The callback is parked for the next Update, so the caller is not called back from inside
      // its own request.
      pending_.push_back(std::move(done));
      return;
    }
    if (held.count(BaseName(path))) {
      // The path and settings are copied, since the references are gone by the time of the
      // release. The callback is moved out when the load runs, so each entry can run only once.
      held_.push_back([this, path, settings, done = std::move(done)]() mutable {
        real->LoadTextures(path, settings, std::move(done));
      });
      return;
    }
    real->LoadTextures(path, settings, std::move(done));
  }
  // Starts the held loads; later loads of those paths run at once.
  void ReleaseHeld() {
    held.clear();
    // The list is emptied before the loads run, so HeldLoads() reads 0 from here on and a callback
    // can't change the list being walked.
    for (auto& load : std::exchange(held_, {})) load();
  }
  // Counts waiting loads, not names: two requests for the same held file give 2.
  size_t HeldLoads() const { return held_.size(); }
  void RemoveTexFromGPU(const Varnok::Pano::TextureRef& texture, const std::string& mime) override {
    real->RemoveTexFromGPU(texture, mime);
  }
  void Initialize() override { real->Initialize(); }
  void Update() override {
    // Taken out of the member first, because a callback may retry at once and add to pending_
    // during the loop. Such a retry is answered in the next update, so three failures met one
    // after another take three updates.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& done : pending) done(nullptr);
    real->Update();
  }
  float GetProgressPNG() override { return real->GetProgressPNG(); }
  float GetProgressJPG() override { return real->GetProgressJPG(); }
  bool GetIsPanoLoadedPNG() override { return real->GetIsPanoLoadedPNG(); }
  bool GetIsPanoLoadedJPG() override { return real->GetIsPanoLoadedJPG(); }
  bool GetPluginIsReadyJPG() override { return real->GetPluginIsReadyJPG(); }
  bool GetPluginIsReadyPNG() override { return real->GetPluginIsReadyPNG(); }

  // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is
  // returned.
  static std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

 private:
  std::vector<Varnok::Pano::TexturesCallback> pending_;
  std::vector<std::function<void()>> held_;
};

inline std::shared_ptr<Picture> Local(const std::string& path, int cols = 1) {
  // Only a lower-case .png ending counts, and any other name is declared a JPEG. The length check
  // keeps the subtraction from going below zero.
  const bool png = path.size() > 4 && path.substr(path.size() - 4) == ".png";
  return std::make_shared<Picture>(path, FileSource::Local, png ? "image/png" : "image/jpeg", cols, 1);
}

inline std::shared_ptr<ImageSpot> Spot(const std::string& path) {
  auto spot = std::make_shared<ImageSpot>(RemoteMediaSpot{});
  spot->Image = Local(path);
  return spot;
}

class PanoLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWorld();
    engine::render::RendererConfig config;
    config.width = 64;
    config.height = 64;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
    plugin_ = std::make_shared<RecordingPlugin>();
    // Put in place before the controller is asked for, so that the start-up calls are forwarded by
    // the recorder as well.
    Varnok::Pano::TexturePluginsController::Plugin() = plugin_;
    Varnok::Pano::TexturePluginsController::Instance();
    rig_ = Varnok::Pano::PanoViewerRig::Build();
    Varnok::Pano::PanoViewerRig::AddEyeCameras(rig_.player);
    Step(3);  // the controller starts the libraries (event 42)
    WarmUpViewers();
    // Has to come last, after the warm-up textures are gone; anything left alive here would be
    // missing from every later count.
    baseline_ = LiveGlTextures();
  }

  void TearDown() override {
    // The engine's objects and the rig's meshes go while the renderer still runs; only then is it
    // detached and destroyed.
    engine::Engine::Get().Reset();
    rig_.DestroyMeshes();
    ResetWorld();
    engine::render::DetachFromEngine();
    renderer_.reset();
    // The plug-in slot is global and would otherwise keep the recorder alive beyond the test.
    Varnok::Pano::TexturePluginsController::Plugin() = nullptr;
  }

  // Each viewer draws once, so that the renderer's lazily made default textures are in
  // the baseline; the warm-up pictures are destroyed again.
  void WarmUpViewers() {
    // Keeps every texture made here so that all can be destroyed at the end: 1 + 6 + 2 + 1, ten in
    // all, the third pano having a colour and a depth texture.
    std::vector<std::shared_ptr<engine::render::Texture2D>> made;
    auto pano = [&](PanoType type, int tiles, bool depth) {
      auto picture = std::make_shared<Picture>();
      picture->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>();
      for (int i = 0; i < tiles; ++i) {
        made.push_back(testsupport::SolidTexture({10, 20, 30}));
        picture->Textures->push_back(made.back());
      }
      std::shared_ptr<std::vector<Varnok::Pano::Pano::PicturePtr>> depthmaps;
      if (depth) {
        auto depthPicture = std::make_shared<Picture>();
        made.push_back(testsupport::SolidTexture({0, 0, 0}));
        depthPicture->SetTexture(made.back());
        depthmaps = std::make_shared<std::vector<Varnok::Pano::Pano::PicturePtr>>(1, depthPicture);
      }
      return std::make_shared<Varnok::Pano::Pano>("warm-up", std::nullopt, type, picture, nullptr, nullptr, nullptr,
                                                  false, Varnok::Pano::ContentAttribute::Hidden, depthmaps);
    };
    for (auto [type, tiles, depth] : {std::tuple{PanoType::SphericalMonoStandard, 1, false},
                                      std::tuple{PanoType::CubeStripMonoHorizontal, 6, false},
                                      std::tuple{PanoType::SphericalMonoDepthmap, 1, true},
                                      std::tuple{PanoType::SphericalMonoStandard, 1, false}}) {
      // Shown without a fade, so a couple of frames are enough for each viewer to draw.
      rig_.manager->ViewPanoInstantly(pano(type, tiles, depth), true);
      Step(2);
    }
    for (auto& texture : made) texture->DestroyImmediate();
    // Lets the removals take effect before SetUp counts the baseline.
    Step(2);
  }

  static void ResetWorld() {
    engine::Engine::Get().Reset();
    Varnok::StateManager::Reset();
    Varnok::Pano::ViewerSceneLink::Reset();
    Varnok::Pano::PanoViewerManager::ResetInScene();
    Varnok::Pano::PanoMemoryLoader::ResetStatics();
    // Fresh settings for each test, so that one switching depth maps off does not affect the next.
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  }

  // Each frame is 1/60 s of engine time whatever the clock says, so 60 steps make one second.
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Frames about 1 ms apart in real time (the libraries decode on their own threads)
  // until done() holds; false after 20 s.
  static bool StepUntil(const std::function<bool()>& done) {
    // The limit is in real time. A frame takes 1 ms or more here but advances the engine by about
    // 16.7 ms, so fades can pass faster than in real life. The condition is tested before the
    // first step, so one that already holds costs no frame.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // GL texture names alive in the share group (the render thread's context shares with
  // the native libraries').
  size_t LiveGlTextures() {
    // GL calls need a current context, so the count runs on the render thread while the caller
    // waits.
    return renderer_->RunBlocking([] {
      size_t live = 0;
      // Names from 4096 up are not looked at. glIsTexture is also false for a name that was
      // generated but never bound.
      for (GLuint name = 1; name < 4096; ++name) live += glIsTexture(name) == GL_TRUE;
      return live;
    });
  }
  // Live GL textures above the fixture's own, once removals (one per frame) have settled.
  size_t ResidentTextures() {
    size_t last = LiveGlTextures(), stable = 0;
    for (int i = 0; i < 200 && stable < 5; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const size_t now = LiveGlTextures();
      stable = now == last ? stable + 1 : 0;
      last = now;
    }
    return last - baseline_;
  }

  static std::string Fixture(const std::string& name) { return testsupport::FixturePath(name); }

  // Only describes the pano; nothing is loaded yet. Without a depth file the depth list stays null
  // instead of being empty.
  PanoRef MakePano(const std::string& id, PanoType type, const std::string& file, int cols = 1,
                   const std::string& depthFile = "") {
    std::shared_ptr<std::vector<Varnok::Pano::Pano::PicturePtr>> depthmaps;
    if (!depthFile.empty()) depthmaps = std::make_shared<std::vector<Varnok::Pano::Pano::PicturePtr>>(1, Local(depthFile));
    return std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, type, Local(file, cols), nullptr, nullptr, nullptr,
                                                false, Varnok::Pano::ContentAttribute::Hidden, depthmaps);
  }
  PanoRef Spherical(const std::string& id) {
    return MakePano(id, PanoType::SphericalMonoStandard, Fixture("images/small-420.jpg"));
  }
  // Six columns in one row, so a loaded strip counts as six textures.
  PanoRef Strip(const std::string& id) {
    return MakePano(id, PanoType::CubeStripMonoHorizontal, Fixture("textures/strip-6x1.jpg"), 6);
  }
  // Colour and depth have different file names by default, so a test can hold or fail one of them
  // alone.
  PanoRef Depth(const std::string& id, const std::string& depthFile = "") {
    return MakePano(id, PanoType::SphericalMonoDepthmap, Fixture("images/small-420.jpg"), 1,
                    depthFile.empty() ? Fixture("images/rgb-2x2.png") : depthFile);
  }
  // Each frame adds two pictures, one per eye. A sphere with one image spot and one frame thus
  // holds 1 + 1 + 2 = 4 textures.
  static void AddFrames(Varnok::Pano::Pano& pano, int frames) {
    auto spot = std::make_shared<Varnok::Pano::AnimationSpot>();
    for (int i = 0; i < frames; ++i) {
      Varnok::Pano::AnimationFrame frame;
      frame.LeftEyeTexture = Local(Fixture("images/rgb-2x2.png"));
      frame.RightEyeTexture = Local(Fixture("images/rgba-2x2.png"));
      spot->Frames.push_back(frame);
    }
    pano.AnimationSpots.push_back(spot);
  }

  std::unique_ptr<engine::render::Renderer> renderer_;
  std::shared_ptr<RecordingPlugin> plugin_;
  Varnok::Pano::PanoViewerRig rig_;
  size_t baseline_ = 0;
};

// A process run the way the memory loader runs it, with its answer recorded.
struct Answer {
  // Counted rather than flagged, so that a request answered twice shows up.
  int count = 0;
  bool success = false;
  bool cancelled = false;
};

// The process type is named by the caller and the request type deduced. The callback shares
// ownership of the answer, so it stays valid whichever side lets go first.
template <class TProcess, class TRequest>
std::shared_ptr<Answer> RunLoad(const std::shared_ptr<TRequest>& request) {
  auto answer = std::make_shared<Answer>();
  // Subscribed before the process starts, as an answer given within that call would otherwise be
  // lost.
  request->E_OnRequestResolved += Varnok::Pano::LoadPanoIntoMemoryRequest::TypedCallback(
      [answer](const std::shared_ptr<Varnok::Pano::LoadPanoIntoMemoryResponse>& r) {
        ++answer->count;
        answer->success = r->IsOperationSuccessful();
      });
  Varnok::RequestProcessor<Varnok::Pano::LoadPanoIntoMemoryRequest>::Instance().RunProcessFromRequest<TProcess>(
      request);
  return answer;
}

// The counterpart for releases; it also records cancelled, which RunLoad leaves false.
template <class TProcess, class TRequest>
std::shared_ptr<Answer> RunUnload(const std::shared_ptr<TRequest>& request) {
  auto answer = std::make_shared<Answer>();
  request->E_OnRequestResolved += Varnok::Pano::UnloadPanoFromMemoryRequest::TypedCallback(
      [answer](const std::shared_ptr<Varnok::Pano::UnloadPanoFromMemoryResponse>& r) {
        ++answer->count;
        answer->success = r->IsOperationSuccessful();
        answer->cancelled = r->IsCancelled;
      });
  Varnok::RequestProcessor<Varnok::Pano::UnloadPanoFromMemoryRequest>::Instance().RunProcessFromRequest<TProcess>(
      request);
  return answer;
}

}  // namespace panotest
