/*
 * Resets the foundation's state first, then what UserInfo keeps statically.
 */
#include "content/Remote/RecordsState.h"

#include "accounts/LoginPlugin/UserInfo.h"
#include "foundation/FoundationState.h"

namespace Varnok {

void ResetRecordsState() {
  ResetFoundationState();
  UserInfo::Reset();
}

}  // namespace Varnok
