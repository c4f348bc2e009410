#pragma once
// The debug overlay: the gateway in use when a developer override is active, the
// connectivity probe's status as a coloured light (shown when the developer setting asks
// for it), and an icon for developer users.
#include <memory>

#include "DevMode/NetworkConnectionTester.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class DebugInfoDisplayController : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Text> _gatewayLabel;
  std::shared_ptr<engine::ui::Image> _connectionStatusLED;  // may be unset
  std::shared_ptr<engine::ui::Image> _devUserWarningIcon;   // may be unset

  static engine::Color StatusColor(ConnectionStatus status);

  void SetConnectionStatusDisplay(ConnectionStatus status);
  void SetConnectionStatusLEDActive(bool active);
  void RefreshDevUserInfoStatus();

  void Start() override;
  void OnDestroy() override;

 private:
  engine::CallbackKey _statusKey, _userKey;
  bool _subscribed = false;
};

}  // namespace Varnok
