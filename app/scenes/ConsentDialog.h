#pragma once
// The analytics consent question the splash asks on a first start.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
class YesNoDialogBox;
}

namespace scenes {
// Over the splash's covers, inactive until asked; `question` is its text (none drawn when
// null).
std::shared_ptr<Varnok::YesNoDialogBox> AddConsentDialog(const std::shared_ptr<Object>& canvasObject,
                                                         const char* question);
}  // namespace scenes
