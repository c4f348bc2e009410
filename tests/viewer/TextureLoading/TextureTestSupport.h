#pragma once
// Shared pieces of the texture tests: a blank engine with a headless renderer attached,
// frame stepping, tile read-back, reference decodes and pictures made at run time.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SystemInfo.h"
#include "support/RenderedEngine.h"
#include "support/TempDir.h"
#include "viewer/ViewerState.h"

namespace texturetest {

// The shared rendered engine, with the viewer's state reset around each test.
class RenderedEngineTest : public testsupport::RenderedEngineTest {
 protected:
  void SetUp() override {
    Varnok::ResetViewerState();
    testsupport::RenderedEngineTest::SetUp();
  }
  void TearDown() override {
    testsupport::RenderedEngineTest::TearDown();
    Varnok::ResetViewerState();
    engine::render::SetMaxTextureSizeOverride(0);
  }

  std::unique_ptr<engine::render::Renderer>& renderer = renderer_;
  // Frames of 1/60 s (about 1 ms apart in real time, so that the libraries' threads get
  // on) until done() holds; false after `limit` of real time.
  static bool StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool IsGlTexture(int32_t name) {
    return renderer->RunBlocking([name] { return glIsTexture(static_cast<GLuint>(name)) == GL_TRUE; });
  }

  // The texture drawn 1:1 into a render target: RGBA, top row first.
  engine::image::Image ReadBack(const engine::render::Texture& texture) {
    engine::render::RenderTexture target(texture.Width(), texture.Height(), 0);
    renderer->Blit(texture, &target);
    engine::image::Image pixels = target.ReadPixels();
    target.DestroyImmediate();
    return pixels;
  }
};

// Tile `index` of a cols x rows grid over `picture` (top-left first, row by row) equals
// the read-back `tile` in RGB. Reports the first differing pixel.
inline ::testing::AssertionResult TileMatches(const engine::image::Image& picture, int cols, int rows, int index,
                                              const engine::image::Image& tile) {
  const int tw = picture.width / cols, th = picture.height / rows;
  if (tile.width != tw || tile.height != th) {
    return ::testing::AssertionFailure() << "tile " << index << " is " << tile.width << "x" << tile.height
                                         << ", expected " << tw << "x" << th;
  }
  const int x0 = (index % cols) * tw, y0 = (index / cols) * th;
  for (int y = 0; y < th; ++y) {
    for (int x = 0; x < tw; ++x) {
      const uint8_t* want = picture.At(x0 + x, y0 + y);
      const uint8_t* got = tile.At(x, y);
      if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) {
        return ::testing::AssertionFailure()
               << "tile " << index << " pixel (" << x << ", " << y << "): got " << int(got[0]) << "," << int(got[1])
               << "," << int(got[2]) << ", expected " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline engine::image::Image Decoded(const std::string& path) {
  auto result = engine::image::DecodeFile(path);
  EXPECT_TRUE(result.ok()) << path << ": " << result.error;
  return result.image;
}

// `source` stretched to width x height (nearest pixel), as RGB.
inline engine::image::Image Stretched(const engine::image::Image& source, int width, int height) {
  engine::image::Image out = engine::image::Image::Make(width, height, 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* s = source.At(x * source.width / width, y * source.height / height);
      uint8_t* d = out.At(x, y);
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return out;
}

}  // namespace texturetest
