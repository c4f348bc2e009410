#pragma once
// Content that can be selected and shown as a tile in the content list.
//
// The record creates and owns its tile (AssignViewObject) and forwards the tile's two
// events as Selected and RemovalRequested. Thumbnail loads are synchronous picture loads
// through the request processor; LoadThumbnail configures the tile when the load
// succeeds. Hidden content never gets a tile and loads no thumbnail. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "records/content_model/Bgm.h"
#include "viewer/content_model/Content.h"
#include "viewer/content_model/ContentEnums.h"
#include "viewer/content_model/IViewable.h"

namespace Varnok::Pano {

class Picture;
class ViewableObject;
class LoadPictureDataResponse;

class ViewableContent : public Content, public IViewable {
 public:
  engine::Delegate<void(std::shared_ptr<ViewableContent>)> Selected;
  engine::Delegate<void(std::shared_ptr<ViewableContent>)> RemovalRequested;
  engine::Delegate<void()> E_OnUpdated;
  engine::Delegate<void()> E_OnUpdatedOneShot;

  ::FadeStyle FadeStyle = ::FadeStyle::None;
  ContentAttribute Attribute = ContentAttribute::None;
  std::vector<Bgm> BgmPlaylist;
  std::shared_ptr<ViewableObject> ViewObject;  // the tile, from AssignViewObject
  Varnok::Pano::DownloadStatus DownloadStatus = Varnok::Pano::DownloadStatus::None;
  ViewableSource Source = ViewableSource::Unknown;
  int ViewOrder = 0;  // sort key of the main library's enumeration

  const std::string& Name() const override { return Content::Name(); }
  std::shared_ptr<Picture> Thumbnail() const override { return m_thumbnail; }
  void SetThumbnail(std::shared_ptr<Picture> thumbnail) { m_thumbnail = std::move(thumbnail); }
  bool IsRemovable() const override { return !IsPredefined(); }
  std::optional<ViewableSource> SourceOfContent() const override { return Source; }
  // Galleries, projects, panos and video panos answer their own kind and ignore writes.
  virtual Varnok::Pano::ViewableType ViewableType() const { return m_viewableType; }
  virtual void SetViewableType(Varnok::Pano::ViewableType type) { m_viewableType = type; }

  // Releases the thumbnail's textures (memory clean-up afterwards, no plug-in removal).
  void Dismiss() override;
  // Raise Selected / RemovalRequested with this content.
  virtual void OnSelected();
  virtual void OnRemovalRequested();
  // Creates the tile from the template of this content's kind (none for Hidden content),
  // wires its events, and activates it only when the content is Downloaded.
  virtual void AssignViewObject();
  // Loads the thumbnail synchronously (mipmaps, bilinear, anisotropy 1, no clean-up).
  virtual void LoadThumbnail();
  // Loads newThumbnail and, when that succeeds, makes it the thumbnail, configures the
  // tile, releases the old one and calls onSwapped. Nothing for Hidden content, without a
  // current thumbnail, or when the new picture's file does not exist.
  virtual void SwapThumbnail(std::shared_ptr<Picture> newThumbnail, std::function<void()> onSwapped);
  virtual void OnThumbnailLoaded(const std::shared_ptr<LoadPictureDataResponse>& response);

  // For content that is not predefined and has a tile: shows or hides its removal button.
  void SetRemovability(bool isRemovable);
  // Raises E_OnUpdated, then raises and clears E_OnUpdatedOneShot.
  void OnUpdated();

  // "{content}\nType: {type}\nThumbnail: {thumbnail path}\nAttribute: {attribute}".
  std::string ToString() const override;

 protected:
  std::shared_ptr<ViewableContent> SharedThis() {
    return std::static_pointer_cast<ViewableContent>(shared_from_this());
  }

 private:
  std::shared_ptr<Picture> m_thumbnail;
  Varnok::Pano::ViewableType m_viewableType = Varnok::Pano::ViewableType::Pano;
};

}  // namespace Varnok::Pano
