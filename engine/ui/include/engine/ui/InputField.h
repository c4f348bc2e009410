#pragma once
// A one-line text field: a click focuses it, and while focused it takes typed text
// (TypeText) and backspaces (DeleteBackward); DeactivateInputField ends the focus. Only the
// desktop edition's panels carry one; this build's window types into the touch keyboard.
// Main thread only.
#include <string>

#include "engine/ui/Button.h"

namespace engine::ui {

class InputField : public Selectable, public IPointerClickHandler {
 public:
  std::string text;

  // The field accepts typing.
  bool isFocused() const { return focused_; }
  void ActivateInputField() { focused_ = true; }
  void DeactivateInputField() { focused_ = false; }
  void OnPointerClick() override {
    if (IsInteractable()) ActivateInputField();
  }
  void TypeText(const std::string& typed) {
    if (focused_) text += typed;
  }
  void DeleteBackward() {
    if (focused_ && !text.empty()) text.pop_back();
  }
  void OnDisable() override { focused_ = false; }

 private:
  bool focused_ = false;
};

}  // namespace engine::ui
