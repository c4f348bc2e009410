#pragma once
// Things drawn on a canvas: a Graphic has a colour (with alpha) and may be a raycast
// target, which is what the GraphicRaycaster hits. Image and Text are the two kinds the
// app places; drawing them is the renderer's business, this is their model.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::render {
class Material;
}

namespace engine::ui {

class Graphic : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Multiplies `color` when drawn (a transition's cross-faded tint).
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;
  // The material override: an image's picture is mapped by its main texture's scale and
  // offset ("_MainTex"); none draws the picture as it is.
  std::shared_ptr<render::Material> material;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  // Colour alpha times the alpha of the canvas groups above.
  float EffectiveAlpha() const;
  // The place of this graphic in its canvas's drawing order (0 first); -1 while it is not
  // drawn: disabled, inactive, or under no canvas.
  int depth() const;
};

class Image : public Graphic {
 public:
  // The picture shown, by asset path; empty for a plain colour.
  std::string sprite;
  // Replaces `sprite` while set (a state's picture); empty: none.
  std::string overrideSprite;
  // The filled share of the picture, 0 to 1 (a dwell ring).
  float fillAmount = 1.0f;
};

// Drawn centred in its rect; with wrap (the default) its lines break to fit the rect's
// width, otherwise long lines run past the rect's edges.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 28;
  bool wrap = true;
  // The text is markup: <size=N>, <b> and <i> with their closing tags (RichText.h).
  bool richText = false;
};

}  // namespace engine::ui
