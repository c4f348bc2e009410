#pragma once
// An info spot as the portal sends it (not a RemoteObject).
#include <memory>
#include <string>

#include "engine/Json.h"

class InfoSpot;

class RemoteInfoSpot {
 public:
  std::string Id;
  float Longitude = 0;  // degrees
  float Latitude = 0;   // degrees
  std::string Title;
  std::string Description;  // body text, shown as rich text

  // Id, title, description and position copied; radius and size stay the info spot's own.
  std::shared_ptr<InfoSpot> ToInfoSpot() const;

  static const engine::json::MemberTable<RemoteInfoSpot>& JsonTable();
};
