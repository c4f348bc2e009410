/*
 * Turns create, join and leave requests into outcomes: a request marks itself as in progress,
 * calls the service, and a later callback ends it. For creating and joining, an immediate refusal
 * ends it too. Callbacks that arrive while no request is pending are ignored.
 */
#include "Networking/SessionActions/SessionAction.h"

#include "engine/Log.h"

namespace Networking {

void SessionCreator::CreateSession(const std::string& galleryId, const std::string& panoId, const std::string& key,
                                   int32_t followMode) {
  // Begin comes before the service call, so an answer raised during that call would already find
  // InProgress set.
  Begin();
  RoomOptions options;
  options.CustomRoomProperties = {{"galleryId", galleryId},
                                  {"followMode", followMode},
                                  {"guidedSession", key},
                                  {"panoId", panoId},
                                  {"MaxAvatarsInRoom", uint8_t{6}}};
  // The lobby sees four of the five properties; MaxAvatarsInRoom is left out of the list.
  options.CustomRoomPropertiesForLobby = {"galleryId", "followMode", "guidedSession", "panoId"};
  LastFailureCode = 0;
  LastRoomName = galleryId;
  if (!NetworkService::CreateRoom(galleryId, options)) {
    engine::Log::Warning("session: the service refused to create room " + galleryId);
    // Set before Fail, so that E_Failed listeners can already read the code.
    LastFailureCode = -1;
    Fail();
  }
}

void SessionCreator::OnCreatedRoom() {
  if (InProgress) Succeed();
}

void SessionCreator::OnCreateRoomFailed(int returnCode, const std::string& message) {
  if (!InProgress) return;
  engine::Log::Warning("session: creating room " + LastRoomName + " failed (" + std::to_string(returnCode) + " " + message + ")");
  LastFailureCode = returnCode;
  Fail();
}

void SessionJoiner::JoinSession(const std::string& name) {
  Begin();
  if (!NetworkService::JoinRoom(name)) {
    engine::Log::Warning("session: the service refused to join room " + name);
    Fail();
  }
}

void SessionJoiner::OnJoinedRoom() {
  if (InProgress) Succeed();
}

void SessionJoiner::OnJoinRoomFailed(int returnCode, const std::string& message) {
  if (!InProgress) return;
  engine::Log::Warning("session: joining a room failed (" + std::to_string(returnCode) + " " + message + ")");
  Fail();
}

void SessionLeaver::LeaveSession() {
  Begin(false);
  if (!NetworkService::LeaveRoom(true)) E_Failed();
}

void SessionLeaver::OnLeftRoom() {
  if (InProgress) Succeed();
}

}  // namespace Networking
