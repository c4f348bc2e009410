#pragma once
// Stand-in for the curved-canvas UI package's per-graphic vertex effect: a graphic that
// carries it is drawn bent onto its canvas's curve. SetDirty asks for the graphic's
// vertices to be made again at the next draw. Main thread only.
#include "engine/Object.h"

namespace engine::ui {

class CurvedVertexEffect : public Component {
 public:
  void SetDirty() { dirty_ = true; }
  bool dirty() const { return dirty_; }
  // The renderer takes the request when it rebuilds the vertices.
  void ClearDirty() { dirty_ = false; }

 private:
  bool dirty_ = false;
};

}  // namespace engine::ui
