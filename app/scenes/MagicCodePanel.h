#pragma once
// The magic-code entry: a tour opened by the code typed on the touch keyboard (or, in VR
// mode, the in-world keyboard).
#include <memory>

#include "scenes/SceneParts.h"

namespace engine::render {
class Camera;
}
namespace Varnok {
class MagicCodePanelController;
}

namespace scenes {

// The magic-code panel: the code typed with the touch keyboard (mirrored into its label),
// submitted with its button; a back button hides it again. `parent` holds it, inactive.
std::shared_ptr<Varnok::MagicCodePanelController> AddMagicCodePanel(const std::shared_ptr<Object>& parent,
                                                                    const std::shared_ptr<ui::Button>& addButton,
                                                                    const std::shared_ptr<ui::Button>& skipButton);
// The viewer's entry that the HUD's add-tour button opens, over the HUD; `eventCamera`
// aims the in-world keyboard.
void BuildMagicCodeCanvas(const std::shared_ptr<ui::Button>& addTour,
                          const std::shared_ptr<engine::render::Camera>& eventCamera);

}  // namespace scenes
