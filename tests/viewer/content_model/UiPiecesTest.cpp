// The engine UI pieces the tiles use: FreeType text metrics and pixels, animator triggers,
// sprites over textures.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Utf8.h"
#include "engine/render/Texture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/FontText.h"
#include "engine/ui/Sprite.h"

namespace {

using engine::ui::Font;

// Mostly compares measurements with each other instead of with fixed numbers, so the checks depend
// little on the exact font. Sums and doubled sizes get a tolerance of 2 because glyph metrics
// needn't scale or add up exactly.
TEST(FontText, MeasuresAndDrawsRealGlyphs) {
  auto font = Font::Default();
  ASSERT_TRUE(font) << "DejaVu Sans is installed by scripts/setup";
  const auto metrics = font->GetLineMetrics(20);
  EXPECT_GT(metrics.ascender, 10.0f);
  EXPECT_GT(metrics.lineHeight, metrics.ascender);

  const glm::vec2 i = font->Measure("i", 20), w = font->Measure("W", 20);
  EXPECT_GT(w.x, i.x);  // proportional, not a fixed advance
  EXPECT_NEAR(font->Measure("iW", 20).x, i.x + w.x, 2.0f);
  EXPECT_NEAR(font->Measure("ab", 40).x, 2 * font->Measure("ab", 20).x, 2.0f);
  // Lines: the widest line, and one line height per line.
  const glm::vec2 two = font->Measure("iii\nWW", 20);
  // Height counts lines, so two lines are exactly two line heights. Width is that of the wider
  // line, not the sum.
  EXPECT_FLOAT_EQ(two.y, 2 * metrics.lineHeight);
  EXPECT_FLOAT_EQ(two.x, std::max(font->Measure("iii", 20).x, font->Measure("WW", 20).x));
  EXPECT_EQ(font->Measure("", 20), glm::vec2(0.0f));

  // Pixels: coverage only where glyphs are, in the given colour.
  auto image = font->Rasterize("H", 32, {1.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_EQ(image.channels, 4);
  // The image is as wide as the measured text rounded up to a whole pixel, so a fractional last
  // column isn't cut off.
  ASSERT_EQ(image.width, static_cast<int>(std::ceil(font->Measure("H", 32).x)));
  int covered = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[3] > 0) {
        ++covered;
        // Coverage goes into alpha alone. Red stays 255 even on a partly covered edge pixel, so
        // the colour isn't multiplied by alpha, and blending code must allow for that.
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
      }
    }
  EXPECT_GT(covered, 50);
  EXPECT_LT(covered, image.width * image.height);
  // The H's crossbar: the middle of the middle row is covered, the top row is not.
  EXPECT_GT(image.At(image.width / 2, static_cast<int>(metrics.ascender * 32 / 20 * 0.6f))[3], 0);
  EXPECT_EQ(image.At(image.width / 2, 0)[3], 0);
}

TEST(FontText, DecodesUtf8AndReplacesBrokenBytes) {
  // One, two and three byte sequences in a single string.
  EXPECT_EQ(engine::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC"), (std::u32string{U'a', U'\u00E9', U'\u20AC'}));
  // A lead byte with nothing after it becomes one replacement character. The overlong pair below
  // becomes two, one per byte, so it can't turn into a slash.
  EXPECT_EQ(engine::DecodeUtf8("\xC3"), std::u32string(1, U'\uFFFD'));
  EXPECT_EQ(engine::DecodeUtf8("\xC0\xAF"), std::u32string(2, U'\uFFFD'));  // overlong "/"
  engine::ui::Text text;
  text.text = "Name";
  text.fontSize = 20;
  // The text sets no font of its own, and its size matches a measurement with the default one.
  EXPECT_EQ(engine::ui::PreferredSize(text), Font::Default()->Measure("Name", 20));
  EXPECT_EQ(Font::Load("/nonexistent.ttf"), nullptr);
}

TEST(Animator, TriggersMoveBetweenNamedStates) {
  // The engine is shared between tests and there is no fixture here, so the test resets it at both
  // ends.
  engine::Engine::Get().Reset();
  auto object = engine::Object::Create("tile");
  auto animator = object->AddComponent<engine::ui::Animator>();
  for (const char* state : {"Normal", "Disabled"}) animator->AddTransition("", state, state);
  // The arguments are source state, trigger and target state: Pressed leads from Disabled to
  // Normal.
  animator->AddTransition("Disabled", "Pressed", "Normal");
  std::vector<std::string> entered;
  animator->onStateEntered += [&](const std::string& s) { entered.push_back(s); };
  EXPECT_EQ(animator->currentState(), "Normal");

  animator->SetTrigger("Disabled");
  EXPECT_EQ(animator->currentState(), "Normal");  // taken at the next evaluation
  engine::Engine::Get().Step(0.01);
  EXPECT_EQ(animator->currentState(), "Disabled");
  // Taking the transition uses up the trigger, so it doesn't fire again on the next step.
  EXPECT_FALSE(animator->IsTriggerSet("Disabled"));

  // A trigger no transition takes stays set until reset.
  animator->SetTrigger("Unknown");
  engine::Engine::Get().Step(0.01);
  EXPECT_TRUE(animator->IsTriggerSet("Unknown"));
  animator->ResetTrigger("Unknown");
  EXPECT_FALSE(animator->IsTriggerSet("Unknown"));

  // A transition out of the current state; an inactive animator waits.
  object->SetActive(false);
  animator->SetTrigger("Pressed");
  engine::Engine::Get().Step(0.01);
  EXPECT_EQ(animator->currentState(), "Disabled");
  object->SetActive(true);
  engine::Engine::Get().Step(0.01);
  EXPECT_EQ(animator->currentState(), "Normal");
  EXPECT_EQ(entered, (std::vector<std::string>{"Disabled", "Normal"}));
  animator->SetBool("Highlighted", true);
  EXPECT_TRUE(animator->GetBool("Highlighted"));
  // A bool that was never set reads as false.
  EXPECT_FALSE(animator->GetBool("Other"));
  engine::Engine::Get().Reset();
}

TEST(Sprite, CoversTheWholeTextureAndDropsItWhenDestroyed) {
  auto texture = std::make_shared<engine::render::Texture2D>(30, 20, engine::render::TextureFormat::RGBA32, false);
  auto sprite = engine::ui::Sprite::FromTexture(texture);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 30, 20}));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.0f));
  EXPECT_EQ(sprite->pixelsPerUnit(), 1.0f);
  EXPECT_FALSE(engine::ui::Sprite::FromTexture(nullptr));

  // The image keeps its pointer to the sprite after Destroy, yet activeSprite gives nothing, so a
  // destroyed sprite is not shown.
  engine::ui::SpriteImage image;
  image.overrideSprite = sprite;
  EXPECT_EQ(image.activeSprite(), sprite);
  sprite->Destroy();
  EXPECT_FALSE(image.activeSprite());
  EXPECT_FALSE(sprite->texture());
  // The sprite object still exists through two pointers, so the count of 1 shows that Destroy
  // itself released the texture.
  EXPECT_EQ(texture.use_count(), 1);
}

}  // namespace
