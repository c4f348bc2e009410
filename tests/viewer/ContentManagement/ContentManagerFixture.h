/*
 * Builds a whole viewer scene for each test, with helpers to feed it panos and wait for the
 * outcome. SetUp clears process-wide state, redirects the data and asset folders, starts a
 * renderer, and wires the rig, faders, HUD and plug-in objects into one ContentManager before
 * stepping it. A test makes panos with MakePano or AddPano, selects them with ShowPano and reads
 * the outcome through Shows. Engine frames advance through Step, and StepUntil repeats it until a
 * condition holds. TearDown takes the scene apart while the renderer it draws with still exists.
 */
#pragma once
// The viewer scene's content manager on a stepped engine with a headless renderer, the
// real texture plug-ins and native libraries, the pano viewer rig, the cover faders, the
// HUD and the content list; the persistent data folder and the app assets are temporary
// folders (the predefined asset is empty unless a test writes one).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "accounts/links/DeepLink.h"
#include "analytics/KafkaAPI.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "android/Plugins.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/startup/CBDVRController.h"
#include "input/InputManagement/StateManager.h"
#include "support/TempDir.h"
#include "engine/image/Codec.h"
#include "foundation/Directories.h"
#include <unistd.h>
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/ContentManagement/PredefinedContentLoader.h"
#include "viewer/PanoLoading/PanoMemoryLoader.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/VideoData.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/local/ImagePicker.h"
#include "viewer/local/PanoLoader.h"
#include "viewer/local/RuntimePanoCreator.h"
#include "viewer/local/ThumbnailPlugin.h"
#include "viewer/ViewableObjects/ViewableObject.h"

namespace cmtest {

using namespace Varnok::Pano;
using PanoRef = std::shared_ptr<Varnok::Pano::Pano>;

// Runs at both ends of a test: in SetUp against whatever ran earlier in the process, and in
// TearDown so that nothing of this test stays behind. The engine goes first, before the statics
// that its objects use. A new static that the viewer keeps between scenes belongs in this list, or
// tests begin to depend on their order.
inline void ResetStatics() {
  engine::Engine::Get().Reset();
  ContentManager::ResetStatics();
  ContentLoader::Reset();
  PanoLoader::Reset();
  ImagePicker::ResetStatics();
  RuntimePanoCreator::ResetStatics();
  engine::platform::PhotoPicker::Reset();
  Varnok::HUDController::ResetStatics();
  Varnok::ViewMenuPicker::ResetStatics();
  Varnok::ToastReadiness::Reset();
  Varnok::StateManager::Reset();
  Varnok::DeepLink::Reset();
  // No portal here: the content loader's start would run the portal sync, whose offline
  // notice creates a toast of its own before a test's toast exists.
  Varnok::RemoteContentLoaderV2::Reset();
  Varnok::RemoteContentLoaderV2::SyncDisabled = true;
  ViewerSceneLink::Reset();
  ContentManagerLink::SelectedGallery = nullptr;
  ContentManagerLink::GetProject = nullptr;
  PanoViewerManager::ResetInScene();
  PanoMemoryLoader::ResetStatics();
  Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  // Records held before consent are capped: earlier tests' records would crowd out a test's own.
  Varnok::KafkaAPI::Reset();
}

class ContentManagerTest : public ::testing::Test {
 protected:
  // The folders in force before the test, held from SetUp until TearDown puts them back.
  std::string savedData_, savedAssets_;
  void SetUp() override {
    ResetStatics();
    // The folders are the process's; later fixtures in the same run expect them back.
    savedData_ = engine::platform::PersistentDataPath();
    savedAssets_ = engine::platform::AssetsPath();
    engine::platform::SetPersistentDataPath(dir_ / "data");
    engine::platform::SetAssetsPath(dir_ / "assets");
    engine::files::CreateDirectories(dir_ / "data");
    engine::files::CreateDirectories(dir_ / "assets");
    // The predefined asset has to exist before the manager's first frame, so an empty one is
    // written here; a test that wants predefined content overwrites it through WriteAsset.
    WriteAsset(R"({"Panos":[],"Galleries":[]})");
    // Set after ResetStatics has run ContentLoader::Reset, so the value is the last one written
    // before the manager starts.
    ContentLoader::FinalWaitSeconds = 0;
    native::android::RegisterPlugins();
    engine::render::RendererConfig config;
    config.width = 64;
    config.height = 64;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body but still
    // calls TearDown. At that point rig_ is default-built and manager_ is null, so TearDown must
    // not rely on either being set up.
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
    // The plug-in is assigned before the first call of Instance, so the controller finds it in
    // place when it is created.
    TexturePluginsController::Plugin() = std::make_shared<AndroidTexturePlugin>();
    TexturePluginsController::Instance();
    rig_ = PanoViewerRig::Build();
    auto eyes = PanoViewerRig::AddEyeCameras(rig_.player);
    Step(2);

    auto canvas = engine::Object::Create("Canvas");
    engine::ui::RectTransform::Of(canvas);
    canvas->AddComponent<engine::ui::Canvas>();
    auto cover = engine::Object::Create("Cover", canvas);
    engine::ui::RectTransform::Of(cover);
    cover->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
    // Both faders sit on the one Cover object and drive the same image. Duration 0 keeps the cover
    // from adding waiting time to each pano change.
    for (auto type : {Varnok::FadeType::FadeIn, Varnok::FadeType::FadeOut}) {
      auto fader = cover->AddComponent<Varnok::ImageTimedFader>();
      fader->FadingType = type;
      fader->FadingSpeed = 4;
      fader->Duration = 0;
      fader->DisableOnAwake = false;
      (type == Varnok::FadeType::FadeIn ? faderIn_ : faderOut_) = fader;
    }
    coverImage_ = cover->GetComponent<engine::ui::Image>();
    // The radial fader goes on the object of the first eye camera of the pair, not on the canvas.
    radial_ = eyes.first->gameObject()->AddComponent<Varnok::RadialFader>();
    radial_->m_fadeTime = 0.25f;
    radial_->m_fadeOutDelay = 0;
    auto hudPanel = engine::Object::Create("HUD", canvas);
    engine::ui::RectTransform::Of(hudPanel);
    auto grid = engine::Object::Create("ContentList", hudPanel);
    engine::ui::RectTransform::Of(grid);
    grid_ = grid->AddComponent<Varnok::ScrollViewContentManager>();
    auto hudObject = engine::Object::Create("HUDController");
    hud_ = hudObject->AddComponent<Varnok::HUDController>();
    hud_->HUDPanel = hudPanel;
    hud_->CBDVRController = hudObject->AddComponent<Varnok::CBDVRController>();
    // These four objects stand behind the Instance() calls in the tests, and they are created
    // before the manager so that they exist when it starts.
    engine::Object::Create("ThumbnailPlugin")->AddComponent<ThumbnailPlugin>();
    engine::Object::Create("RuntimePanoCreator")->AddComponent<RuntimePanoCreator>();
    engine::Object::Create("AndroidImagePicker")->AddComponent<Varnok::AndroidImagePicker>();
    engine::Object::Create("ImagePicker")->AddComponent<ImagePicker>();

    auto object = engine::Object::Create("ContentManager");
    // No frame is stepped between adding the manager and the last assignment below. Step(3) is the
    // first to run it, with every reference filled in; a Step placed in between would start it
    // half wired.
    manager_ = object->AddComponent<ContentManager>();
    manager_->PlayerTransform = rig_.player;
    manager_->PanoViewerManager = rig_.manager;
    manager_->HUDController = hud_;
    manager_->bgmPlayer = engine::Object::Create("Bgm")->AddComponent<Varnok::BgmPlayer>();
    manager_->faderIn = faderIn_;
    manager_->faderOut = faderOut_;
    manager_->radialFader = radial_;
    manager_->vidPlayerOne = engine::Object::Create("One")->AddComponent<engine::video::VideoPlayer>();
    manager_->vidPlayerTwo = engine::Object::Create("Two")->AddComponent<engine::video::VideoPlayer>();
    manager_->ContentViewManager = grid_;
    // Keeps the order in which panos became ready, with "none" standing for a null panoramic. The
    // event is static while the handler holds this fixture's pointer, so the handler must not
    // outlive the test.
    ContentManager::E_ReadyToViewNewPano += [this](const ContentManager::PanoramicRef& p) {
      readyFor_.push_back(p ? p->Id() : std::string("none"));
    };
    Step(3);
  }

  // The order matters: engine objects go first, then the rig's meshes and the statics, and the
  // renderer is detached from the engine before it is destroyed, since the bridge was given a
  // reference to it.
  void TearDown() override {
    engine::Engine::Get().Reset();
    rig_.DestroyMeshes();
    ResetStatics();
    engine::render::DetachFromEngine();
    renderer_.reset();
    TexturePluginsController::Plugin() = nullptr;
    engine::platform::SetPersistentDataPath(savedData_);
    engine::platform::SetAssetsPath(savedAssets_);
  }

  // ASSERT_TRUE needs a function returning void, hence no result here. A failed write marks the
  // test as failed and leaves this helper, not its caller.
  void WriteAsset(const std::string& json) {
    ASSERT_TRUE(engine::files::WriteAllText(dir_ / "assets/PredefinedContent.json", json));
  }

  // One frame is 1/60 s of engine time however long it really takes: Step(30) is half a second to
  // timers in the scene.
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // The limit is in real seconds, not engine time, because decoding and plug-in work may run on
  // other threads. A condition that already holds returns true without stepping a frame.
  static bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      // Checked after done(), so a condition met by the very last step still counts as success.
      // The short sleep below gives background threads time to finish between frames.
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The manager is idle: nothing loads, no cover fades, the viewer is ready.
  bool Idle() const { return manager_->IsReadyToLoadContent() && !hud_->IsLocked(); }
  // Being viewed is not enough: the manager must be idle and the selection must be the same object
  // as the viewed pano, so a change still under way does not count.
  bool Shows(const std::string& id) const {
    return Idle() && manager_->ViewedPano && manager_->ViewedPano->Id() == id && manager_->SelectedPanoramic == manager_->ViewedPano;
  }

  static std::string Fixture(const std::string& name) { return testsupport::FixturePath(name); }

  // Makes a pano without adding it to the library. Type, MIME type and the 1 by 1 size are fixed
  // whatever the file holds, so a test that needs others sets them afterwards.
  PanoRef MakePano(const std::string& id, const std::string& file, FadeStyle style = FadeStyle::CrossFade,
                   bool predefined = false) {
    auto picture = std::make_shared<Picture>(file, FileSource::Local, "image/jpeg", 1, 1);
    auto pano = std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, PanoType::SphericalMonoStandard, picture, nullptr,
                                                     nullptr, nullptr, predefined, ContentAttribute::None);
    pano->FadeStyle = style;
    pano->DownloadStatus = DownloadStatus::Downloaded;
    pano->Source = predefined ? ViewableSource::Predefined : ViewableSource::LocalStorage;
    // Called last, once style, status and source have their values.
    pano->Setup();
    return pano;
  }
  PanoRef AddPano(const std::string& id, const std::string& file, FadeStyle style = FadeStyle::CrossFade,
                  bool predefined = false) {
    auto pano = MakePano(id, file, style, predefined);
    manager_->AddContentToLibrary(pano);
    return pano;
  }
  // Selects and waits for the end of the road.
  bool ShowPano(const PanoRef& pano) {
    manager_->OnPanoSelected(pano);
    return StepUntil([&] { return Shows(pano->Id()); });
  }

  // Declared ahead of the scene members, so it is destroyed after them and the folder outlives
  // whatever they still hold.
  testsupport::TempDir dir_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  PanoViewerRig rig_;
  std::shared_ptr<ContentManager> manager_;
  std::shared_ptr<Varnok::HUDController> hud_;
  std::shared_ptr<Varnok::ImageTimedFader> faderIn_, faderOut_;
  std::shared_ptr<engine::ui::Image> coverImage_;
  std::shared_ptr<Varnok::RadialFader> radial_;
  std::shared_ptr<Varnok::ScrollViewContentManager> grid_;
  std::vector<std::string> readyFor_;
};

}  // namespace cmtest
