#pragma once
// The layout check of what is on the screen now, as a person would see and tap it: every
// active clickable lies inside the screen (inside the safe area under a safe-area root) and
// takes a tap at its centre; every label's text fits its rectangle at its font size (the
// default font through FreeType) without a break inside a word; at most one modal window
// takes input; a button shows a picture or words, not a one-sign stand-in for an icon.
// Main thread only.
#include <string>
#include <vector>

namespace Varnok {

struct LayoutRow {
  std::string object, kind, rect, result;  // result: "ok" or the fault
  bool fault = false;
};

struct LayoutReport {
  std::string screen;
  std::vector<LayoutRow> rows;
  int Faults() const;
  // A table: a header with the screen and its size, a line per row, the fault count.
  std::string Table() const;
};

// The check over every active canvas of the scene.
LayoutReport CheckLayout(const std::string& screen);

}  // namespace Varnok

#include "engine/Object.h"

namespace Varnok {
// The L key logs the layout check of what the screen shows then (a developer's look and the
// screen journeys' check of the running viewer), titled by the scene and a count.
class LayoutCheckKey : public engine::Component {
 public:
  std::string sceneName;
  void Update() override;

 private:
  int checks_ = 0;
};
}  // namespace Varnok
