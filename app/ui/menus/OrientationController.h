#pragma once
// Asks for portrait when its scene starts; SetPortrait and SetLandscape are for the scene's
// controls. Main thread only.
#include "engine/Object.h"

namespace Varnok {

class OrientationController : public engine::Component {
 public:
  static void SetPortrait();
  // Landscape with the home side to the right.
  static void SetLandscape();

  void Start() override { SetPortrait(); }
};

}  // namespace Varnok
