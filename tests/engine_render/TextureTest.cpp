/*
 * Draws textures through a headless renderer and compares pixels, GL parameters and live handle
 * counts with what went in. Images count rows from the top while textures store the bottom row
 * first, so reading back also checks the flip. Exact comparisons use point filtering and a target
 * of the picture's size, or a single colour; the mipmap tests shrink to one pixel and allow for
 * rounding. GL calls must run on the render thread, so they go through RunBlocking, and Flush
 * comes before checks on queued releases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/Files.h"
#include "engine/image/Codec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "support/TempDir.h"

using engine::LogLevel;
using engine::image::Image;
using engine::render::FilterMode;
using engine::render::Renderer;
using engine::render::RenderTexture;
using engine::render::Texture2D;
using engine::render::TextureFormat;
using engine::render::TextureWrapMode;
using rendertest::Headless;
using rendertest::LogCapture;
using rendertest::TexParameter;

namespace {

// Returns ints so that a failed comparison prints numbers and not characters. The length is the
// channel count, so a three-channel pixel never equals a four-channel one.
std::vector<int> PixelAt(const Image& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return std::vector<int>(p, p + image.channels);
}

// A picture whose every pixel differs: (40x + 1, 90y + 2, 7x + 13y).
Image Pattern(int width, int height, int channels) {
  Image image = Image::Make(width, height, channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      // The casts wrap on wide pictures: x = 7 gives 281, stored as 25. The 3x2 picture used below
      // stays at 81 or less.
      p[0] = static_cast<uint8_t>(40 * x + 1);
      p[1] = static_cast<uint8_t>(90 * y + 2);
      p[2] = static_cast<uint8_t>(7 * x + 13 * y);
      // In the 3x2 picture alpha falls from 255 to 194 at (2, 1), so a draw that blended or
      // dropped alpha would show.
      if (channels == 4) p[3] = static_cast<uint8_t>(255 - 30 * x - y);
    }
  }
  return image;
}

// A native texture of one colour, made the way a native library would make one.
GLuint MakeNativeTexture(Renderer& renderer, uint8_t r, uint8_t g, uint8_t b) {
  // Creating a name needs the GL context, which is current on the render thread. The caller owns
  // the name and has to delete it.
  return renderer.RunBlocking([=] {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t pixel[3] = {r, g, b};
    // The pixel is three tightly packed bytes, while GL's default expects rows to start at
    // multiples of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    // The test that repoints a wrapper later looks for GL_NEAREST here, as proof that a filter
    // never set on the wrapper is left alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
  });
}

}  // namespace

TEST(Texture, UploadedPixelsDrawUprightAndReadBack) {
  // A row of three pixels takes 9 bytes with three channels and 12 with four, so one case has rows
  // that are no multiple of four.
  for (int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    Renderer renderer(Headless(3, 2));
    const Image picture = Pattern(3, 2, channels);
    // Starts with another size, and for four channels another format, so SetImage has to replace
    // both.
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24, false);
    ASSERT_TRUE(texture->SetImage(picture));
    EXPECT_EQ(texture->Format(), channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32);
    EXPECT_EQ(texture->Width(), 3);
    // Stored bottom row first: the first bytes are the picture's last row.
    ASSERT_EQ(texture->GetPixelData().size(), picture.pixels.size());
    // With a height of 2, row 1 is the bottom row and must come first in the texture's data.
    EXPECT_TRUE(std::equal(picture.At(0, 1), picture.At(0, 1) + picture.RowBytes(), texture->GetPixelData().begin()));
    // The frame is as large as the picture, so with point filtering each texel lands unchanged on
    // one pixel.
    texture->SetFilterMode(FilterMode::Point);
    texture->Apply();
    renderer.Blit(*texture);
    Image frame = renderer.ReadFrame();
    ASSERT_EQ(frame.width, 3);
    ASSERT_EQ(frame.height, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        std::vector<int> expected = PixelAt(picture, x, y);
        // The frame has an alpha channel the RGB picture lacks; it must read back as opaque.
        if (channels == 3) expected.push_back(255);
        EXPECT_EQ(PixelAt(frame, x, y), expected) << x << "," << y;
      }
    }
    texture->DestroyImmediate();
  }
}

TEST(Texture, DecodedSamplePanoSurvivesUploadDrawAndReadBack) {
  Renderer renderer(Headless(16, 16));
  auto bytes = engine::files::ReadAllBytes(testsupport::FixturePath("images/forest.jpg"));
  ASSERT_TRUE(bytes);
  auto reference = engine::image::DecodeJpeg(*bytes);
  ASSERT_TRUE(reference) << reference.error;

  // As a picture file becomes a texture: a blank one takes the picture's size, is
  // uploaded without recomputing mipmaps and drops its CPU copy.
  auto texture = std::make_shared<Texture2D>(256, 256, TextureFormat::RGB24, false);
  ASSERT_EQ(texture->LoadImage(*bytes), "");
  EXPECT_EQ(texture->Width(), 1024);
  EXPECT_EQ(texture->Height(), 512);
  texture->SetFilterMode(FilterMode::Point);
  texture->Apply(false, true);
  EXPECT_FALSE(texture->IsReadable());
  EXPECT_TRUE(texture->GetPixelData().empty());

  // Same size as the picture, so no texel is scaled or blended and the comparison below can be
  // exact.
  RenderTexture target(1024, 512, 0);
  renderer.Blit(*texture, &target);
  Image read = target.ReadPixels();
  ASSERT_EQ(read.width, 1024);
  ASSERT_EQ(read.height, 512);
  // The target reads back with four channels and the decoded JPEG has three, so the extra one is
  // dropped first.
  EXPECT_EQ(engine::image::WithChannels(read, 3).pixels, reference.image.pixels);
  texture->DestroyImmediate();
  target.DestroyImmediate();
}

// Runs without a renderer: decoding and size checks touch only the CPU copy.
TEST(Texture, LoadImageFailureLeavesTheTextureAsItWas) {
  auto texture = std::make_shared<Texture2D>(8, 4, TextureFormat::RGB24, false);
  const std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0x00, 0x01};
  EXPECT_NE(texture->LoadImage(garbage), "");
  EXPECT_EQ(texture->Width(), 8);
  EXPECT_EQ(texture->Height(), 4);
  // 8 * 4 * 3 = 96 bytes, the same buffer size as before the failed load.
  EXPECT_EQ(texture->GetPixelData().size(), 8u * 4u * 3u);
  // Pixel data must match the texture's size exactly here: 5 bytes are refused where 96 are
  // needed.
  EXPECT_FALSE(texture->SetPixelData(std::vector<uint8_t>(5)));
}

TEST(Texture, MipChainIsGeneratedEvenWhenUploadSkipsRecompute) {
  Renderer renderer(Headless(4, 4));
  // Black and white columns: every mip level below the top averages to mid grey.
  Image checker = Image::Make(4, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t v = (x % 2) ? 255 : 0;
      uint8_t* p = checker.At(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, true);
  ASSERT_TRUE(texture->SetImage(checker));
  // 4x4, 2x2 and 1x1 make three levels.
  EXPECT_EQ(texture->MipmapCount(), 3);
  // Trilinear selects a minifying filter that reads the mipmaps; point or bilinear would not blend
  // between levels.
  texture->SetFilterMode(FilterMode::Trilinear);
  texture->Apply(/*updateMipmaps=*/false);

  RenderTexture tiny(1, 1, 0);
  // Shrinking 4x4 to one pixel makes GL sample the 1x1 level, so the result depends on the chain
  // being there.
  renderer.Blit(*texture, &tiny);
  Image read = tiny.ReadPixels();
  ASSERT_EQ(read.width, 1);
  // Half the columns are 0 and half 255, an average of 127.5; the margin allows for rounding at
  // each level.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(read.At(0, 0)[c], 128, 3);
  texture->DestroyImmediate();
  tiny.DestroyImmediate();
}

TEST(Texture, MipChainIsCompleteForEveryShape) {
  // One colour whose channels differ: a missing level samples black, a wrong row or
  // channel step mixes the channels. Odd sides, rows that are no multiple of four bytes,
  // a single row, and one texture large enough for the driver's own mip pass.
  struct Case {
    // Sides halve and round down, never below 1: 5x3 goes to 2x1 and 1x1, while 1x6 goes through
    // 1x3 to 1x1.
    int width, height, channels;
  };
  for (const Case c : {Case{5, 3, 3}, Case{7, 1, 4}, Case{1, 6, 3}, Case{256, 128, 3}, Case{1024, 1024, 4}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels));
    // A new renderer for each shape, so no GL state carries over from the case before.
    Renderer renderer(Headless(1, 1));
    Image picture = Image::Make(c.width, c.height, c.channels);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        uint8_t* p = picture.At(x, y);
        // Averaging equal pixels gives the same colour, so the smallest level must still hold 200,
        // 100, 30 whatever the shape.
        p[0] = 200, p[1] = 100, p[2] = 30;
        if (c.channels == 4) p[3] = 255;
      }
    // Begins as 1x1 with a single level; SetImage has to make room for the larger picture's chain.
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24, true);
    ASSERT_TRUE(texture->SetImage(picture));
    texture->SetFilterMode(FilterMode::Trilinear);
    texture->Apply();
    RenderTexture tiny(1, 1, 0);
    renderer.Blit(*texture, &tiny);
    Image read = tiny.ReadPixels();
    ASSERT_EQ(read.width, 1);
    EXPECT_NEAR(read.At(0, 0)[0], 200, 2);
    EXPECT_NEAR(read.At(0, 0)[1], 100, 2);
    EXPECT_NEAR(read.At(0, 0)[2], 30, 2);
    texture->DestroyImmediate();
    tiny.DestroyImmediate();
  }
}

TEST(Texture, SamplerSettingsReachTheGlTexture) {
  Renderer renderer(Headless(4, 4));
  // The first three fields are what is set on the texture, the last three what GL should report
  // for it.
  struct Case {
    FilterMode filter;
    bool mips;
    TextureWrapMode wrap;
    GLint min, mag, glWrap;
  };
  // GL_MIRROR_CLAMP_TO_EDGE_EXT where the driver takes it, else plain mirroring.
  const GLint mirrorOnce = -1;
  auto wrapMatches = [](GLint actual, GLint expected) {
    return expected == -1 ? (actual == 0x8743 || actual == GL_MIRRORED_REPEAT) : actual == expected;
  };
  // Without mipmaps the minifying filter must not name any, or GL would treat the texture as
  // incomplete. With them, bilinear picks the nearest level and trilinear blends two.
  const Case cases[] = {
      {FilterMode::Point, false, TextureWrapMode::Repeat, GL_NEAREST, GL_NEAREST, GL_REPEAT},
      {FilterMode::Bilinear, false, TextureWrapMode::Clamp, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
      {FilterMode::Point, true, TextureWrapMode::MirrorOnce, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, mirrorOnce},
      {FilterMode::Bilinear, true, TextureWrapMode::Repeat, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
      {FilterMode::Trilinear, true, TextureWrapMode::Clamp, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
  };
  for (const Case& c : cases) {
    // Filter in the tens and wrap in the units, so a failure tells which case it came from.
    SCOPED_TRACE(static_cast<int>(c.filter) * 10 + static_cast<int>(c.wrap));
    auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGB24, c.mips);
    texture->SetFilterMode(c.filter);
    texture->SetWrapMode(c.wrap);
    texture->SetAnisoLevel(4);
    texture->Apply();
    // The name exists only once Apply has uploaded the texture, so it is fetched after that.
    const int32_t name = texture->NativeHandle();
    EXPECT_EQ(TexParameter(renderer, name, GL_TEXTURE_MIN_FILTER), c.min);
    EXPECT_EQ(TexParameter(renderer, name, GL_TEXTURE_MAG_FILTER), c.mag);
    EXPECT_TRUE(wrapMatches(TexParameter(renderer, name, GL_TEXTURE_WRAP_S), c.glWrap));
    EXPECT_TRUE(wrapMatches(TexParameter(renderer, name, GL_TEXTURE_WRAP_T), c.glWrap));
    EXPECT_EQ(TexParameter(renderer, name, 0x84FE /* max anisotropy */), 4);
    // Settings changed after the upload follow it to the GPU.
    texture->SetWrapMode(TextureWrapMode::Repeat);
    // Apply is not called again: the setter alone must have changed the GL parameter by the time
    // this query runs.
    EXPECT_EQ(TexParameter(renderer, name, GL_TEXTURE_WRAP_S), GL_REPEAT);
    texture->DestroyImmediate();
  }
}

TEST(Texture, ExternalTextureWrapsAndRepointsNativeNames) {
  Renderer renderer(Headless(1, 1));
  const GLuint red = MakeNativeTexture(renderer, 255, 0, 0);
  const GLuint green = MakeNativeTexture(renderer, 0, 255, 0);

  // The wrapper takes the name as a signed int, so GLuint names are cast on the way in and back
  // again for GL.
  auto tile = Texture2D::CreateExternalTexture(1, 1, TextureFormat::RGB24, false, false, static_cast<int32_t>(red));
  EXPECT_TRUE(tile->IsExternal());
  EXPECT_FALSE(tile->IsLinear());
  // The pixels exist only on the GPU, so there is no CPU copy to read.
  EXPECT_FALSE(tile->IsReadable());
  EXPECT_EQ(tile->NativeHandle(), static_cast<int32_t>(red));
  // Set before repointing, so that the second name can show whether the wrapper carries its
  // settings over.
  tile->SetWrapMode(TextureWrapMode::Clamp);
  renderer.Blit(*tile);
  EXPECT_EQ(PixelAt(renderer.ReadFrame(), 0, 0), (std::vector<int>{255, 0, 0, 255}));

  // The wrapper stays the same object; only the name it draws from changes.
  tile->UpdateExternalTexture(static_cast<int32_t>(green));
  EXPECT_EQ(tile->NativeHandle(), static_cast<int32_t>(green));
  renderer.Blit(*tile);
  EXPECT_EQ(PixelAt(renderer.ReadFrame(), 0, 0), (std::vector<int>{0, 255, 0, 255}));
  // What was set on the wrapper reaches the new name; what was not (the filter) is left
  // as the native library made it.
  EXPECT_EQ(TexParameter(renderer, static_cast<int32_t>(green), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TexParameter(renderer, static_cast<int32_t>(green), GL_TEXTURE_MIN_FILTER), GL_NEAREST);

  // Wrapped names belong to whoever made them.
  tile->DestroyImmediate();
  // Gives any queued deletion time to run, so the checks below would catch one.
  renderer.Flush();
  EXPECT_TRUE(rendertest::IsGlTexture(renderer, static_cast<int32_t>(red)));
  EXPECT_TRUE(rendertest::IsGlTexture(renderer, static_cast<int32_t>(green)));
  // Both names are still alive in GL, yet the count is 0: wrapped names are not counted as the
  // renderer's own.
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
  // The test made these names, so it deletes them, on the render thread and while the renderer
  // still exists.
  renderer.RunBlocking([=] {
    const GLuint names[2] = {red, green};
    glDeleteTextures(2, names);
  });
}

TEST(Texture, RepointingAnOwnedTextureReleasesItsGlName) {
  Renderer renderer(Headless(1, 1));
  const GLuint blue = MakeNativeTexture(renderer, 0, 0, 255);
  auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24, false);
  // Uploading gives the texture a GL name of its own, which repointing then has to release.
  texture->Apply();
  const int32_t owned = texture->NativeHandle();
  ASSERT_NE(owned, 0);
  texture->UpdateExternalTexture(static_cast<int32_t>(blue));
  renderer.Flush();
  // No texture is created after the repointing, so the old number cannot have been given out again
  // and the answer is about the old texture.
  EXPECT_FALSE(rendertest::IsGlTexture(renderer, owned));
  EXPECT_EQ(texture->NativeHandle(), static_cast<int32_t>(blue));
  texture->DestroyImmediate();
  // Blue came from the test, so the test deletes it.
  renderer.RunBlocking([=] { glDeleteTextures(1, &blue); });
}

TEST(Texture, DestroyReleasesTheGlName) {
  Renderer renderer(Headless(4, 4));
  // One texture with mipmaps and one without, to be released in the two different ways.
  auto now = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, true);
  auto later = std::make_shared<Texture2D>(4, 4, TextureFormat::RGB24, false);
  now->Apply();
  later->Apply();
  const int32_t nowName = now->NativeHandle();
  const int32_t laterName = later->NativeHandle();
  ASSERT_NE(nowName, 0);
  ASSERT_NE(laterName, 0);
  EXPECT_NE(nowName, laterName);
  EXPECT_EQ(renderer.LiveHandleCount(), 2u);

  now->DestroyImmediate();
  EXPECT_FALSE(now->IsAlive());
  later->Destroy();
  EXPECT_TRUE(later->IsAlive());
  // Runs the queued work without ending the frame, which separates the two: the immediate release
  // is done, the deferred one still waits.
  renderer.Flush();
  EXPECT_FALSE(rendertest::IsGlTexture(renderer, nowName));
  EXPECT_TRUE(rendertest::IsGlTexture(renderer, laterName));

  renderer.EndFrame();
  renderer.Flush();
  EXPECT_FALSE(later->IsAlive());
  EXPECT_FALSE(rendertest::IsGlTexture(renderer, laterName));
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
  EXPECT_EQ(now->NativeHandle(), 0);

  LogCapture log;
  // Uploading after destruction must log an error and must not bring a new handle to life.
  now->Apply();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "destroyed texture"));
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
}

TEST(Texture, TextureLargerThanTheDeviceAllowsIsRefused) {
  Renderer renderer(Headless(4, 4));
  LogCapture log;
  const int max = renderer.MaxTextureSize();
  // One pixel over the device's limit in width only; a height of 1 keeps the CPU buffer small. The
  // constructor accepts the size, and the refusal comes with Apply.
  auto texture = std::make_shared<Texture2D>(max + 1, 1, TextureFormat::RGB24, false);
  texture->SetName("too-wide");
  texture->Apply();
  EXPECT_EQ(texture->NativeHandle(), 0);
  // The message names the texture and its size: with a limit of 16384 it would contain 16385x1.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"too-wide\" of " + std::to_string(max + 1) + "x1 exceeds"));
  texture->DestroyImmediate();
}

TEST(RenderTexture, ClearsReadBackAndFrameScreenshotsAsPng) {
  Renderer renderer(Headless(5, 3));
  RenderTexture target(2, 2);
  // The depth argument was left out, so this checks its default.
  EXPECT_EQ(target.DepthBits(), 24);
  renderer.Clear(0.0f, 1.0f, 0.0f, 1.0f, &target);
  Image read = target.ReadPixels();
  ASSERT_EQ(read.width, 2);
  EXPECT_EQ(PixelAt(read, 1, 1), (std::vector<int>{0, 255, 0, 255}));

  // The render texture is a texture too: drawn onto the frame it fills it.
  renderer.Clear(1.0f, 0.0f, 0.0f, 1.0f);
  // The frame was just cleared to red, so green can only come from the render texture.
  renderer.Blit(target);
  Image frame = renderer.ReadFrame();
  ASSERT_EQ(frame.width, 5);
  ASSERT_EQ(frame.height, 3);
  // The far corner of the 5x3 frame: the 2x2 target must be stretched over all of it.
  EXPECT_EQ(PixelAt(frame, 4, 2), (std::vector<int>{0, 255, 0, 255}));

  testsupport::TempDir dir;
  ASSERT_EQ(renderer.SaveFramePng(dir / "shot.png"), "");
  auto decoded = engine::image::DecodeFile(dir / "shot.png");
  ASSERT_TRUE(decoded) << decoded.error;
  // PNG is lossless, so the file must give back the frame's pixels exactly, in the same row order
  // and channels.
  EXPECT_EQ(decoded.image.pixels, frame.pixels);

  target.DestroyImmediate();
  renderer.Flush();
  // Reading a destroyed target gives an empty image instead of failing.
  EXPECT_TRUE(target.ReadPixels().Empty());
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
}
