#pragma once
// The VR pointer input module. Only its registration exists so far: `instance` is the
// current module component, or none; the pointer itself comes with the input subsystem.
#include <memory>

#include "engine/ui/EventSystem.h"

namespace Varnok {

class LumoraInputModule : public engine::ui::BaseInputModule {
 public:
  static inline std::weak_ptr<LumoraInputModule> instance;
  static std::shared_ptr<LumoraInputModule> Instance() {
    auto i = instance.lock();
    return engine::IsAlive(i) ? i : nullptr;
  }

  static void Reset() { instance.reset(); }
  void Awake() override { instance = std::static_pointer_cast<LumoraInputModule>(shared_from_this()); }
  void Process(const engine::ui::PointerFrame&) override {}
};

}  // namespace Varnok
