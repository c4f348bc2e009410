/*
 * Measures the interface as it stands and turns what it finds into rows of a report. CheckLayout
 * walks the engine's objects once, hands the active ones on a canvas to CheckClickable, CheckLabel
 * or both, and gathers the names of modal windows for a last test of its own. The two checkers
 * append to the same LayoutReport, and a row carries at most one fault, so the order of tests
 * decides which one is told. LayoutCheckKey runs the check on a key press and logs the table.
 */
#include "uishell/layout/LayoutCheck.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/Input.h"
#include "engine/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TapCheck.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "ui/menus/SafeAreaCanvas.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {
namespace {

using engine::Object;
namespace ui = engine::ui;

std::string RectText(const engine::Rect& r) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f,%.0f %.0fx%.0f", r.x, r.y, r.width, r.height);
  return buffer;
}

// The search begins at `object` itself, so a caller that wants only what lies above passes
// object->parent(). A null start gives null.
template <class T>
std::shared_ptr<T> InParents(const std::shared_ptr<Object>& object) {
  for (auto o = object; o; o = o->parent())
    if (auto c = o->GetComponent<T>()) return c;
  return nullptr;
}

// The components of the active objects at and below `object`.
template <class T>
void Collect(const std::shared_ptr<Object>& object, std::vector<std::shared_ptr<T>>& out) {
  // An inactive object ends the walk for its whole branch, so its children are not visited.
  if (!object->activeInHierarchy()) return;
  for (auto& c : object->GetComponents<T>()) out.push_back(c);
  for (auto& child : object->children()) Collect(child, out);
}
template <class T>
std::vector<std::shared_ptr<T>> Below(const std::shared_ptr<Object>& object) {
  std::vector<std::shared_ptr<T>> out;
  Collect(object, out);
  return out;
}

// An object without a canvas counts as not in world space.
bool IsWorldSpace(const std::shared_ptr<Object>& object) {
  auto canvas = ui::Canvas::Of(object);
  return canvas && canvas->IsWorldSpace();
}

// What the person sees of an object: its group alphas above (and its own graphic).
float SeenAlpha(const std::shared_ptr<Object>& object) {
  float alpha = 1;
  for (auto o = object; o; o = o->parent())
    if (auto group = o->GetComponent<ui::CanvasGroup>()) {
      // Alphas multiply: a group of 0.5 under another of 0.5 gives 0.25. A group that ignores its
      // parents still counts itself before it ends the climb.
      alpha *= group->alpha;
      if (group->ignoreParentGroups) break;
    }
  return alpha;
}

// Each edge may pass the outer one by up to half a unit: an inner x of -0.4 against an outer x of
// 0 is inside, -0.6 is not.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// The slack works the other way here: the rects must share more than half a unit on both axes. A
// span from 0 to 100 and one that starts at 99.6 do not overlap.
bool Overlaps(const engine::Rect& a, const engine::Rect& b) {
  constexpr float kSlack = 0.5f;
  return a.x < b.x + b.width - kSlack && b.x < a.x + a.width - kSlack && a.y < b.y + b.height - kSlack &&
         b.y < a.y + a.height - kSlack;
}

// A one- or two-sign label with no letter or digit ("=", "X", "<"): a stand-in for an icon.
bool IsPlaceholderSign(const std::string& text) {
  if (text.empty() || text.size() > 2) return false;
  int letters = 0;
  // isalnum is undefined for negative values, so the bytes are read as unsigned. Digits count as
  // letters here.
  for (unsigned char c : text) letters += std::isalnum(c) ? 1 : 0;
  // A lone X is a letter by the count above and needs its own case. "OK" and "7" count as words,
  // "<<" as a sign.
  return letters == 0 || (text.size() == 1 && (text == "X" || text == "x"));
}

// A window that takes the input while it shows; the pairing code window shows beside the
// sign-in dialog, which stays in use.
bool IsModal(const std::shared_ptr<Object>& o) {
  // Tested first, so the exception holds even when the same object also carries an AnimatedWindow.
  if (o->GetComponent<DisplayCodeDialog>()) return false;
  return o->GetComponent<AnimatedWindow>() || o->GetComponent<YesNoDialogBox>();
}

// Controls that are out of use, blocked by a modal window or scrolled away return without a row,
// so the rows do not count every clickable. The rest get one row, with the place tested before the
// tap and the tap before the face.
void CheckClickable(const std::shared_ptr<Object>& object, LayoutReport& report) {
  auto rt = object->GetComponent<ui::RectTransform>();
  if (!rt) return;
  const bool world = IsWorldSpace(object);
  LayoutRow row{object->name(), "button", world ? "world" : RectText(rt->ScreenRect()), "ok"};
  const auto tap = ui::CheckTap(object);
  // Not a control the person can use now: a disabled or faded one is no fault, nor one
  // behind a window that holds the input.
  if (tap.why.rfind("not interactable", 0) == 0 || tap.why == "transparent" || tap.why == "not clickable") return;
  if (tap.why.rfind("covered by ", 0) == 0) {
    // "covered by " is 11 characters long. "covered by Menu (x)" becomes "Menu (x)" and then
    // "Menu"; without " (" the find gives npos and the rest is kept whole.
    std::string name = tap.why.substr(11);
    name = name.substr(0, name.find(" ("));
    // The cover may be a part deep inside a window, so the window is sought among the cover's
    // parents too.
    for (auto o = engine::FindObject(name, false); o; o = o->parent())
      if (IsModal(o)) return;
  }
  // World-space controls skip the tests of place and are judged by their tap and face alone.
  if (!world) {
    // A control scrolled out of its view is away, not misplaced; one cut by the view's edge
    // is half shown.
    if (auto scroll = InParents<ui::ScrollRect>(object->parent())) {
      auto viewport = scroll->gameObject()->GetComponent<ui::RectTransform>();
      // A scroll rect without content gives no view to compare with, and the control goes on to
      // the screen tests.
      if (viewport && !scroll->gameObject()->GetComponent<ui::ScrollRect>()->content) viewport = nullptr;
      if (viewport) {
        const auto view = viewport->ScreenRect();
        // Overlap has to be asked before containment, as a control wholly outside fails both. In a
        // view from 0 to 100, a control at 120 to 160 is dropped without a row, and one at 80 to
        // 120 is a fault.
        if (!Overlaps(rt->ScreenRect(), view)) return;
        if (!Inside(rt->ScreenRect(), view)) {
          row.result = "cut by the edge of its scroll view " + RectText(view);
          row.fault = true;
          report.rows.push_back(row);
          return;
        }
      }
    }
    const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                              static_cast<float>(engine::Screen::height())};
    if (!Inside(rt->ScreenRect(), screen)) {
      row.result = "sticks out of the screen";
      row.fault = true;
    } else if (InParents<SafeAreaCanvas>(object) && !Inside(rt->ScreenRect(), engine::Screen::safeArea())) {
      row.result = "outside the safe area " + RectText(engine::Screen::safeArea());
      row.fault = true;
    }
    // Inside a window: the window's panel holds it.
    if (!row.fault)
      for (auto o = object->parent(); o; o = o->parent())
        if (o->GetComponent<AnimatedWindow>()) {
          auto panel = o->GetComponent<ui::RectTransform>();
          if (panel && !Inside(rt->ScreenRect(), panel->ScreenRect())) {
            row.result = "sticks out of its window " + o->name();
            row.fault = true;
          }
          // Only the nearest window counts, even if it has no rect to compare with.
          break;
        }
  }
  // Asked after the place, so a control off the screen is reported as such and not by the reason
  // its tap failed.
  if (!row.fault && !tap.reachable) {
    row.result = tap.why;
    row.fault = true;
  }
  // Its face: a picture or words, not a sign standing in for an icon.
  if (!row.fault)
    for (auto& text : Below<ui::Text>(object))
      if (text->EffectiveAlpha() > 0.01f && IsPlaceholderSign(text->text)) {
        row.result = "shows \"" + text->text + "\" where an icon belongs";
        row.fault = true;
      }
  report.rows.push_back(row);
}

void CheckLabel(const std::shared_ptr<ui::Text>& text, LayoutReport& report) {
  auto object = text->gameObject();
  auto rt = object->GetComponent<ui::RectTransform>();
  if (!rt || text->text.empty() || !text->enabled() || text->EffectiveAlpha() <= 0.01f) return;
  auto font = ui::Font::Default();
  if (!font) return;
  const bool world = IsWorldSpace(object);
  // World-space labels are measured in their own units, with rect and font size both unscaled; the
  // others take both in screen pixels. Mixing the two would compare unlike sizes.
  const engine::Rect r = world ? rt->LocalRect() : rt->ScreenRect();
  // A font size of 14 at a scale factor of 1.5 gives 21 px. The lower bound keeps a tiny scale
  // from rounding to 0.
  const int px = world ? text->fontSize : std::max(1, static_cast<int>(std::lround(text->fontSize * rt->ScaleFactor())));
  LayoutRow row{object->name(), "label", RectText(r), "ok"};
  // Wrapping comes before measuring, since each added line raises the height that has to fit.
  const std::string shown = text->wrap ? font->Wrap(text->text, px, r.width) : text->text;
  const glm::vec2 size = font->Measure(shown, px);
  std::string word;
  std::istringstream words(text->text);
  std::string broken;
  // A word wider than the rect cannot be helped by a break at a space. The last such word is the
  // one reported; without wrapping, the width test below catches it.
  while (words >> word)
    if (text->wrap && font->Measure(word, px).x > r.width + 0.5f) broken = word;
  char measured[48];
  std::snprintf(measured, sizeof measured, "%.0fx%.0f", size.x, size.y);
  // A broken word goes before the size test, which might pass once the word has been split over
  // lines.
  if (!broken.empty()) {
    row.result = "breaks inside \"" + broken + "\" (" + std::to_string(px) + " px)";
    row.fault = true;
  } else if (size.x > r.width + 0.5f || size.y > r.height + 0.5f) {
    row.result = "\"" + text->text + "\" needs " + measured + " at " + std::to_string(px) + " px";
    row.fault = true;
  }
  report.rows.push_back(row);
}

}  // namespace

int LayoutReport::Faults() const {
  int n = 0;
  for (auto& row : rows) n += row.fault ? 1 : 0;
  return n;
}

std::string LayoutReport::Table() const {
  std::ostringstream out;
  // The size is read when the table is made, not when the check ran, so make the table before the
  // screen changes size.
  out << "layout check: " << screen << " at " << engine::Screen::width() << "x" << engine::Screen::height() << "\n";
  for (auto& row : rows) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-5s %-34s %-7s %-20s %s\n", row.fault ? "FAULT" : "", row.object.c_str(),
                  row.kind.c_str(), row.rect.c_str(), row.result.c_str());
    out << line;
  }
  out << "layout check: " << screen << ": " << Faults() << " fault(s)\n";
  return out.str();
}

LayoutReport CheckLayout(const std::string& screen) {
  LayoutReport report;
  report.screen = screen;
  std::vector<std::string> modals;
  for (auto& o : engine::Engine::Get().Objects()) {
    if (!o->alive() || !o->activeInHierarchy() || !ui::Canvas::Of(o)) continue;
    // An object that is both clickable and a text gets a row from each checker.
    if (o->GetComponent<ui::Selectable>() || o->GetComponent<ui::EventTrigger>()) CheckClickable(o, report);
    if (auto text = o->GetComponent<ui::Text>()) CheckLabel(text, report);
    if (IsModal(o) && SeenAlpha(o) > 0.01f) {
      // A window takes input while one of its buttons does.
      for (auto& b : Below<ui::Button>(o))
        if (ui::CheckTap(b->gameObject()).reachable) {
          modals.push_back(o->name());
          // One reachable button is enough. Without the break a window with two of them would be
          // listed twice and look like two windows.
          break;
        }
    }
  }
  // Known only after the whole walk. Windows A and B give a single row named "A, B", with no rect
  // because it stands for several objects.
  if (modals.size() > 1) {
    std::string names;
    for (auto& m : modals) names += (names.empty() ? "" : ", ") + m;
    report.rows.push_back({names, "windows", "", "more than one window takes input at once", true});
  }
  return report;
}

}  // namespace Varnok

namespace Varnok {

void LayoutCheckKey::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::L)) return;
  // The count goes up before it is used, so the first press is titled "#1".
  const auto report = CheckLayout(sceneName + " #" + std::to_string(++checks_));
  engine::Log::Info(report.Table());
}

}  // namespace Varnok
