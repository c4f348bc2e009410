/*
 * Fills the shared state map once from the first slot that starts, and later slots return early.
 */
#include "ui/widgets/ViewableSlot.h"

#include <algorithm>
#include <stdexcept>

namespace Varnok {

void ViewableSlot::Start() {
  if (!m_dataByState.empty()) return;
  // Built locally first, so a missing state throws with the shared map still empty and the next
  // slot tries again.
  std::map<SlotState, SlotStateData> filled;
  for (SlotState state : {SlotState::Normal, SlotState::Loading, SlotState::Success, SlotState::Failure}) {
    auto it = std::find_if(m_slotStateData.begin(), m_slotStateData.end(),
                           [state](const SlotStateData& d) { return d.State == state; });
    if (it == m_slotStateData.end()) throw std::out_of_range("no slot state data for state " + std::to_string(static_cast<int>(state)));
    filled[state] = *it;
  }
  m_dataByState = std::move(filled);
}

}  // namespace Varnok
