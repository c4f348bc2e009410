#pragma once
// The viewer's process-wide state (scene links, loaders, viewer overrides) and that of every
// library below it (content, overlays, input, shared sessions).
namespace Varnok {
void ResetViewerState();
}  // namespace Varnok
