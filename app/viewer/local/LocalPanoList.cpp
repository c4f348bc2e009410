/*
 * Converts panos to and from JSON and hands out the listed ones that pass validation. Most members
 * are read through small typed helpers that take a missing key and null alike as the fallback and
 * throw on a wrong type, so one bad value ends the reading of the whole list. LocalPanoList wraps
 * the panos in an object with a "Panos" array. Its two loaders differ in delivery: one reports
 * through callbacks as answers arrive, the other returns the valid panos together.
 */
#include "viewer/local/LocalPanoList.h"

#include "records/SceneObject/InfoSpot.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/Picture.h"
#include "viewer/local/PanoValidator.h"

namespace Varnok::Pano {

namespace {

using engine::json::FormatError;
using engine::json::Json;

std::string Text(const Json& j, const char* key, const std::string& fallback = {}) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw FormatError(std::string("\"") + key + "\": expected a string");
  return it->get<std::string>();
}

// Whole and fractional numbers both pass the check; N only decides the type the value is converted
// to.
template <class N>
N Number(const Json& j, const char* key, N fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw FormatError(std::string("\"") + key + "\": expected a number");
  return it->get<N>();
}

bool Flag(const Json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) throw FormatError(std::string("\"") + key + "\": expected a boolean");
  return it->get<bool>();
}

// Text reads the null back as its empty fallback, so an empty string survives the round trip.
Json NullOr(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

// The counterpart of PictureTo: null in the file is a null picture, not an error, which lets a
// list of pictures keep an empty place.
std::shared_ptr<Picture> PictureFrom(const Json& j) {
  if (j.is_null()) return nullptr;
  auto picture = std::make_shared<Picture>();
  Picture::JsonTable().Read(*picture, j);
  return picture;
}

Json PictureTo(const std::shared_ptr<Picture>& p) { return p ? Picture::JsonTable().Write(*p) : Json(nullptr); }

// Enums go out as integers, so the enumerators' values are part of the file format.
// DestinationPanoramic is not written, only DestinationId; the link between panos has to be made
// again after loading.
Json WarpTo(const Warp& w) {
  return {{"Id", NullOr(w.Id)},          {"Name", NullOr(w.Name)},     {"DestinationId", NullOr(w.DestinationId)},
          {"Style", NullOr(w.Style)},    {"Longitude", w.Longitude},  {"Latitude", w.Latitude},
          {"Radius", w.Radius},          {"Size", w.Size},            {"LandingAngle", w.LandingAngle},
          {"IsAngleSet", w.IsAngleSet},  {"WarpDestinationType", static_cast<int>(w.WarpDestinationType)},
          {"RadiusRatio", w.RadiusRatio()}};
}

std::shared_ptr<Warp> WarpFrom(const Json& j) {
  if (!j.is_object()) throw FormatError("a warp must be an object");
  auto w = std::make_shared<Warp>();
  w->Id = Text(j, "Id");
  w->Name = Text(j, "Name");
  w->DestinationId = Text(j, "DestinationId");
  w->Style = Text(j, "Style");
  w->Longitude = Number<float>(j, "Longitude", 0);
  w->Latitude = Number<float>(j, "Latitude", 0);
  // Radius and Size are the numbers whose defaults are not zero: a warp without these keys gets
  // the base radius and size 1.
  w->Radius = Number<float>(j, "Radius", SceneElement::BaseRadius);
  w->Size = Number<float>(j, "Size", 1);
  w->LandingAngle = Number<float>(j, "LandingAngle", 0);
  w->IsAngleSet = Flag(j, "IsAngleSet", false);
  w->WarpDestinationType = static_cast<::WarpDestinationType>(Number<int>(j, "WarpDestinationType", 0));
  return w;
}

Json InfoTo(const InfoSpot& s) {
  return {{"Id", NullOr(s.Id)},     {"Title", NullOr(s.Title)}, {"Description", NullOr(s.Description)},
          {"BreakLines", s.BreakLines}, {"Longitude", s.Longitude}, {"Latitude", s.Latitude},
          {"Radius", s.Radius},     {"Size", s.Size},           {"RadiusRatio", s.RadiusRatio()}};
}

std::shared_ptr<InfoSpot> InfoFrom(const Json& j) {
  if (!j.is_object()) throw FormatError("an information spot must be an object");
  auto s = std::make_shared<InfoSpot>();
  s->Id = Text(j, "Id");
  s->Title = Text(j, "Title");
  s->Description = Text(j, "Description");
  s->BreakLines = Flag(j, "BreakLines", false);
  s->Longitude = Number<float>(j, "Longitude", 0);
  s->Latitude = Number<float>(j, "Latitude", 0);
  s->Radius = Number<float>(j, "Radius", SceneElement::BaseRadius);
  s->Size = Number<float>(j, "Size", 1);
  return s;
}

// Keeps an unset list apart from an empty one: a missing or null key gives a null pointer, []
// gives an empty vector. Elements go to read unchecked, so a null among the warps or information
// spots throws there.
template <class T, class F>
std::shared_ptr<std::vector<std::shared_ptr<T>>> ListFrom(const Json& j, const char* key, F read) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw FormatError(std::string("\"") + key + "\": expected an array");
  auto list = std::make_shared<std::vector<std::shared_ptr<T>>>();
  for (auto& e : *it) list->push_back(read(e));
  return list;
}

}  // namespace

// Null warps and information spots are left out, because their readers accept only objects. Null
// images and depthmaps are written as null instead and keep their index: depthmaps {a, null, b}
// give three entries, with b still at 2.
Json PanoToJson(const Pano& pano) {
  Json warps = nullptr, infos = nullptr;
  if (pano.Warps) {
    warps = Json::array();
    for (auto& w : *pano.Warps)
      if (w) warps.push_back(WarpTo(*w));
  }
  if (pano.InfoSpots) {
    infos = Json::array();
    for (auto& s : *pano.InfoSpots)
      if (s) infos.push_back(InfoTo(*s));
  }
  Json images = Json::array();
  for (auto& p : pano.Images) images.push_back(PictureTo(p));
  Json depthmaps = nullptr;
  if (pano.Depthmaps) {
    depthmaps = Json::array();
    for (auto& p : *pano.Depthmaps) depthmaps.push_back(PictureTo(p));
  }
  Json depthSettings = nullptr;
  if (pano.DepthmapContentSettings)
    depthSettings = ::DepthmapContentSettings::JsonTable().Write(*pano.DepthmapContentSettings);
  // Id and Name bypass NullOr, so an empty name stays "" in the file and is not taken for an
  // absent one on reading. The spot arrays written empty here, "BgmPlaylist" and "BoundingBoxes"
  // are constants that carry nothing from the pano, and PanoFromJson does not look at them.
  return {{"Id", pano.Id()},
          {"ParentId", NullOr(pano.ParentId)},
          {"Name", pano.Name()},
          {"IsPredefined", pano.IsPredefined()},
          {"Timestamp", NullOr(pano.Timestamp)},
          {"Thumbnail", PictureTo(pano.Thumbnail())},
          {"Attribute", static_cast<int>(pano.Attribute)},
          {"BgmPlaylist", Json::array()},
          {"FadeStyle", static_cast<int>(pano.FadeStyle)},
          {"IsRemovable", pano.IsRemovable()},
          {"ViewOrder", pano.ViewOrder},
          {"PanoType", static_cast<int>(pano.PanoType)},
          {"PanoSource", static_cast<int>(pano.PanoSource)},
          {"PanoLandingAngle", pano.PanoLandingAngle},
          {"LandingAngle", pano.PanoLandingAngle},
          {"Size", pano.Size},
          {"BoundingBoxes", nullptr},
          {"Warps", warps},
          {"InfoSpots", infos},
          {"ImageSpots", Json::array()},
          {"AnimationSpots", Json::array()},
          {"VideoSpots", Json::array()},
          {"AnimationVideoSpots", Json::array()},
          {"TransparentSpots", Json::array()},
          {"DepthmapTransparentSpots", Json::array()},
          {"TransparentPublicSpots", Json::array()},
          {"Images", images},
          {"Depthmaps", depthmaps},
          {"DepthmapContentSettings", depthSettings},
          {"PluginFailedLoad", pano.PluginFailedLoad}};
}

std::shared_ptr<Pano> PanoFromJson(const Json& j) {
  if (!j.is_object()) throw FormatError("a pano must be an object");
  const std::string id = Text(j, "Id");
  // Left unset for a missing or null "Name", which the constructor can then tell from an empty
  // one.
  std::optional<std::string> name;
  if (j.contains("Name") && !j["Name"].is_null()) name = Text(j, "Name");
  std::shared_ptr<Picture> image;
  if (auto it = j.find("Images"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw FormatError("\"Images\": expected an array");
    // The constructor takes a single picture, so only the first entry is read; an empty array
    // leaves image null.
    if (!it->empty()) image = PictureFrom((*it)[0]);
  }
  std::shared_ptr<std::vector<std::shared_ptr<Picture>>> depthmaps;
  if (auto it = j.find("Depthmaps"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw FormatError("\"Depthmaps\": expected an array");
    depthmaps = std::make_shared<std::vector<std::shared_ptr<Picture>>>();
    for (auto& e : *it) depthmaps->push_back(PictureFrom(e));
  }
  std::shared_ptr<::DepthmapContentSettings> depthSettings;
  // Only an object is read; any other value leaves the settings unset without an error.
  if (auto it = j.find("DepthmapContentSettings"); it != j.end() && it->is_object()) {
    depthSettings = std::make_shared<::DepthmapContentSettings>();
    ::DepthmapContentSettings::JsonTable().Read(*depthSettings, *it);
  }
  auto thumbnail = j.contains("Thumbnail") ? PictureFrom(j["Thumbnail"]) : nullptr;
  auto warps = ListFrom<Warp>(j, "Warps", WarpFrom);
  auto infos = ListFrom<InfoSpot>(j, "InfoSpots", InfoFrom);
  const auto type = static_cast<PanoType>(Number<int>(j, "PanoType", static_cast<int>(PanoType::Unknown)));
  const auto attribute = static_cast<ContentAttribute>(Number<int>(j, "Attribute", 0));
  auto pano = std::make_shared<Pano>(id, name, type, image, thumbnail, warps, infos, Flag(j, "IsPredefined", false),
                                     attribute, depthmaps, depthSettings);
  // Replaces whatever the constructor put there, so a pano read without depthmaps has an unset
  // list and is written with null again, not [].
  if (!depthmaps) pano->Depthmaps = nullptr;
  pano->ParentId = Text(j, "ParentId");
  pano->Timestamp = Text(j, "Timestamp");
  pano->FadeStyle = static_cast<::FadeStyle>(Number<int>(j, "FadeStyle", 0));
  pano->ViewOrder = Number<int>(j, "ViewOrder", 0);
  pano->PanoSource = static_cast<Varnok::Pano::PanoSource>(Number<int>(j, "PanoSource", 0));
  pano->PanoLandingAngle = Number<float>(j, "PanoLandingAngle", 0);
  // Comes after the plain assignment above so that "LandingAngle" wins: with "PanoLandingAngle" 10
  // and "LandingAngle" 20, the setter gets 20 last. PanoToJson writes both keys from the same
  // member, so its own output takes this path each time. The null test matters because the
  // fallback 0 would otherwise be set as a real angle.
  if (j.contains("LandingAngle") && !j["LandingAngle"].is_null())
    pano->SetLandingAngle(Number<double>(j, "LandingAngle", 0));
  pano->Size = Number<double>(j, "Size", 0);
  pano->PluginFailedLoad = Flag(j, "PluginFailedLoad", false);
  return pano;
}

// Nulls are dropped as well. ToJson dereferences each entry without a test, so code that fills
// Panos directly must keep nulls out too.
LocalPanoList::LocalPanoList(const std::vector<std::shared_ptr<Pano>>& panos) {
  for (auto& p : panos)
    if (p && !p->IsPredefined()) Panos.push_back(p);
}

engine::json::Json LocalPanoList::ToJson() const {
  Json list = Json::array();
  for (auto& p : Panos) list.push_back(PanoToJson(*p));
  return {{"Panos", list}};
}

// A missing or null "Panos" gives an empty list. An exception from one pano leaves the function,
// so no partial list is returned.
LocalPanoList LocalPanoList::FromJson(const Json& j) {
  if (!j.is_object()) throw FormatError("the pano list must be an object");
  LocalPanoList list;
  if (auto it = j.find("Panos"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw FormatError("\"Panos\": expected an array");
    for (auto& e : *it) list.Panos.push_back(PanoFromJson(e));
  }
  return list;
}

void LocalPanoList::LoadValidPanosAsync(std::function<void(const std::shared_ptr<Pano>&)> onValidPanoLoaded,
                                        std::function<void()> onAllValidPanosLoaded) const {
  // With no panos there is no answer to count down, so the end has to be reported here.
  if (Panos.empty()) {
    if (onAllValidPanosLoaded) onAllValidPanosLoaded();
    return;
  }
  // Shared by the callbacks, which may outlive this call, and set to the full size before the
  // first request, so an answer that arrives at once cannot bring it to zero early. With three
  // panos of which one fails, it goes 3, 2, 1, 0, with two valid reports and one end.
  auto remaining = std::make_shared<size_t>(Panos.size());
  for (auto& pano : Panos)
    PanoValidator::ValidatePanoAsync(pano, [remaining, onValidPanoLoaded, onAllValidPanosLoaded](const std::shared_ptr<Pano>& valid) {
      // A null answer means the pano failed; it is not reported but still counts. The report
      // precedes the countdown, so the last valid pano is delivered before the end is announced.
      if (valid && onValidPanoLoaded) onValidPanoLoaded(valid);
      if (--*remaining == 0 && onAllValidPanosLoaded) onAllValidPanosLoaded();
    });
}

std::vector<std::shared_ptr<Pano>> LocalPanoList::LoadValidPanos() const {
  std::vector<std::shared_ptr<Pano>> valid;
  for (auto& pano : Panos)
    if (PanoValidator::ValidatePano(pano)) valid.push_back(pano);
  return valid;
}

}  // namespace Varnok::Pano
