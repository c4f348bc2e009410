/*
 * Resets the foundation's state first and the records' current user after it.
 */
#include "records/Remote/RecordsState.h"

#include "records/LoginPlugin/UserInfo.h"
#include "foundation/FoundationState.h"

namespace Varnok {

void ResetRecordsState() {
  ResetFoundationState();
  UserInfo::Reset();
}

}  // namespace Varnok
