#pragma once
// A still pano: its picture (element 0 of Images), for depth-map types the depth map
// (element 0 of Depthmaps) and the depth-map viewer settings.
#include <memory>
#include <string>
#include <vector>

#include "records/Remote/DepthContentInfo.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

class Pano : public PanoramicContent {
 public:
  using PicturePtr = std::shared_ptr<Picture>;
  using WarpList = std::shared_ptr<std::vector<std::shared_ptr<Warp>>>;
  using InfoSpotList = std::shared_ptr<std::vector<std::shared_ptr<InfoSpot>>>;

  // Images and Depthmaps: one empty element each.
  Pano();
  // The record form: no picture, no pano type (the cloud-drive source).
  Pano(const RemotePanoramic& remotePanoramic, bool isPredefined);
  // name: the id when none.
  Pano(std::string id, std::optional<std::string> name, Varnok::Pano::PanoType panoType, PicturePtr image,
       PicturePtr thumbnail, WarpList warps, InfoSpotList infoSpots, bool isPredefined, ContentAttribute attribute,
       std::shared_ptr<std::vector<PicturePtr>> depthmaps = nullptr,
       std::shared_ptr<::DepthmapContentSettings> depthmapSettings = nullptr);
  // The content-folder form: Image = a local picture of contentDir + the main file's id
  // (12 tile columns for a stereo cube strip, 6 for a mono one, else 1; one row); for the
  // depth-map types with a depth-map entry, Depthmaps = its local picture; otherwise none.
  Pano(const RemotePanoramic& remotePanoramic, const std::string& contentDir, bool isPredefined);

  // A predefined hidden pano whose picture is the built-in "Panos/" + content id.
  static std::shared_ptr<Pano> FromRemotePano(const RemotePanoramic& remotePanoramic);

  std::vector<PicturePtr> Images{nullptr};
  std::shared_ptr<std::vector<PicturePtr>> Depthmaps = std::make_shared<std::vector<PicturePtr>>(1);
  std::shared_ptr<::DepthmapContentSettings> DepthmapContentSettings;
  bool PluginFailedLoad = false;

  const PicturePtr& Image() const { return Images.at(0); }
  void SetImage(PicturePtr image) { Images.at(0) = std::move(image); }

  Varnok::Pano::ViewableType ViewableType() const override { return Varnok::Pano::ViewableType::Pano; }
  void SetViewableType(Varnok::Pano::ViewableType) override {}

  // "{content}\nPanoType: {type}\nImage: {image path}\n".
  std::string ToString() const override;
};

}  // namespace Varnok::Pano
