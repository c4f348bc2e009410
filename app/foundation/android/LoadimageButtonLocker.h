#pragma once
// On the load-picture button: the Daydream model picks no pictures, so there the button's
// object hides itself when it starts. Main thread only.
#include "engine/Object.h"

namespace Varnok {

class LoadimageButtonLocker : public engine::Component {
 public:
  void Start() override;
};

}  // namespace Varnok
