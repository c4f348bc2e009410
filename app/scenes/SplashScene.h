#pragma once
// The splash scenes: the logo, the covers, the consent question and the sign-in dialog.
namespace scenes {
// The phone's, registered as scene 0 by RegisterScenes.
void BuildSplash();
// The desktop headset edition's (its start-up flow and sign-in dialog); that edition
// registers it as its scene 0 in place of the phone's.
void BuildRftSplash();
}  // namespace scenes
