#pragma once
// The in-world text keyboard's template of the viewer scene ("Keyboards/CurvedVRKeyboard"):
// a world-space canvas with the digit and letter keys ("Key_<code>"),
// "del" and "submit". Registers the path only when it has no template yet.
namespace Varnok {
void RegisterTextKeyboardTemplates();
}
