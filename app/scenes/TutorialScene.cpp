/*
 * Builds the tutorial in two trees: a canvas with the loading label and skip button, and a
 * separate object with the audio player, highlighter and controller. The controller is handed the
 * panel, its groups and the other two components, and both buttons reach their targets through
 * weak pointers. The second tree stays inactive until it is wired and is switched on as the last
 * step. A replay row is also added to the HUD's settings if they exist by then.
 */
#include "scenes/TutorialScene.h"

#include "scenes/SceneParts.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/AppSettings.h"
#include "uishell/tutorial/TutorialAudioPlayer.h"
#include "uishell/tutorial/TutorialController.h"

namespace scenes {


namespace {
// Creates a child whose rectangle is set by anchors, as fractions of the parent, plus offsets in
// units. The anchors are written before the offsets, which are measured from them. With the
// default offsets the rectangle fills exactly the anchored part: anchors {0, 0.30} to {1, 0.38}
// give a full-width band 8% of the parent's height.
std::shared_ptr<Object> Rect(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 offsetMin = {0, 0}, glm::vec2 offsetMax = {0, 0}) {
  auto o = Object::Create(name, parent);
  auto rt = ui::RectTransform::Of(o);
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->offsetMin = offsetMin;
  rt->offsetMax = offsetMax;
  return o;
}

std::shared_ptr<ui::Text> Label(const std::shared_ptr<Object>& o, const std::string& text, int size) {
  auto label = o->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = size;
  label->color = {1, 1, 1, 1};
  // A label sits over its button, so it must not take the touch meant for the button underneath.
  label->raycastTarget = false;
  return label;
}
}  // namespace

void BuildTutorial(const TutorialSceneRefs& refs) {
  auto canvas = Rect("TutorialCanvas", nullptr, {0, 0}, {1, 1});
  canvas->AddComponent<ui::Canvas>()->sortingOrder = 60;
  AddPhoneScaler(canvas);
  canvas->AddComponent<ui::GraphicRaycaster>();

  // The panel lets the pano and the framed controls show through; only its skip button
  // takes touches.
  auto panel = Rect("TutorialPanel", canvas, {0, 0}, {1, 1});
  auto panelGroup = panel->AddComponent<ui::CanvasGroup>();
  // Over the pano, clear of the HUD below it.
  auto loading = Rect("TutorialLoadingLabel", panel, {0, 0.30f}, {1, 0.38f});
  auto loadingLabel = Label(loading, "Loading tutorial...", 30);
  // Near the bottom edge (y grows downwards), clear of the burger menu's corner.
  auto skip = Rect("TutorialSkipButton", panel, {0.5f, 1}, {0.5f, 1}, {-110, -110}, {110, -40});
  auto skipImage = skip->AddComponent<ui::Image>();
  skipImage->color = {0.20f, 0.46f, 0.85f, 1};
  Label(Rect("TutorialSkipButtonLabel", skip, {0, 0}, {1, 1}), "Skip tutorial", 26);
  auto skipGroup = skip->AddComponent<ui::CanvasGroup>();
  auto skipButton = skip->AddComponent<ui::Button>();
  // The panel starts hidden and is passed to the controller below.
  panel->SetActive(false);

  auto tutorial = Object::Create("Tutorial");
  // Kept inactive while the fields are filled in, so the components don't start with references
  // that are still null. Set new fields before the SetActive(true) at the end.
  tutorial->SetActive(false);
  const std::string base = Varnok::AppSettings::Gateway::Url() + "/content/tutorial/";
  auto player = tutorial->AddComponent<Varnok::TutorialAudioPlayer>();
  player->m_tutorialUrl = base + "narration.mp3";
  auto highlighter = tutorial->AddComponent<Varnok::TutorialHighlighter>();
  highlighter->m_highlighterFrame = "Icons/highlightFrame";
  // Null controls are left out, so a caller may pass one that its scene doesn't have; that name
  // then has no entry to be framed.
  for (auto& [name, control] : refs.controls)
    if (control) highlighter->m_tutorialObjects.push_back({ui::RectTransform::Of(control), name, "", nullptr, nullptr});
  auto controller = tutorial->AddComponent<Varnok::TutorialController>();
  controller->m_tutorialUrl = base + "narration.mp3";
  controller->m_tutorialJsonUrl = base + "highlights.json";
  controller->m_tutorialAudioPlayer = player;
  controller->m_tutorialPanelObject = panel;
  controller->m_tutorialLoadingLabel = loadingLabel;
  controller->m_tutorialSkipButton = skip;
  controller->m_tutorialSkipButtonCanvasGroup = skipGroup;
  controller->m_tutorialPanelCanvasGroup = panelGroup;
  controller->m_hudMainPanelCanvasGroup = refs.hudMainPanelGroup;
  controller->m_tutorialHighglighter = highlighter;
  // The button's handler must not own the controller, so it captures this weak pointer and does
  // nothing once the controller is gone.
  std::weak_ptr<Varnok::TutorialController> weak = controller;
  skipButton->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->SkipTutorial();
  };
  // The HUD's settings carry the tutorial button: it plays the narration again, or stops it.
  if (auto settings = engine::FindObject("SettingsView", true)) {
    // Anchored to the top edge of the settings: 60 units high, from 320 to 380 down, and 30 in
    // from either side. The settings view has to be built before this function runs, or no row is
    // added.
    auto row = Rect("TutorialReplayRow", settings, {0, 0}, {1, 0}, {30, 320}, {-30, 380});
    Label(Rect("TutorialReplayText", row, {0, 0}, {0.7f, 1}), "Tutorial", 26);
    auto replay = Rect("TutorialReplayButton", row, {1, 0.5f}, {1, 0.5f}, {-100, -25}, {0, 25});
    replay->AddComponent<ui::Image>()->color = {0.20f, 0.46f, 0.85f, 1};
    Label(Rect("TutorialReplayButtonLabel", replay, {0, 0}, {1, 1}), "Play", 24);
    // Replay talks to the player directly, without going through the controller.
    replay->AddComponent<ui::Button>()->onClick += [weakPlayer = std::weak_ptr<Varnok::TutorialAudioPlayer>(player)] {
      if (auto p = weakPlayer.lock(); engine::IsAlive(p)) p->ToggleTutorial();
    };
  }
  tutorial->SetActive(true);
}

}  // namespace scenes
