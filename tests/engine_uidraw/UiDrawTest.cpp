/*
 * Draws small UI scenes through a headless renderer and checks the resulting pixels. The tests
 * share the process-wide engine and screen size, so they reset the engine at both ends and set the
 * screen to the renderer's size. The renderer is attached before UI drawing is installed, and
 * drawing is shut down before the renderer is detached. Between those points one Step() draws the
 * canvas and ReadFrame() returns the picture, with y counted from the top.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDraw.h"

using namespace engine;

namespace {
struct Px {
  int r, g, b;
};
// Pixels are stored row by row with the channels together: with 4 channels and a width of 100, (5,
// 5) starts at byte (5 * 100 + 5) * 4 = 2020. The position must lie inside the image, which needs
// at least three channels.
Px At(const image::Image& img, int x, int y) {
  const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * img.channels];
  return {p[0], p[1], p[2]};
}
}  // namespace

TEST(UiDraw, ImagesBlendInHierarchyOrderAndTextShowsInItsRect) {
  Engine::Get().Reset();
  // With the screen as large as the render target, one canvas unit is one pixel, so the rects
  // below can be read as pixel ranges.
  Screen::SetSize(100, 100);
  render::RendererConfig rc;
  rc.width = 100;
  rc.height = 100;
  render::Renderer renderer(rc);
  render::AttachToEngine(renderer);
  ui::InstallUiDrawing();

  auto canvas = Object::Create("canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvas)->Stretch();
  canvas->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
  auto box = Object::Create("box", canvas);
  // Position, then size: the box covers x 10 to 40 and y 20 to 60, which contains the sample point
  // (20, 40).
  ui::RectTransform::Of(box)->SetRect({10, 20}, {30, 40});
  box->AddComponent<ui::Image>()->color = {0, 0, 1, 0.5f};
  auto label = Object::Create("label", canvas);
  ui::RectTransform::Of(label)->SetRect({50, 60}, {50, 40});
  auto text = label->AddComponent<ui::Text>();
  text->text = "Hi";
  text->fontSize = 30;
  text->color = {1, 1, 1, 1};
  auto hidden = Object::Create("hidden", canvas);
  ui::RectTransform::Of(hidden)->SetRect({60, 0}, {40, 20});
  hidden->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
  // The sample point (80, 10) lies inside this green rect, so the canvas red found there shows
  // that inactive objects are not drawn.
  hidden->SetActive(false);

  Engine::Get().Step(1.0 / 60);
  auto frame = renderer.ReadFrame();
  ASSERT_EQ(frame.width, 100);
  Px bg = At(frame, 5, 5), inBox = At(frame, 20, 40), hiddenArea = At(frame, 80, 10);
  EXPECT_GT(bg.r, 250);
  EXPECT_LT(bg.b, 5);
  EXPECT_NEAR(inBox.r, 128, 3);  // half blue over red
  EXPECT_NEAR(inBox.b, 128, 3);
  EXPECT_GT(hiddenArea.r, 250);
  EXPECT_LT(hiddenArea.g, 5);
  // Red canvas and blue box both have no green, so a high green value in the label's rect can come
  // only from the white text.
  int whiteish = 0;
  for (int y = 60; y < 100; ++y)
    for (int x = 50; x < 100; ++x)
      if (At(frame, x, y).g > 200) ++whiteish;
  EXPECT_GT(whiteish, 20);  // glyph pixels
  EXPECT_EQ(At(frame, 20, 80).g, 0);  // no text outside its rect

  // The pass's program, vertex array and pictures are the renderer's handles, and all go.
  EXPECT_GT(renderer.LiveHandleCount(), 0u);
  ui::ShutdownUiDrawing();
  renderer.Flush();
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
  render::DetachFromEngine();

  // A later renderer in the same process builds its own program.
  render::Renderer second(rc);
  render::AttachToEngine(second);
  ui::InstallUiDrawing();
  Engine::Get().Step(1.0 / 60);
  EXPECT_NEAR(At(second.ReadFrame(), 20, 40).b, 128, 3);
  ui::ShutdownUiDrawing();
  render::DetachFromEngine();
  Engine::Get().Reset();
}

TEST(UiDraw, LongTextWrapsInsideItsBox) {
  auto font = ui::Font::Default();
  ASSERT_TRUE(font);
  const std::string question = "May we collect anonymous usage data to improve the app?";
  // Arguments are the text, the font size and the greatest line width.
  const std::string wrapped = font->Wrap(question, 20, 120);
  size_t start = 0, lines = 0;
  std::string rejoined;
  // Cuts the result at its line breaks, measures the lines one by one and joins them again with
  // single spaces. The last line has no break, so its end is set to the text's size, which moves
  // start past it and ends the loop.
  while (start <= wrapped.size()) {
    size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    const std::string line = wrapped.substr(start, end - start);
    EXPECT_LE(font->Measure(line, 20).x, 120.0f) << line;
    rejoined += (lines++ ? " " : "") + line;
    start = end + 1;
  }
  EXPECT_GT(lines, 2u);
  EXPECT_EQ(rejoined, question);  // breaks replace spaces, nothing lost
  // A break already in the text is kept even though the width would fit everything.
  EXPECT_EQ(font->Wrap("a\nb", 20, 500), "a\nb");
  // With no space to break at, the word must be split between letters, and no space may be added
  // in doing so.
  const std::string word = font->Wrap("Pneumonoultramicroscopic", 20, 60);  // wider than the box
  EXPECT_NE(word.find('\n'), std::string::npos);
  for (char c : word) EXPECT_NE(c, ' ');

  Engine::Get().Reset();
  Screen::SetSize(200, 200);
  render::RendererConfig rc;
  rc.width = rc.height = 200;
  render::Renderer renderer(rc);
  render::AttachToEngine(renderer);
  ui::InstallUiDrawing();
  auto canvas = Object::Create("canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvas)->Stretch();
  auto box = Object::Create("box", canvas);
  // The box spans x 50 to 150 over the full height, the same columns that the count below treats
  // as inside.
  ui::RectTransform::Of(box)->SetRect({50, 0}, {100, 200});
  auto text = box->AddComponent<ui::Text>();
  text->text = question;
  text->fontSize = 20;
  text->color = {1, 1, 1, 1};
  Engine::Get().Step(1.0 / 60);
  auto frame = renderer.ReadFrame();
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (At(frame, x, y).g > 100) ++(x >= 50 && x < 150 ? inside : outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);  // unwrapped, the question would run past both edges
  ui::ShutdownUiDrawing();
  render::DetachFromEngine();
  Engine::Get().Reset();
}

// A canvas scaled against a reference half the screen's width draws its boxes and its
// text's glyphs twice as large.
TEST(UiDraw, AScaledCanvasDrawsBoxesAndTextAtItsScale) {
  Engine::Get().Reset();
  Screen::SetSize(200, 200);
  render::RendererConfig rc;
  rc.width = rc.height = 200;
  render::Renderer renderer(rc);
  render::AttachToEngine(renderer);
  ui::InstallUiDrawing();
  auto canvas = Object::Create("canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvas)->Stretch();
  canvas->AddComponent<ui::Image>()->color = {0, 0, 0, 1};  // no camera clears the frame
  auto scaler = canvas->AddComponent<ui::CanvasScaler>();
  auto box = Object::Create("box", canvas);
  ui::RectTransform::Of(box)->SetRect({10, 10}, {40, 20});
  box->AddComponent<ui::Image>()->color = {0, 0, 1, 1};
  auto label = Object::Create("label", canvas);
  ui::RectTransform::Of(label)->SetRect({0, 50}, {100, 50});
  auto text = label->AddComponent<ui::Text>();
  text->text = "Hi";
  text->fontSize = 20;
  text->color = {1, 1, 1, 1};
  // Steps and reads one frame, then counts two kinds of pixels. Demanding low green for blue keeps
  // the white text out of that count, since white is high in blue as well.
  auto measure = [&](int* blue, int* glyphs) {
    Engine::Get().Step(1.0 / 60);
    auto frame = renderer.ReadFrame();
    *blue = *glyphs = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const Px p = At(frame, x, y);
        if (p.b > 200 && p.g < 50) ++*blue;
        if (p.g > 128) ++*glyphs;
      }
  };
  int blue1, glyphs1, blue2, glyphs2;
  measure(&blue1, &glyphs1);
  // The scaler still has its default mode here, which leaves the scale at 1.
  EXPECT_EQ(blue1, 40 * 20);
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // The screen is 200 wide and the reference 100, so the scale is 2: the 40 x 20 box at (10, 10)
  // becomes 80 x 40 at (20, 20).
  scaler->referenceResolution = {100, 100};
  measure(&blue2, &glyphs2);
  EXPECT_EQ(blue2, 80 * 40);
  // The point (95, 55) is near the far corner of the scaled box and well outside the unscaled one,
  // which ended at (50, 30).
  EXPECT_EQ(At(renderer.ReadFrame(), 95, 55).b, 255) << "the box from (20, 20) to (100, 60)";
  ASSERT_GT(glyphs1, 20);
  EXPECT_GT(glyphs2, glyphs1 * 3) << "glyphs of twice the size cover about four times the pixels";
  ui::ShutdownUiDrawing();
  render::DetachFromEngine();
  Engine::Get().Reset();
}

// An image's material override maps its picture: the main texture's scale and offset pick
// the part of the picture drawn over the rect.
TEST(UiDraw, AMaterialOverrideMapsThePictureByItsMainTextureScaleAndOffset) {
  Engine::Get().Reset();
  Screen::SetSize(64, 64);
  render::RendererConfig rc;
  rc.width = 64;
  rc.height = 64;
  render::Renderer renderer(rc);
  render::AttachToEngine(renderer);
  ui::InstallUiDrawing();
  // Two texels: red on the left, green on the right.
  auto texture = std::make_shared<render::Texture2D>(2, 1, render::TextureFormat::RGBA32, false);
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(texture->SetPixelData(texels));
  // Point filtering keeps the two texels from blending, so samples are pure red or pure green.
  texture->SetFilterMode(render::FilterMode::Point);
  texture->SetWrapMode(render::TextureWrapMode::Clamp);
  texture->Apply(false);
  auto canvas = Object::Create("canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvas)->Stretch();
  auto image = canvas->AddComponent<ui::SpriteImage>();
  image->overrideSprite = ui::Sprite::FromTexture(texture);

  auto drawn = [&] {
    Engine::Get().Step(1.0 / 60);
    auto frame = renderer.ReadFrame();
    // Columns 16 and 48 of 64 sit at about a quarter and three quarters of the width, the middles
    // of the two texels when the picture is drawn unscaled.
    return std::pair(At(frame, 16, 32), At(frame, 48, 32));
  };
  auto [left, right] = drawn();
  EXPECT_GT(left.r, 250);
  EXPECT_GT(right.g, 250);
  image->material = std::make_shared<render::Material>("Unlit/Texture");
  // Scaling the coordinates by 0.5 turns those samples into about 0.13 and 0.38, both inside the
  // red texel, which ends at 0.5.
  image->material->SetMainTextureScale({0.5f, 1});  // the left half across the rect
  std::tie(left, right) = drawn();
  EXPECT_GT(left.r, 250);
  EXPECT_GT(right.r, 250);
  // The scale stays at 0.5, so the samples move to about 0.63 and 0.88, both green.
  image->material->SetMainTextureOffset({0.5f, 0});  // the right half
  std::tie(left, right) = drawn();
  EXPECT_GT(left.g, 250);
  EXPECT_GT(right.g, 250);
  // Without the override the plain mapping must return, which shows that the scale and offset
  // belonged to the material and not to the image or the texture.
  image->material.reset();
  std::tie(left, right) = drawn();
  EXPECT_GT(left.r, 250);
  EXPECT_GT(right.g, 250);

  // The image lets go of its sprite before the texture is destroyed, and the flush runs while the
  // renderer is still attached.
  image->overrideSprite.reset();
  texture->DestroyImmediate();
  ui::ShutdownUiDrawing();
  renderer.Flush();
  render::DetachFromEngine();
  Engine::Get().Reset();
}
