#pragma once
// The first-launch tutorial of the viewer scene: its panel (loading label, skip button),
// the narration player, the frames and the controller, downloading from the portal's
// "content/tutorial/" folder.
#include <memory>
#include <utility>
#include <vector>

#include "uishell/tutorial/TutorialHighlighter.h"

namespace engine {
class Object;
namespace ui {
class CanvasGroup;
}
}  // namespace engine

namespace scenes {

struct TutorialSceneRefs {
  // The HUD's main panel group, which stops blocking rays while the tutorial runs.
  std::shared_ptr<engine::ui::CanvasGroup> hudMainPanelGroup;
  // The controls the highlight list can frame, by name.
  std::vector<std::pair<Varnok::TutorialHighlighter::Name, std::shared_ptr<engine::Object>>> controls;
};

void BuildTutorial(const TutorialSceneRefs& refs);

}  // namespace scenes
