/*
 * Builds two toasts that start hidden, one on a phone-scaled screen canvas and one on a world
 * canvas, which is given the head's transform.
 */
#include "scenes/Toasts.h"

#include "ui/widgets/Toast.h"

namespace scenes {

void BuildViewerToasts(const std::shared_ptr<Object>& head) {
  auto toastCanvas = FullScreen("ToastCanvas", nullptr);
  toastCanvas->AddComponent<ui::Canvas>()->sortingOrder = 100;
  AddPhoneScaler(toastCanvas);
  AddToast<Varnok::FlatToast>("FlatToast", toastCanvas);
  auto vrCanvas = WorldCanvas("VrToastCanvas", 0.002f, 100);
  AddToast<Varnok::VrToast>("VrToast", vrCanvas, true)->m_headTransform = head;
}

}  // namespace scenes
