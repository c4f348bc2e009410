#pragma once
// Colours an image by the connection state: the first entry of the list for the new state
// wins, and the colour moves to it over 0.5 s; a state without an entry leaves it as it is.
#include <memory>
#include <vector>

#include "Networking/NetStates/NetState.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Image;
class Tween;
}  // namespace engine::ui

namespace Networking {

class ConnectionStatusIndicator : public engine::Component {
 public:
  struct ColorByNetState {
    NetStateType State = NetStateType::NotConnected;
    engine::Color Color{0.5f, 0.5f, 0.5f, 1.0f};
  };

  std::shared_ptr<engine::ui::Image> m_indicatorSprite;
  std::vector<ColorByNetState> m_colorsByNetState;

  void Awake() override;
  void OnDestroy() override;
  void OnStateChanged(NetStateType state);

  // The viewer's light: a small dot in `parent`'s top-left corner, grey without a
  // connection, yellow on the server, blue in the lobby and green in a room.
  static std::shared_ptr<ConnectionStatusIndicator> BuildLight(const std::shared_ptr<engine::Object>& parent);

 private:
  engine::CallbackKey _changed;
  std::shared_ptr<engine::ui::Tween> _tween;
};

}  // namespace Networking
