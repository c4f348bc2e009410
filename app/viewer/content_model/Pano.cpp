/*
 * Builds still panos from plain values, from a record with a content folder, or from a record of
 * built-in assets. The constructors differ in how much they fill in: the short record form leaves
 * picture and pano type to its caller, which FromRemotePano then supplies.
 */
#include "viewer/content_model/Pano.h"

#include "records/Remote/RemotePanoramic.h"
#include "engine/Paths.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/RemoteConversions.h"

namespace Varnok::Pano {

Pano::Pano() = default;

Pano::Pano(const RemotePanoramic& remotePanoramic, bool isPredefined) : PanoramicContent(remotePanoramic, isPredefined) {}

Pano::Pano(std::string id, std::optional<std::string> name, Varnok::Pano::PanoType panoType, PicturePtr image,
           PicturePtr thumbnail, WarpList warps, InfoSpotList infoSpots, bool isPredefined, ContentAttribute attribute,
           std::shared_ptr<std::vector<PicturePtr>> depthmaps,
           std::shared_ptr<::DepthmapContentSettings> depthmapSettings) {
  // Must come before SetId, which moves id away. With no name and id "p7" the name becomes "p7"; a
  // name that is present but empty is kept as it is.
  SetName(name ? *name : id);
  SetId(std::move(id));
  PanoType = panoType;
  SetThumbnail(std::move(thumbnail));
  // Writes element 0 of Images, so that list must never be emptied.
  SetImage(std::move(image));
  Warps = std::move(warps);
  InfoSpots = std::move(infoSpots);
  Attribute = attribute;
  SetIsPredefined(isPredefined);
  Depthmaps = std::move(depthmaps);
  DepthmapContentSettings = std::move(depthmapSettings);
}

Pano::Pano(const RemotePanoramic& remotePanoramic, const std::string& contentDir, bool isPredefined)
    : PanoramicContent(remotePanoramic, contentDir, isPredefined) {
  const auto recordType = RemoteConversions::PanoTypeOf(remotePanoramic);
  // A strip holds six cube faces side by side, and a stereo one holds them for two eyes: 6 x 2 =
  // 12 columns.
  const int cols = recordType == PanoType::CubeStripStereoHorizontal ? 12
                   : recordType == PanoType::CubeStripMonoHorizontal ? 6
                                                                      : 1;
  SetImage(std::make_shared<Picture>(engine::paths::JoinOrThrow(contentDir, remotePanoramic.Content.Id),
                                     FileSource::Local, remotePanoramic.Content.Mime, cols, 1));
  const auto& depth = remotePanoramic.Depthmap;
  const bool depthType =
      recordType == PanoType::SphericalMonoDepthmap || recordType == PanoType::SphericalStereoDepthmap;
  // Both the type and the entry are needed: a depth type without an entry has no file to point at.
  if (depthType && depth) {
    Depthmaps = std::make_shared<std::vector<PicturePtr>>(
        1, std::make_shared<Picture>(engine::paths::JoinOrThrow(contentDir, depth->Content.Id), FileSource::Local,
                                     depth->Content.Mime, 1, 1));
  } else {
    // Replaces the default one-element list, so code that reads element 0 must check the pointer
    // first.
    Depthmaps = nullptr;
  }
  // Taken whenever the record has a depth-map entry, whatever the pano type.
  DepthmapContentSettings = depth ? depth->AppSettings : nullptr;
}

std::shared_ptr<Pano> Pano::FromRemotePano(const RemotePanoramic& remotePanoramic) {
  auto pano = std::make_shared<Pano>(remotePanoramic, true);
  pano->SetImage(std::make_shared<Picture>(engine::paths::JoinOrThrow("Panos", remotePanoramic.Content.Id),
                                           FileSource::Resources, remotePanoramic.Content.Mime, 1, 1));
  pano->SetThumbnail(std::make_shared<Picture>("", FileSource::Resources, "", 1, 1));
  pano->PanoType = RemoteConversions::PanoTypeOf(remotePanoramic);
  pano->Attribute = ContentAttribute::Hidden;
  for (auto& music : Items(remotePanoramic.Bgm)) {
    if (!music) continue;
    Bgm bgm(*music, engine::paths::JoinOrThrow("Music", music->ContentId));
    // The path is a built-in asset path, so the source must say Resources for it to match.
    bgm.FileSource = FileSource::Resources;
    pano->BgmPlaylist.push_back(std::move(bgm));
  }
  return pano;
}

// A pano without a picture prints an empty image text.
std::string Pano::ToString() const {
  return ViewableContent::ToString() + "\nPanoType: " + engine::json::EnumName(PanoType) +
         "\nImage: " + (Image() ? Image()->ToString() : std::string()) + "\n";
}

}  // namespace Varnok::Pano
