#pragma once
// The tutorial's pulsing frames around on-screen controls.
//
// Each configured control (m_tutorialObjects, a scene setting) is registered by its Name
// at the first frame and gets one frame object ("Highlighter": a rect and an outline image,
// bent onto the canvas curve in VR), kept hidden in a pool. Highlight(name) takes a frame
// from the pool and lays it over the control, starting 7 units wider and taller, pulsing
// towards the control's own size and back every 0.5 s (in-out cubic) until
// Dehighlight(name) hands it back. An unknown name, a control already framed or an empty
// pool does nothing.
//
// The highlight list (ParseHighlightList) is a JSON array of {"Name", "StartTime",
// "Duration"}: Name one of the enum's member names (exact case), times in seconds; a
// missing key keeps its default, other keys are ignored, and an unknown Name, a value of
// the wrong type or a document that is no array makes the whole list unreadable.
// Main thread only.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {
class RectTransform;
}

namespace Varnok {

class TutorialHighlighter : public engine::Component {
 public:
  // The controls a highlight can name.
  enum class Name { SharedExperienceButton = 0, ImagePickerButton = 1, ContentPanel = 2, MuteButton = 3, TutorialButton = 4 };

  struct UIObject {
    std::shared_ptr<engine::ui::RectTransform> TForm;
    TutorialHighlighter::Name Name = TutorialHighlighter::Name::SharedExperienceButton;
    std::string OverrideFrameSprite;  // empty: the default frame
    std::shared_ptr<engine::Object> Highlighter;
    engine::Coroutine HighlighterTweener;
  };
  struct HighlightInfo {
    Name _Name = Name::SharedExperienceButton;
    float StartTime = 0;  // seconds into the narration
    float Duration = 0;   // seconds
    std::string NameString() const;
    // False (unchanged) for a text that is no member name.
    bool SetNameString(std::string_view name);
  };

  static constexpr float kFrameMargin = 7;
  static constexpr float kPulseTime = 0.5f;  // seconds, each way

  // Scene settings.
  std::string m_highlighterFrame;
  std::vector<UIObject> m_tutorialObjects;

  static std::optional<std::vector<HighlightInfo>> ParseHighlightList(const std::string& json);

  void Highlight(Name objectName);
  void Dehighlight(Name objectName);

  // The frame on a control, or none (tests).
  std::shared_ptr<engine::Object> FrameOn(Name objectName) const;
  size_t PoolSize() const { return m_highlighters.size(); }

  void Start() override;

 private:
  static engine::Routine Pulse(std::weak_ptr<engine::Object> frame, glm::vec3 from, glm::vec3 to);

  std::map<Name, size_t> m_tutorialObjectsByName;  // index into m_tutorialObjects
  std::deque<std::shared_ptr<engine::Object>> m_highlighters;
};

}  // namespace Varnok
