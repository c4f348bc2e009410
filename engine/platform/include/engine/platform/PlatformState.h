#pragma once
// The platform stand-ins' process-wide state back at its start-up values: input, Android
// permissions, device info, the engine's analytics switch (off) the script player (none), the media scanner (nothing recorded) and
// the XR stand-in (no loader).
namespace engine::platform {
void ResetState();
}  // namespace engine::platform
