#pragma once
// A developer-panel button that carries a number for the scene; no behaviour.
#include "engine/Object.h"

namespace Varnok {

class ValueButton : public engine::Component {
 public:
  int ReadValue = 0;
};

}  // namespace Varnok
