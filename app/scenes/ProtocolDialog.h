#pragma once
// The headset edition's splash question whether to register the link protocol, and the
// notice that follows a yes.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
class YesNoDialogBox;
class GraphicTimedFader;
}  // namespace Varnok

namespace scenes {
std::shared_ptr<Varnok::YesNoDialogBox> AddProtocolDialog(const std::shared_ptr<Object>& canvasObject);
std::shared_ptr<Varnok::GraphicTimedFader> AddRemoveHeadsetNotice(const std::shared_ptr<Object>& canvasObject);
}  // namespace scenes
