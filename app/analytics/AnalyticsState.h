#pragma once
// Analytics' process-wide state (consent, queued records, identifiers) and the UI's below.
namespace Varnok {
void ResetAnalyticsState();
}  // namespace Varnok
