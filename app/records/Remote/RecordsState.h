#pragma once
// The records' process-wide state (the current user) and the foundation's below them.
namespace Varnok {
void ResetRecordsState();
}  // namespace Varnok
