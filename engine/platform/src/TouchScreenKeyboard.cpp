/*
 * Keeps the current on-screen keyboard in one shared slot and edits its text. Open returns the
 * same object that it puts in the slot, so the caller sees what Type and DeleteBackward change;
 * both do nothing without an active keyboard.
 */
#include "engine/platform/TouchScreenKeyboard.h"

namespace engine::platform {

namespace {
std::shared_ptr<TouchScreenKeyboard>& Slot() {
  static std::shared_ptr<TouchScreenKeyboard> k;
  return k;
}
// UTF-8: drop the last code point, not the last byte.
void PopCodePoint(std::string& s) {
  while (!s.empty()) {
    // Bytes of the form 10xxxxxx continue a code point, so popping goes on until its first byte is
    // gone: for C3 A9, A9 is removed and the loop goes on, then C3 ends it.
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, TouchScreenKeyboardType type,
                                                               bool autocorrection, bool multiline, bool secure) {
  if (!isSupported) return nullptr;
  auto k = std::make_shared<TouchScreenKeyboard>();
  k->text = text;
  k->type = type;
  k->autocorrection = autocorrection;
  k->multiline = multiline;
  k->secure = secure;
  // An earlier keyboard lives on with its holders but gets no more typing.
  Slot() = k;
  return k;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() { return Slot(); }

void TouchScreenKeyboard::Type(const std::string& typed) {
  auto k = Slot();
  if (!k || !k->active) return;
  for (char c : typed)
    if (k->multiline || c != '\n') k->text += c;
}

void TouchScreenKeyboard::DeleteBackward() {
  auto k = Slot();
  if (k && k->active) PopCodePoint(k->text);
}

void TouchScreenKeyboard::Reset() {
  Slot().reset();
  hideInput = false;
  isSupported = true;
}

}  // namespace engine::platform
