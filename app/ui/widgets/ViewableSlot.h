#pragma once
// A slot of a page of tiles and its looks per state: each slot lists a record per state in
// the scene; the first slot to start fills the map every slot shares with the first record
// of each state (a list lacking a state throws std::out_of_range). SlotManager's
// operations do nothing. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Sprite.h"

namespace Varnok {

enum class SlotState : int32_t { Normal = 0, Loading = 1, Success = 2, Failure = 3 };

struct SlotStateData {
  SlotState State = SlotState::Normal;
  std::shared_ptr<engine::ui::Sprite> Icon;
  engine::Color ThemeColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class ViewableSlot : public engine::Component {
 public:
  std::vector<SlotStateData> m_slotStateData;
  static inline std::map<SlotState, SlotStateData> m_dataByState;

  void Start() override;
  static void ResetStatics() { m_dataByState.clear(); }
};

class SlotManager : public engine::Component {
 public:
  void AddPageOfSlots() {}
  void AddSlot() {}
};

}  // namespace Varnok
