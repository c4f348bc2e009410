/*
 * Sorts received room events by their code: some go to static delegates, spot hovers are decoded
 * and handed to SessionContentLink, and other codes are dropped. A component only links this to
 * the network service while it is enabled; the dispatch itself is static, so its delegates are
 * shared by all instances. Who leads the room is looked up at the moment an event arrives, not
 * remembered.
 */
#include "Networking/NetClient.h"

#include <charconv>

#include "Networking/SessionContentLink.h"

namespace Networking {

namespace {
// The text form of a boxed value, as peers may send numbers as numbers or as text.
std::string TextOf(const PropertyValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
        else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, float>) {
          char buf[32];
          // Writes the shortest text that reads back as the same float, so 2.0f becomes "2" and
          // 2.5f becomes "2.5".
          auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
          return ec == std::errc() ? std::string(buf, end) : "";
        } else return "";
      },
      v);
}
}  // namespace

void NetClient::RaiseEvent(uint8_t eventType, const PropertyTable& data) { NetworkService::RaiseEvent(eventType, data); }

bool NetClient::IsInRoomWithPlayers() {
  auto room = NetworkService::CurrentRoom();
  return room && static_cast<uint8_t>(room->PlayerCount) > 1;
}

bool NetClient::IsMasterOrPresenter(int actorNumber) {
  // The presenter is always the master client ("presenterMode" is the player's own word,
  // so it grants nothing by itself).
  auto room = NetworkService::CurrentRoom();
  return room && actorNumber != 0 && room->MasterClientId == actorNumber && NetworkService::FindPlayer(actorNumber);
}

void NetClient::HandleEvent(const EventData& eventData) {
  switch (eventData.Code) {
    case HostHeadRotation:
      if (IsMasterOrPresenter(eventData.Sender)) E_HostHeadRotationReceived(eventData);
      break;
    case MarkPlacement:
      E_MarkPlacementReceived(eventData);
      break;
    case SpotHoverIn:
      HandleSpotHover(true, eventData);
      break;
    case SpotHoverOut:
      HandleSpotHover(false, eventData);
      break;
    case ChangePanoRequest:
      // A follower's request to the presenter: any seated player may ask.
      if (eventData.Sender != 0 && NetworkService::FindPlayer(eventData.Sender)) E_ChangePanoRequestReceived(eventData);
      break;
    default:
      break;
  }
}

void NetClient::HandleSpotHover(bool hover, const EventData& eventData) {
  // Only the presenter's pointer is shown to the others.
  if (!IsMasterOrPresenter(eventData.Sender)) return;
  // Not null here: IsMasterOrPresenter has just found this player.
  const Player* sender = NetworkService::FindPlayer(eventData.Sender);
  // The flag must be present, a bool and true; the text "True" does not count.
  auto mode = sender->CustomProperties().find("presenterMode");
  if (mode == sender->CustomProperties().end() || !std::holds_alternative<bool>(mode->second) || !std::get<bool>(mode->second))
    return;
  const auto& table = eventData.CustomData;
  // A table without "SpotType" stays at 0, which is UNRECOGNIZED, and so is not passed on below.
  int32_t spotType = 0;
  if (auto it = table.find("SpotType"); it != table.end()) {
    auto text = TextOf(it->second);
    int32_t parsed = 0;
    // The whole text must be a number: the int 4 and the text "4" both give 4, while 2.5f leaves
    // ".5" unread and drops the event.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return;
    spotType = parsed;
  }
  std::string id = "not_valid";
  if (auto it = table.find("Id"); it != table.end()) id = TextOf(it->second);
  if (spotType != UNRECOGNIZED && id != "not_valid" && SessionContentLink::SpotHover)
    SessionContentLink::SpotHover(hover, spotType, id);
}

void NetClient::OnEnable() {
  // A second enable without a disable in between must not register the target twice.
  if (_registered) return;
  NetworkService::AddCallbackTarget(this);
  _registered = true;
}

void NetClient::OnDisable() {
  if (!_registered) return;
  NetworkService::RemoveCallbackTarget(this);
  _registered = false;
}

// Drops the subscribers only; a component's registration with the service stays.
void NetClient::Reset() {
  E_HostHeadRotationReceived.Clear();
  E_MarkPlacementReceived.Clear();
  E_ChangePanoRequestReceived.Clear();
}

}  // namespace Networking
