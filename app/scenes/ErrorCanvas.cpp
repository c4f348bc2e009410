#include "scenes/ErrorCanvas.h"

#include "accounts/LoginScreen/LoginDialogs.h"
#include "scenes/LoginDialog.h"

namespace scenes {

void AddErrorCanvas(const std::shared_ptr<Object>& head) {
  auto canvasObject = FullScreen("ErrorCanvas", nullptr);
  canvasObject->AddComponent<ui::Canvas>()->sortingOrder = 110;
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  auto controller = canvasObject->AddComponent<Varnok::ErrorCanvasController>();
  controller->LoginFailedDialog = AddFailureWindow("ErrorDialog", canvasObject);
  controller->headTransform = head;
}

}  // namespace scenes
