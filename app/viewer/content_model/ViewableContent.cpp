/*
 * Gives a content record its tile and keeps the tile's picture in step with the record's
 * thumbnail. AssignViewObject builds the tile and routes its events back here; LoadThumbnail and
 * SwapThumbnail send a picture request through the shared processor and configure the tile from
 * the callback. A load configures only a tile that exists at that moment, so the tile has to be
 * assigned first. SharedThis needs a record already owned by a shared_ptr, so these calls cannot
 * be made from a constructor.
 */
#include "viewer/content_model/ViewableContent.h"

#include "foundation/Extensions/ActionExtentions.h"
#include "engine/Files.h"
#include "engine/ui/CurvedCanvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/requests/Process.h"
#include "viewer/TextureLoading/LoadPictureDataProcess.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "viewer/TextureLoading/UnloadPictureDataProcess.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

namespace {

std::shared_ptr<LoadPictureDataRequest> ThumbnailRequest(const std::shared_ptr<Picture>& picture) {
  return std::make_shared<LoadPictureDataRequest>(picture, false, true, false, engine::render::FilterMode::Bilinear, 1);
}

void RunLoad(const std::shared_ptr<LoadPictureDataRequest>& request) {
  RequestProcessor<LoadPictureDataRequest>::Instance().RunProcessFromRequest<LoadPictureDataProcess>(request);
}

// Every graphic under `object`, inactive ones included, gets the curved-canvas effect and
// is marked for redraw.
void AddCurvedEffects(const std::shared_ptr<engine::Object>& object) {
  // One effect per object serves all its graphics.
  if (object->GetComponent<engine::ui::Graphic>()) {
    // Reusing an existing effect keeps a second pass over the same tile from stacking another one.
    auto effect = object->GetComponent<engine::ui::CurvedVertexEffect>();
    if (!effect) effect = object->AddComponent<engine::ui::CurvedVertexEffect>();
    effect->SetDirty();
  }
  for (auto& child : object->children()) AddCurvedEffects(child);
}

}  // namespace

// The picture stays assigned after its textures are released, so LoadThumbnail can request it
// again.
void ViewableContent::Dismiss() {
  // Every kind of content loaded its thumbnail itself, so every kind releases it.
  if (auto thumbnail = Thumbnail()) TextureUnloader::Instance()->UnloadPicture(thumbnail, nullptr, true, false);
}

void ViewableContent::OnSelected() { Selected(SharedThis()); }

void ViewableContent::OnRemovalRequested() { RemovalRequested(SharedThis()); }

void ViewableContent::AssignViewObject() {
  if (Attribute == ContentAttribute::Hidden) return;
  ViewObject = ViewableObject::CreateFromTemplate(ViewableType());
  if (!ViewObject) return;
  // The record owns the tile and the tile's events own these lambdas, so capturing a shared_ptr
  // would form a cycle that frees neither.
  std::weak_ptr<ViewableContent> self = SharedThis();
  ViewObject->E_OnSelected += [self] {
    if (auto content = engine::Live(self)) content->OnSelected();
  };
  ViewObject->E_Remove += [self] {
    if (auto content = engine::Live(self)) content->OnRemovalRequested();
  };
  if (auto root = ViewObject->gameObject()) AddCurvedEffects(root);
  if (DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded) ViewObject->SetActive(true);
}

void ViewableContent::LoadThumbnail() {
  if (Attribute == ContentAttribute::Hidden || !Thumbnail()) return;
  auto request = ThumbnailRequest(Thumbnail());
  std::weak_ptr<ViewableContent> self = SharedThis();
  // Subscribed before RunLoad because the load is synchronous: the response may arrive inside that
  // call.
  request->E_OnRequestResolved += LoadPictureDataRequest::TypedCallback(
      [self](const std::shared_ptr<LoadPictureDataResponse>& response) {
        if (auto content = engine::Live(self)) content->OnThumbnailLoaded(response);
      });
  RunLoad(request);
}

void ViewableContent::OnThumbnailLoaded(const std::shared_ptr<LoadPictureDataResponse>& response) {
  if (response && response->IsOperationSuccessful() && ViewObject) ViewObject->Configure(*this);
}

void ViewableContent::SwapThumbnail(std::shared_ptr<Picture> newThumbnail, std::function<void()> onSwapped) {
  if (Attribute == ContentAttribute::Hidden || !newThumbnail || !engine::files::FileExists(newThumbnail->FilePath) ||
      !Thumbnail())
    return;
  auto request = ThumbnailRequest(newThumbnail);
  std::weak_ptr<ViewableContent> self = SharedThis();
  request->E_OnRequestResolved += LoadPictureDataRequest::TypedCallback(
      [self, newThumbnail, onSwapped](const std::shared_ptr<LoadPictureDataResponse>& response) {
        auto content = engine::Live(self);
        // Nothing has changed up to this point, so a failed load keeps the old thumbnail and tile,
        // and onSwapped is not called.
        if (!content || !response || !response->IsOperationSuccessful()) return;
        auto old = content->Thumbnail();
        // The order matters: the old picture is captured before SetThumbnail replaces it, and its
        // textures are unloaded only after the tile has been configured with the new picture, so
        // the tile is not left showing released textures.
        auto unload = std::make_shared<UnloadPictureDataRequest>(old, true, false);
        content->SetThumbnail(newThumbnail);
        if (content->ViewObject) content->ViewObject->Configure(*content);
        RequestProcessor<UnloadPictureDataRequest>::Instance().RunProcessFromRequest<UnloadPictureDataProcess>(unload);
        if (onSwapped) onSwapped();
      });
  RunLoad(request);
}

void ViewableContent::SetRemovability(bool isRemovable) {
  if (!IsPredefined() && ViewObject) ViewObject->SetRemovability(isRemovable);
}

void ViewableContent::OnUpdated() {
  ActionExtentions::InvokeIfNotNull(E_OnUpdated);
  // Runs second, so one-shot handlers follow the lasting ones; they are gone by the next
  // OnUpdated.
  ActionExtentions::InvokeAndClear(E_OnUpdatedOneShot, E_OnUpdatedOneShot);
}

std::string ViewableContent::ToString() const {
  return Content::ToString() + "\nType: " + engine::json::EnumName(ViewableType()) +
         "\nThumbnail: " + (Thumbnail() ? Thumbnail()->ToString() : std::string()) +
         "\nAttribute: " + engine::json::EnumName(Attribute);
}

}  // namespace Varnok::Pano
