#pragma once
// Stacks the visible buttons of a settings menu: at start it collects every ISortable below
// it (inactive ones too); Repaint sorts them by priority and puts the k-th button active in
// the hierarchy (k = 0, 1, ...) with its pivot at _direction * _offset * k from its anchor
// (y up, as anchored positions are). Inactive buttons keep their place. A menu button that
// is shown or hidden asks its parent's controller to Repaint. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "foundation/Utils/Utilities.h"

namespace Varnok {

class HUDSettingsMenuController : public engine::Component {
 public:
  std::vector<std::shared_ptr<ISortable>> _buttons;
  glm::vec2 _direction{-1.0f, 0.0f};
  float _offset = 45;

  void Start() override;
  void Repaint();
  // The anchored position of a menu entry (pixels, y up).
  static glm::vec2 AnchoredPosition(const std::shared_ptr<engine::Object>& button);
  // A menu under `parent`'s lower-left corner: a 50 x 50 rect at `offset` pixels, its
  // entries (stretched over it) stacked `spacing` pixels apart along `direction`.
  static std::shared_ptr<engine::Object> BuildStack(const std::string& name, const std::shared_ptr<engine::Object>& parent,
                                                    glm::vec2 offset, glm::vec2 direction, float spacing);
};

}  // namespace Varnok
