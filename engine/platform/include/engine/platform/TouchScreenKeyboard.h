#pragma once
// The phone's system touch keyboard. On the desktop it is the window's text input (SDL text
// events go to the open keyboard, Backspace deletes its last character) and, headless, the
// script verb `type TEXT`. One keyboard is open at a time; Open replaces the previous one.
// An inactive keyboard keeps its text and takes no typing. Main thread only.
#include <memory>
#include <string>

namespace engine::platform {

enum class TouchScreenKeyboardType { Default = 0, ASCIICapable, NumbersAndPunctuation, URL, NumberPad };

class TouchScreenKeyboard {
 public:
  // Whether the platform hides its own preview line above the keyboard.
  static inline bool hideInput = false;
  // False to stand for a device without one: Open then answers none.
  static inline bool isSupported = true;

  static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text,
                                                   TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
                                                   bool autocorrection = true, bool multiline = false,
                                                   bool secure = false);
  // The open keyboard, if any.
  static std::shared_ptr<TouchScreenKeyboard> current();
  // What the platform delivers: typed text and a delete, to the active open keyboard.
  static void Type(const std::string& text);
  static void DeleteBackward();
  static void Reset();

  std::string text;
  bool active = true;
  TouchScreenKeyboardType type = TouchScreenKeyboardType::Default;
  bool autocorrection = true, multiline = false, secure = false;
};

}  // namespace engine::platform
