#pragma once
// The numeric keyboard's templates of the viewer scene ("Keyboards/NonVRNumericKeyboard"
// and "Keyboards/CurvedNumericVRKeyboard"): a screen panel with the number text, the digit keys, "del" and an OK button
// (the keyboard's SubmitButton). Registers only paths that have no template yet.
namespace Varnok {
void RegisterNumericKeyboardTemplates();
}
