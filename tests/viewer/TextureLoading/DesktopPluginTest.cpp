// The desktop plug-ins over the real "DirectX11_LibJPG" and "DirectX11_LibPNG" libraries.
#include <gtest/gtest.h>

#include "PictureRequests.h"
#include "TextureTestSupport.h"
#include "viewer/TextureLoading/AndroidTexturePlugin.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/TextureLoading/WindowsNativeTexturePlugin.h"
#include "viewer/TextureLoading/WindowsTexturePlugin.h"
#include "viewer/content_model/Picture.h"

using engine::render::Texture2D;
using engine::render::TextureWrapMode;
using testsupport::FixturePath;
using Varnok::Pano::FileSource;
using Varnok::Pano::LoadState;
using Varnok::Pano::Picture;
using Varnok::Pano::TexturePluginsController;
using Varnok::Pano::WindowsNativeTexturePlugin;
using Varnok::Pano::WindowsTexturePlugin;

namespace {

class TextureDesktopPlugins : public texturetest::RenderedEngineTest {
 protected:
  void SetUp() override {
    RenderedEngineTest::SetUp();
    router = std::make_shared<WindowsTexturePlugin>();
    TexturePluginsController::Plugin() = router;
    TexturePluginsController::Instance();
    Step();
    Step();
  }
  void TearDown() override {
    TexturePluginsController::Plugin() = std::make_shared<Varnok::Pano::AndroidTexturePlugin>();
    RenderedEngineTest::TearDown();
  }
  WindowsNativeTexturePlugin& Jpg() { return static_cast<WindowsNativeTexturePlugin&>(*router->_pluginJPG); }
  WindowsNativeTexturePlugin& Png() { return static_cast<WindowsNativeTexturePlugin&>(*router->_pluginPNG); }

  std::shared_ptr<WindowsTexturePlugin> router;
};

TEST_F(TextureDesktopPlugins, PicturesBecomeTilesAndAreRemovedAgain) {
  struct Case {
    const char* file;
    const char* mime;
    int cols;
    TextureWrapMode wrap;
  };
  for (const Case& c : {Case{"textures/strip-6x1.jpg", "image/jpeg", 6, TextureWrapMode::Clamp},
                        Case{"textures/strip-12x1.png", "image/png", 12, TextureWrapMode::MirrorOnce}}) {
    SCOPED_TRACE(c.file);
    const std::string path = FixturePath(c.file);
    auto picture = std::make_shared<Picture>(path, FileSource::Local, c.mime, c.cols, 1);
    auto answer = texturetest::Load(picture, true);
    ASSERT_TRUE(StepUntil([&] { return answer->resolved(); }));
    ASSERT_TRUE(answer->success) << answer->message;
    ASSERT_EQ(picture->Textures->size(), static_cast<size_t>(c.cols));
    const auto reference = texturetest::Decoded(path);
    std::vector<int32_t> names;
    for (int i = 0; i < c.cols; ++i) {
      auto tile = std::dynamic_pointer_cast<Texture2D>((*picture->Textures)[static_cast<size_t>(i)]);
      ASSERT_TRUE(tile && tile->IsExternal());
      EXPECT_EQ(tile->GetWrapMode(), c.wrap);
      names.push_back(tile->NativeHandle());
      EXPECT_TRUE(texturetest::TileMatches(reference, c.cols, 1, i, ReadBack(*tile)));
    }
    auto& plugin = std::string(c.mime) == "image/png" ? Png() : Jpg();
    EXPECT_EQ(plugin.shaderResourceViewPtrByTexPtr.size(), static_cast<size_t>(c.cols));
    EXPECT_TRUE(texturetest::Unload(picture)->success);
    ASSERT_TRUE(StepUntil([&] {
      for (int32_t name : names)
        if (IsGlTexture(name)) return false;
      return true;
    }));
    EXPECT_TRUE(plugin.shaderResourceViewPtrByTexPtr.empty());
  }
}

TEST_F(TextureDesktopPlugins, ARemovalOfATextureThePluginDidNotMakeIsDropped) {
  auto own = std::make_shared<Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false);
  own->Apply();
  const int32_t name = own->NativeHandle();
  router->RemoveTexFromGPU(own, "image/jpeg");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(IsGlTexture(name));
  own->DestroyImmediate();
}

TEST_F(TextureDesktopPlugins, TheJpegPluginNeverGivesUp) {
  auto gone = std::make_shared<Picture>("/nonexistent/pano.jpg", FileSource::Local, "image/jpeg", 1, 1);
  auto next = std::make_shared<Picture>(FixturePath("textures/strip-6x1.jpg"), FileSource::Local, "image/jpeg", 6, 1);
  auto a = texturetest::Load(gone, true);
  auto b = texturetest::Load(next, true);
  for (int i = 0; i < 120; ++i) Step(1.0);
  EXPECT_FALSE(a->resolved());
  EXPECT_FALSE(b->resolved()) << "the queue behind it waits too";
  EXPECT_EQ(gone->LoadState, LoadState::Loading);
}

TEST_F(TextureDesktopPlugins, QueriesAreNotAnswered) {
  EXPECT_FLOAT_EQ(router->GetProgressJPG(), -1.0f);
  EXPECT_FLOAT_EQ(Png().GetProgressPNG(), -1.0f);
  EXPECT_THROW(router->GetIsPanoLoadedJPG(), Varnok::Pano::NotImplementedError);
  EXPECT_THROW(Jpg().GetPluginIsReadyPNG(), Varnok::Pano::NotImplementedError);
  EXPECT_TRUE(router->SupportTilledTextures());
}

}  // namespace
