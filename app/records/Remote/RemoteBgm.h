#pragma once
// A music track of a gallery or a pano. The local track is the gallery folder + `ContentId`;
// the version compared on update is `Content.Timestamp`.
#include <cstdint>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteObject.h"

class RemoteBgm : public RemoteObject {
 public:
  std::string ContentId;
  std::string Timestamp;
  float Volume = 0;
  float FadeDuration = 0;
  bool PlayEarly = false;
  int32_t LoopCount = -1;  // -1 plays endlessly
  ContentInfo Content;

  static const engine::json::MemberTable<RemoteBgm>& JsonTable();
};
