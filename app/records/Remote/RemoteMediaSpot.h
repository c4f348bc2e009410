#pragma once
// An image or other media spot as the portal sends it. "Type" is the member name of
// `MediaSpotType`, read case-sensitively: empty means UNKNOWN, an unknown name fails the
// document.
#include <string>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteEnums.h"
#include "records/Remote/RemoteObject.h"

class RemoteMediaSpot : public RemoteObject {
 public:
  float Longitude = 0;  // degrees
  float Latitude = 0;   // degrees
  ContentInfo Content;
  std::string Hyperlink;
  MediaSpotType SpotType = MediaSpotType::UNKNOWN;

  std::string Type() const;
  void SetType(const std::string& name);  // throws engine::json::FormatError

  static const engine::json::MemberTable<RemoteMediaSpot>& JsonTable();
};
