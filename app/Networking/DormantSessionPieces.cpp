/*
 * Reduces the local public and group galleries to ids and timestamps, turns such records into JSON
 * and back, and tests whether a player's published record covers the local one.
 * IsFulfilledForPlayer reads the player's property, and TestMatch parses it and compares it with a
 * fresh local snapshot. The search request part keeps a found room and its flag in step and raises
 * an event after each change.
 */
#include "Networking/DormantSessionPieces.h"

#include "engine/Json.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {
namespace {
using Json = nlohmann::json;

Json ContentJson(const GalleriesMatch::ContentMatchData& c) { return Json{{"Id", c.Id}, {"Timestamp", c.Timestamp}}; }

// A missing or null text reads as empty; any other type is not this record.
bool ReadText(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}
bool ReadContent(const Json& j, GalleriesMatch::ContentMatchData& out) {
  return j.is_object() && ReadText(j, "Id", out.Id) && ReadText(j, "Timestamp", out.Timestamp);
}
}  // namespace

GalleriesMatch::MatchData GalleriesMatch::GetLocalMatchData() {
  MatchData data;
  if (!GalleryLibrary) return data;
  const auto galleries = GalleryLibrary();
  // Public galleries are listed before group ones whatever the library's order; galleries of other
  // space types are left out.
  for (auto space : {Varnok::Pano::SpaceType::PublicSpace, Varnok::Pano::SpaceType::GroupSpace}) {
    for (auto& g : galleries) {
      if (!g || g->SpaceType != space) continue;
      GalleryMatchData m;
      m.Id = g->Id();
      m.Timestamp = g->Timestamp;
      for (auto& p : g->Panoramics)
        if (p) m.Panos.push_back({p->Id(), p->Timestamp});
      data.Galleries.push_back(std::move(m));
    }
  }
  return data;
}

std::string GalleriesMatch::ToJson(const MatchData& data) {
  Json galleries = Json::array();
  for (auto& g : data.Galleries) {
    Json j = ContentJson(g);
    j["Panos"] = Json::array();
    for (auto& p : g.Panos) j["Panos"].push_back(ContentJson(p));
    galleries.push_back(std::move(j));
  }
  return Json{{"Galleries", galleries}}.dump();
}

std::string GalleriesMatch::GetMatchDataJson() { return ToJson(GetLocalMatchData()); }

std::optional<GalleriesMatch::MatchData> GalleriesMatch::Parse(const std::string& json) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line turns into nullopt.
  Json root = Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  MatchData data;
  auto galleries = root.find("Galleries");
  // An absent or null list is a valid empty record, unlike nullopt: it still matches when the
  // local side has no public or group galleries.
  if (galleries == root.end() || galleries->is_null()) return data;
  if (!galleries->is_array()) return std::nullopt;
  for (auto& g : *galleries) {
    GalleryMatchData m;
    if (!ReadContent(g, m)) return std::nullopt;
    // ReadContent has already established that g is an object, so find can be used on it here.
    if (auto panos = g.find("Panos"); panos != g.end() && !panos->is_null()) {
      if (!panos->is_array()) return std::nullopt;
      for (auto& p : *panos) {
        ContentMatchData c;
        // One bad pano rejects the whole text, so callers never get a partly read record.
        if (!ReadContent(p, c)) return std::nullopt;
        m.Panos.push_back(std::move(c));
      }
    }
    data.Galleries.push_back(std::move(m));
  }
  return data;
}

// The test runs one way: provided {A, B} covers required {A}, but not the reverse. An empty
// requirement passes, and gallery order does not matter. Pano order does, because gallery equality
// compares the pano vectors element by element.
bool GalleriesMatch::TestGalleriesMatch(const std::vector<GalleryMatchData>& provided,
                                        const std::vector<GalleryMatchData>& required) {
  for (auto& r : required) {
    bool found = false;
    for (auto& p : provided) found = found || p == r;
    if (!found) return false;
  }
  return true;
}

bool GalleriesMatch::TestMatch(const std::string& matchDataJson) {
  auto parsed = Parse(matchDataJson);
  if (!parsed) return false;
  return TestGalleriesMatch(parsed->Galleries, GetLocalMatchData().Galleries);
}

bool GalleriesMatch::IsFulfilledForPlayer(const Player& player) {
  auto& props = player.CustomProperties();
  auto it = props.find(GALLERIES_KEY);
  if (it == props.end()) return false;
  // A property of another type gives a null pointer here and counts as not fulfilled instead of
  // throwing.
  auto text = std::get_if<std::string>(&it->second);
  return text && TestMatch(*text);
}

// The fields are filled before E_Found, so its listeners can already read the room from the
// request.
void SessionSearchRequest::SetAsFound(const RoomInfo& room) {
  FoundSessionName = room.Name;
  FoundSessionObject = room;
  FoundSession = true;
  E_Found();
}

void SessionSearchRequest::Clear() {
  FoundSession = false;
  FoundSessionName.clear();
  FoundSessionObject.reset();
}

void SessionSearchRequest::SetAsLost() {
  Clear();
  E_Lost();
}

// Listeners get the request with its result cleared; the gallery id and session key are const and
// still tell them which search ended.
void SessionSearchRequest::Cancel() {
  Clear();
  E_Canceled(*this);
}

}  // namespace Networking
