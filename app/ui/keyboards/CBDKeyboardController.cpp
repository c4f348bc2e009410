/*
 * Opens the system touch keyboard on enable, then polls it each frame and copies its text into the
 * field, so the keyboard owns the text and the field mirrors it. The keyboard handle is static,
 * which lets hiding and re-showing work without an instance. ShowMagicCodePanel shows the panel in
 * either scene, but Hide takes it down only in the splash scene; elsewhere it just puts the
 * keyboard away.
 */
#include "ui/keyboards/CBDKeyboardController.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace Varnok {

void CBDKeyboardController::Awake() { isSplash = engine::SceneManager::activeBuildIndex() == 0; }

void CBDKeyboardController::ShowPlaceholder(bool show) {
  if (PlaceholderText) PlaceholderText->SetActive(show);
}

void CBDKeyboardController::OnEnable() {
  if (!MagicCodeField || MagicCodeField->text.empty()) ShowPlaceholder(true);
  OpenSystemKeyboard();
}

void CBDKeyboardController::OpenSystemKeyboard() {
  using engine::platform::TouchScreenKeyboard;
  TouchScreenKeyboard::hideInput = true;
  // Starts from the field's current text, because Update overwrites the field with whatever the
  // keyboard holds.
  keyboard = TouchScreenKeyboard::Open(MagicCodeField ? MagicCodeField->text : std::string(),
                                       engine::platform::TouchScreenKeyboardType::Default, false, false, false);
}

void CBDKeyboardController::Update() {
  if (!keyboard) {
    engine::Log::Debug("No system keyboard.");
    ShowPlaceholder(true);
    return;
  }
  if (MagicCodeField) MagicCodeField->text = keyboard->text;
  // prevText starts empty, so text the keyboard was opened with counts as a change on the first
  // frame.
  if (keyboard->text != prevText) {
    if (MagicCodeField) MagicCodeField->color = {0.5f, 0.5f, 0.5f, 1};
    prevText = keyboard->text;
  }
  ShowPlaceholder(keyboard->text.empty());
}

void CBDKeyboardController::ShowMagicCodePanel() {
  if (Controller) Controller->SetActive(true);
  if (!isSplash) return;
  if (AddMagicCodeButton) AddMagicCodeButton->gameObject()->SetActive(false);
  if (SkipButton) SkipButton->gameObject()->SetActive(false);
}

void CBDKeyboardController::Hide() {
  HideKeyboard();
  if (!isSplash) return;
  if (Controller) Controller->SetActive(false);
  if (AddMagicCodeButton) AddMagicCodeButton->gameObject()->SetActive(true);
  if (SkipButton) SkipButton->gameObject()->SetActive(true);
}

void CBDKeyboardController::HideKeyboard() {
  if (keyboard) keyboard->active = false;
}

void CBDKeyboardController::ReopenKeyboard() {
  if (keyboard) keyboard->active = true;
}

}  // namespace Varnok
