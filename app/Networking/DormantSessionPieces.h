#pragma once
// Shared-session pieces no flow of this edition uses: the gallery match between players
// (the same public and group galleries, with the same versions and panos), a room search
// request record and the join prerequisite. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"

namespace Varnok::Pano {
class Gallery;
}

namespace Networking {

class GalleriesMatch {
 public:
  static constexpr const char* GALLERIES_KEY = "Galleries";

  struct ContentMatchData {
    std::string Id, Timestamp;
    bool operator==(const ContentMatchData& o) const { return Id == o.Id && Timestamp == o.Timestamp; }
    size_t Hash() const { return TextHash(Id) ^ TextHash(Timestamp); }
    static size_t TextHash(const std::string& s) { return s.empty() ? 0 : std::hash<std::string>{}(s); }
  };
  struct GalleryMatchData : ContentMatchData {
    std::vector<ContentMatchData> Panos;
    bool operator==(const GalleryMatchData& o) const {
      return ContentMatchData::operator==(o) && Panos == o.Panos;
    }
  };
  struct MatchData {
    std::vector<GalleryMatchData> Galleries;
  };

  // The viewer's gallery library (ContentManager.GalleryLibrary), set while it exists.
  static inline engine::Seam<std::vector<std::shared_ptr<Varnok::Pano::Gallery>>()> GalleryLibrary{"GalleriesMatch::GalleryLibrary"};

  static MatchData GetLocalMatchData();
  static std::string GetMatchDataJson();
  static std::string ToJson(const MatchData& data);
  static std::optional<MatchData> Parse(const std::string& json);
  static bool TestGalleriesMatch(const std::vector<GalleryMatchData>& provided,
                                 const std::vector<GalleryMatchData>& required);
  static bool TestMatch(const std::string& matchDataJson);
  static bool IsFulfilledForPlayer(const Player& player);

  static void Reset() { GalleryLibrary = nullptr; }
};

class SessionSearchRequest {
 public:
  SessionSearchRequest(std::string galleryId, std::string guidedSessionKey)
      : GalleryId(std::move(galleryId)), GuidedSessionKey(std::move(guidedSessionKey)) {}

  const std::string GalleryId;
  const std::string GuidedSessionKey;
  bool FoundSession = false;
  std::string FoundSessionName;
  std::optional<RoomInfo> FoundSessionObject;

  engine::Delegate<void()> E_Found, E_Lost;
  engine::Delegate<void(SessionSearchRequest&)> E_Canceled;

  void SetAsFound(const RoomInfo& room);
  void SetAsLost();
  void Cancel();

 private:
  void Clear();
};

struct SessionJoinPrerequisite {
  static bool AreAllFulfilledForPlayer(const Player&) { return true; }
};

}  // namespace Networking
