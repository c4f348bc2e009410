/*
 * Builds the consent window with its optional question and its Yes and No buttons, then
 * deactivates it, so the caller must activate it to ask.
 */
#include "scenes/ConsentDialog.h"

#include "ui/widgets/YesNoDialogBox.h"

namespace scenes {

std::shared_ptr<Varnok::YesNoDialogBox> AddConsentDialog(const std::shared_ptr<Object>& canvasObject,
                                                         const char* question) {
  auto consent = Node("ConsentDialog", canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(consent, kPanel);
  // The label is 104 units high, from 20 to 124, and inset 16 at each side.
  if (question) AddLabel(Node("ConsentQuestion", consent, {0, 0}, {1, 0}, {16, 20}, {-16, 124}), question, 26);
  auto dialog = consent->AddComponent<Varnok::YesNoDialogBox>();
  dialog->yesButton = AddButton("ConsentYesButton", consent, 140, "Yes");
  dialog->noButton = AddButton("ConsentNoButton", consent, 240, "No");
  consent->SetActive(false);
  return dialog;
}

}  // namespace scenes
