/*
 * Reads the list of timed highlights and puts pulsing frames around named controls. Start must run
 * first: it maps each name to an index in m_tutorialObjects and fills a pool of inactive frames.
 * Highlight takes a frame from the front of the pool and Dehighlight returns it to the back, so
 * frames are reused rather than destroyed. A control's Highlighter field tells whether it holds a
 * frame at the moment.
 */
#include "uishell/tutorial/TutorialHighlighter.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/ui/CurvedCanvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

namespace {
constexpr std::pair<TutorialHighlighter::Name, const char*> kNames[] = {
    {TutorialHighlighter::Name::SharedExperienceButton, "SharedExperienceButton"},
    {TutorialHighlighter::Name::ImagePickerButton, "ImagePickerButton"},
    {TutorialHighlighter::Name::ContentPanel, "ContentPanel"},
    {TutorialHighlighter::Name::MuteButton, "MuteButton"},
    {TutorialHighlighter::Name::TutorialButton, "TutorialButton"},
};

float EaseInOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }
}  // namespace

std::string TutorialHighlighter::HighlightInfo::NameString() const {
  for (auto& [value, text] : kNames)
    if (value == _Name) return text;
  return {};
}

// The match is exact, case included; on an unknown name _Name keeps its value.
bool TutorialHighlighter::HighlightInfo::SetNameString(std::string_view name) {
  for (auto& [value, text] : kNames)
    if (name == text) {
      _Name = value;
      return true;
    }
  return false;
}

// All or nothing: one entry that is not an object, has an unknown name or holds a value of the
// wrong type rejects the whole list. A missing key leaves the field's default, and other keys are
// ignored.
std::optional<std::vector<TutorialHighlighter::HighlightInfo>> TutorialHighlighter::ParseHighlightList(
    const std::string& json) {
  auto document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_array()) return std::nullopt;
  std::vector<HighlightInfo> list;
  for (auto& entry : document) {
    if (!entry.is_object()) return std::nullopt;
    HighlightInfo info;
    if (auto it = entry.find("Name"); it != entry.end())
      if (!it->is_string() || !info.SetNameString(it->get<std::string>())) return std::nullopt;
    for (auto [key, field] : {std::pair{"StartTime", &info.StartTime}, std::pair{"Duration", &info.Duration}}) {
      auto it = entry.find(key);
      if (it == entry.end()) continue;
      if (!it->is_number()) return std::nullopt;
      *field = it->get<float>();
    }
    list.push_back(info);
  }
  return list;
}

namespace {
bool IsOnScreen(const engine::ui::RectTransform& rect) {
  auto control = rect.gameObject();
  if (!control || !control->activeInHierarchy()) return false;
  if (auto graphic = control->GetComponent<engine::ui::Graphic>(); graphic && graphic->EffectiveAlpha() <= 0.01f)
    return false;
  const auto r = rect.ScreenRect();
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  // The whole rectangle must fit: on a screen 1920 wide, a control at x 1900 with width 40 ends at
  // 1940 and gets no frame.
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h;
}
}  // namespace

void TutorialHighlighter::Start() {
  for (size_t i = 0; i < m_tutorialObjects.size(); ++i) {
    auto& object = m_tutorialObjects[i];
    // The first control with a name wins; a repeated one gets no map entry and adds no frame to
    // the pool.
    if (!m_tutorialObjectsByName.emplace(object.Name, i).second) {
      engine::Log::Error("TutorialHighlighter: two controls share one name");
      continue;
    }
    auto frame = engine::Object::Create("Highlighter", gameObject());
    engine::ui::RectTransform::Of(frame);
    auto image = frame->AddComponent<engine::ui::Image>();
    image->sprite = object.OverrideFrameSprite.empty() ? m_highlighterFrame : object.OverrideFrameSprite;
    // Keeps the frame from taking input meant for the control.
    image->raycastTarget = false;
    if (engine::XRSettings::enabled) frame->AddComponent<engine::ui::CurvedVertexEffect>();
    frame->SetActive(false);
    m_highlighters.push_back(frame);
  }
}

void TutorialHighlighter::Highlight(Name objectName) {
  auto it = m_tutorialObjectsByName.find(objectName);
  if (it == m_tutorialObjectsByName.end() || m_highlighters.empty()) return;
  auto& object = m_tutorialObjects[it->second];
  // A control keeps the one frame it has; a second would never be taken off again.
  if (!engine::IsAlive(object.TForm) || object.Highlighter) return;
  // A frame only around what the person can see: not a hidden control or one off the screen.
  if (!IsOnScreen(*object.TForm)) return;
  auto frame = m_highlighters.front();
  m_highlighters.pop_front();
  frame->SetActive(true);

  auto control = object.TForm->gameObject();
  // Anchors and offsets are relative to the parent, so the frame needs the control's parent before
  // they are copied.
  frame->SetParent(control->parent());
  const auto rect = object.TForm->ScreenRect();
  const float w = rect.width, h = rect.height;
  const glm::vec3 ownScale = control->localScale;
  // Enlarges by a fixed margin rather than a fixed factor: a width of 200 scales by (200 +
  // kFrameMargin) / 200.
  frame->localScale = {w > 0 ? (w + kFrameMargin) / w : 1.0f, h > 0 ? (h + kFrameMargin) / h : 1.0f, 1.0f};
  auto frameRect = engine::ui::RectTransform::Of(frame);
  frameRect->anchorMin = object.TForm->anchorMin;
  frameRect->anchorMax = object.TForm->anchorMax;
  frameRect->pivot = object.TForm->pivot;
  frameRect->offsetMin = object.TForm->offsetMin;
  frameRect->offsetMax = object.TForm->offsetMax;
  frame->SetPosition(control->position());
  frame->SetRotation(control->rotation());

  object.Highlighter = frame;
  object.HighlighterTweener = StartCoroutine(Pulse(frame, frame->localScale, ownScale));
}

void TutorialHighlighter::Dehighlight(Name objectName) {
  auto it = m_tutorialObjectsByName.find(objectName);
  if (it == m_tutorialObjectsByName.end()) return;
  auto& object = m_tutorialObjects[it->second];
  if (!object.Highlighter) return;
  m_highlighters.push_back(object.Highlighter);
  object.Highlighter->SetActive(false);
  // The pulse has no end of its own while the frame lives; left running, it would go on scaling a
  // frame that another control may have taken.
  StopCoroutine(object.HighlighterTweener);
  object.HighlighterTweener = nullptr;
  object.Highlighter = nullptr;
}

std::shared_ptr<engine::Object> TutorialHighlighter::FrameOn(Name objectName) const {
  auto it = m_tutorialObjectsByName.find(objectName);
  return it == m_tutorialObjectsByName.end() ? nullptr : m_tutorialObjects[it->second].Highlighter;
}

// Swings between the two scales until stopped, one way per kPulseTime: at 1.5 * kPulseTime the
// phase is 1.5, folded to 0.5, so the scale is halfway back.
engine::Routine TutorialHighlighter::Pulse(std::weak_ptr<engine::Object> weak, glm::vec3 from, glm::vec3 to) {
  float elapsed = 0;
  for (;;) {
    auto frame = weak.lock();
    if (!engine::IsAlive(frame)) co_return;
    const float phase = std::fmod(elapsed, 2 * kPulseTime) / kPulseTime;  // 0..2
    const float t = EaseInOutCubic(phase <= 1 ? phase : 2 - phase);
    frame->localScale = from + (to - from) * t;
    frame.reset();
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
}

}  // namespace Varnok
