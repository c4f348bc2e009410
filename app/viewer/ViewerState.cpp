/*
 * Drops state that outlives any single viewer object, so that a later run in the same process does
 * not inherit it. One function calls the resets of the libraries below and of the viewer's own
 * classes in a fixed sequence. A few statics are written directly instead of through a reset
 * method.
 */
#include "viewer/ViewerState.h"

#include "NetworkService/NetworkingState.h"
#include "content/ContentState.h"
#include "viewer/branding/CustomContentManager.h"
#include "viewer/packages/PackageLoader.h"
#include "input/InputState.h"
#include "overlays/OverlaysState.h"
#include "viewer/SceneObject/TransparentSpotView.h"
#include "engine/platform/Browser.h"
#include "viewer/TextureLoading/ImageScaler.h"
#include "viewer/TextureLoading/LoadImageThread.h"
#include "viewer/TextureLoading/TexturePluginsController.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/TextureAnimationController.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/ContentManagement/BackButtonHandler.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "viewer/content_model/ContentManagerLink.h"

namespace Varnok {

void ResetViewerState() {
  ResetContentState();
  CustomContentManager::Reset();
  ResetOverlaysState();
  ResetInputState();
  ResetNetworkingState();
  PackageLoader::Reset();
  Pano::ImageScaler::Reset();
  Pano::TexturePluginsController::Reset();
  // Empties the static holder itself, so a reader after this point has to allow for no instance.
  Pano::LoadImageThread::Instance.reset();
  Pano::DepthmapViewer2D::FadeTimeOverride = -1.0f;
  Pano::DepthmapSubviewer2D::Transition3DOffset = {0.0f, 0.0f};
  // From here until the owners set their hooks again, the viewers see no viewed pano and no video
  // player.
  Pano::ViewerSceneLink::Reset();
  Pano::ContentManagerLink::Reset();
  Pano::ContentManager::ResetStatics();
  BackButtonHandler::ResetStatics();
  // The loader's forwarding is made again at its next load, so it goes with the sync state.
  Pano::ContentLoader::Reset();
  RemoteContentLoaderV2::Reset();
  Pano::TextureAnimationController::Reset();
  Pano::TransparentSpotView::ResetStatics();
  engine::platform::Browser::Reset();
}

}  // namespace Varnok
