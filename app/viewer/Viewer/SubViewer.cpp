/*
 * Moves pano pictures through two texture slots in each eye's materials. SetPano fills the
 * secondary slot, the swap blends from main to secondary, and the swapped event copies secondary
 * to main and empties it for the next pano. Fades between viewers use the same fader on the alpha
 * value instead, and the end of each fade raises a one-shot event. Overlay videos and autoplay
 * animations wait for the swapped one-shot, so they start when the new picture is in place.
 * Initialize has to run first: it creates the materials, the commit handler and the setups by
 * type.
 */
#include "viewer/Viewer/SubViewer.h"

#include <stdexcept>

#include "foundation/Extensions/ActionExtentions.h"
#include "NetworkService/NetworkService.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "engine/Log.h"
#include "overlays/Animation/TestOverlay.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "viewer/Viewer/AnimationVideoSpotPlayer.h"
#include "viewer/Viewer/MaterialFaderV2.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "input/camera/CameraController.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

using engine::render::Shader;

SubViewer::SubViewer()
    : _mainTexId(Shader::PropertyToID("_MainTex")),
      _secondaryTexId(Shader::PropertyToID("_SecondaryTex")),
      _depthMapId(Shader::PropertyToID("_DepthMap")),
      _depthSecondaryTexId(Shader::PropertyToID("_DepthSecondaryTex")),
      _blendFactorId(Shader::PropertyToID("_BlendFactor")),
      _alphaOverrideId(Shader::PropertyToID("_AlphaOverride")) {}

// Works only once a shared_ptr owns the object, so it cannot be used in the constructor. The fade
// callbacks hold this weak pointer because a fade may outlast the sub-viewer.
std::weak_ptr<SubViewer> SubViewer::Self() { return std::static_pointer_cast<SubViewer>(shared_from_this()); }

bool SubViewer::IsStereo(PanoType type) {
  return type == PanoType::SphericalStereoStandard || type == PanoType::VidSphericalStereo ||
         type == PanoType::CubeStripStereoHorizontal || type == PanoType::SphericalStereoDepthmap;
}

void SubViewer::Initialize(const Materials& panoViewerMaterials, const MaterialRef& overlayMaterial) {
  LeftViewMaterials.clear(), RightViewMaterials.clear(), m_materials.clear();
  for (const auto& material : panoViewerMaterials) {
    // Each eye needs its own copy, since textures and offsets differ between the eyes. The
    // combined list holds the same clones in turn, left then right: 6 source materials give 12
    // entries. A change through one list therefore shows in the other.
    auto left = std::make_shared<engine::render::Material>(*material);
    auto right = std::make_shared<engine::render::Material>(*material);
    LeftViewMaterials.push_back(left), RightViewMaterials.push_back(right);
    m_materials.push_back(left), m_materials.push_back(right);
  }
  LeftViewRenderer->materials = LeftViewMaterials;
  RightViewRenderer->materials = RightViewMaterials;
  if (_leftOverlay) _leftOverlay->Init(overlayMaterial);
  if (_rightOverlay) _rightOverlay->Init(overlayMaterial);
  auto self = Self();
  // This handler sits in the lasting event, which OnSwapped raises before the one-shot. One-shot
  // subscribers thus find the picture committed and HavePreparedPano false.
  E_OnSwapped().Add([self] {
    auto subViewer = engine::Live(self);
    if (!subViewer) return;
    for (auto& material : subViewer->m_materials) subViewer->CommitMaterial(*material);
    subViewer->HavePreparedPano = false;
  });
  InitializeViewerSetupsByPanoType();
}

// At the end of a swap the blend shows the secondary slot. Copying texture, offset and scale to
// the main slot and setting the blend to 0 keeps the same picture on screen. The secondary texture
// is dropped last, after it has been copied; its offset and scale remain.
void SubViewer::CommitMaterial(engine::render::Material& material) const {
  material.SetTexture(_mainTexId, material.GetTexture(_secondaryTexId));
  material.SetTextureOffset(_mainTexId, material.GetTextureOffset(_secondaryTexId));
  material.SetTextureScale(_mainTexId, material.GetTextureScale(_secondaryTexId));
  material.SetFloat(_blendFactorId, 0.0f);
  material.SetTexture(_secondaryTexId, nullptr);
}

void SubViewer::SetPano(const std::shared_ptr<PanoramicContent>& pano) {
  HandleOverlays(pano);
  for (auto& material : m_materials) material->SetColor(engine::Color{1, 1, 1, 1});
  HavePreparedPano = true;
  if (pano->PanoType > PanoType::SphericalStereoDepthmap) throw std::out_of_range("panoType");
  // Still panos bring their textures along. For a video pano the slot is not filled here;
  // SphericalSubViewer::LateUpdate supplies the frames.
  if (pano->ViewableType() == ViewableType::Pano) {
    const auto& picture = static_cast<const Pano&>(*pano).Image();
    // A picture without loaded textures counts as an empty list, so the loop below does not run.
    const auto textures = picture && picture->Textures ? *picture->Textures : std::vector<TextureRef>{};
    const size_t n = textures.size();
    for (size_t i = 0; i < n && i < LeftViewMaterials.size(); ++i) {
      if (IsStereo(pano->PanoType)) {
        LeftViewMaterials[i]->SetTexture(_secondaryTexId, textures[i]);
        // A stereo list holds all left textures first, then the right ones. With 12 cube faces n /
        // 2 is 6, so index 2 gives texture 2 to the left eye and 8 to the right. With one
        // top-bottom picture n / 2 is 0, both eyes get texture 0, and the type's scale and offset
        // select the part.
        RightViewMaterials[i]->SetTexture(_secondaryTexId, n / 2 + i < n ? textures[n / 2 + i] : nullptr);
      } else if (pano->PanoType != PanoType::Unknown) {
        LeftViewMaterials[i]->SetTexture(_secondaryTexId, textures[i]);
        RightViewMaterials[i]->SetTexture(_secondaryTexId, textures[i]);
      }
    }
  }
  SetupViewerBasingOnPanoType(pano->PanoType);
  SetSubViewerActive(true, false);
  ApplyLandingAngle(pano);
}

// Later sources win: the pano's own angle, then its override, then the room's angle for a client
// that is not the master and whose room is not in FreeRoam. With 90, 45 and 180 in that order,
// such a client turns to 180 and the master to 45. The override is consumed even when the room's
// angle replaces it.
void SubViewer::ApplyLandingAngle(const std::shared_ptr<PanoramicContent>& pano) {
  if (pano->Id() == "StartScreen") return;
  std::optional<float> angle;
  if (pano->IsAngleSet) angle = pano->PanoLandingAngle;
  if (pano->OverridePanoLandingAngle()) angle = pano->ConsumeLandingAngleOverride();
  if (auto room = Networking::NetworkService::CurrentRoom(); room && !Networking::NetworkService::IsMasterClient()) {
    if (Networking::SharedExperienceNetExtensions::GetFollowMode(*room) != ::FollowMode::FreeRoam)
      if (auto roomAngle = Networking::SharedExperienceNetExtensions::GetLandingAngleOverride(*room)) angle = roomAngle;
  }
  SetLandingAngle(angle);
}

void SubViewer::SetLandingAngle(std::optional<float> angle) {
  // Having no angle is not the same as angle 0: the camera and the published property both stay as
  // they were.
  if (!angle) return;
  if (engine::IsAlive(_cameraController)) _cameraController->SetCameraLandingAngle(*angle);
  Networking::NetworkService::LocalPlayer().SetCustomProperty("AvatarViewCorrection", *angle);
}

void SubViewer::HandleOverlays(const std::shared_ptr<PanoramicContent>& pano) {
  if (pano->PanoType == PanoType::SphericalMonoDepthmap || pano->PanoType == PanoType::SphericalStereoDepthmap) return;
  auto left = _leftOverlay, right = _rightOverlay;
  for (auto& overlay : {left, right})
    if (overlay) overlay->StopAnimation(), overlay->UnloadAnimation();
  // Video spots take precedence: if there is one, the pano's animation spots are not looked at. Of
  // either kind, just the first spot is used.
  if (!pano->AnimationVideoSpots.empty()) {
    auto spot = pano->AnimationVideoSpots.front();
    for (auto& overlay : {left, right})
      if (overlay) overlay->FrameAnimation = false;
    // The captures are copies of the pointers, which keep the spot and overlays in existence until
    // the swap ends. Preparing the video begins only then, and playback and placement wait for the
    // player's own callback.
    E_OneShotOnSwapped().Add([spot, left, right] {
      auto player = AnimationVideoSpotPlayer::Instance();
      std::weak_ptr<AnimationVideoSpotPlayer> weakPlayer = player;
      player->PrepareNewVideoSpot(spot, [weakPlayer, spot, left, right] {
        if (auto p = engine::Live(weakPlayer)) p->PlayPreparedVideoSpot();
        if (left) left->SetupVideoSpot(spot->Latitude, spot->Longitude, true);
        if (right) right->SetupVideoSpot(spot->Latitude, spot->Longitude, false);
      });
    });
    return;
  }
  if (pano->AnimationSpots.empty()) {
    for (auto& overlay : {left, right})
      if (overlay && overlay->gameObject()) overlay->gameObject()->SetActive(false);
    return;
  }
  auto spot = pano->AnimationSpots.front();
  // Capturing the local spot by reference works because the lambda is called only before this
  // function returns.
  auto frames = [&spot](bool leftEye) {
    std::vector<TestOverlay::TextureRef> textures;
    for (const auto& frame : spot->Frames) {
      const auto& picture = leftEye ? frame.LeftEyeTexture : frame.RightEyeTexture;
      // A frame without a picture adds a null entry instead of being skipped, so both eyes get
      // lists of equal length and their frame indexes match.
      textures.push_back(picture ? picture->Texture() : nullptr);
    }
    return textures;
  };
  if (left) left->FrameAnimation = true, left->SetupAnimation(frames(true), spot->Latitude, spot->Longitude);
  if (right) right->FrameAnimation = true, right->SetupAnimation(frames(false), spot->Latitude, spot->Longitude);
  // Without autoplay the overlays are set up with their frames, but nothing here starts them.
  if (spot->Autoplay)
    E_OneShotOnSwapped().Add([left, right] {
      if (left) left->StartAnimation();
      if (right) right->StartAnimation();
    });
}

void SubViewer::SetupViewerBasingOnPanoType(PanoType panoType) {
  // A type that passed the range check in SetPano can still lack a setup, as each sub-viewer
  // registers its own types; that ends in an exception, not in a picture with a leftover layout.
  auto it = d_viewerSetupByPanoType.find(panoType);
  if (it == d_viewerSetupByPanoType.end())
    throw std::invalid_argument("No viewer setup for pano type " + std::to_string(static_cast<int>(panoType)));
  it->second();
}

void SubViewer::SetSubViewerActive(bool active, bool forceBothEyes) {
  LeftViewRenderer->gameObject()->SetActive(active);
  // Outside VR the left renderer alone carries the picture, and the right one is switched off even
  // when active is true. forceBothEyes overrides this.
  if (Temp::_VRMode || CBDVRController::VRon || forceBothEyes) {
    engine::Log::Debug("Setting Right Viewer active");
    RightViewRenderer->gameObject()->SetActive(active);
  } else {
    engine::Log::Debug(std::string("Not setting right viewer active.:VrDevice enabled:") +
                      (Temp::_VRMode ? "True" : "False") + " on: " + (CBDVRController::VRon ? "True" : "False"));
    RightViewRenderer->gameObject()->SetActive(false);
  }
}

void SubViewer::SwapWithDuration(float fadeTime) {
  // Set before the fade starts, because it tells LateUpdate that the new pano is still in the
  // secondary slot.
  _duringSwap = true;
  auto self = Self();
  MaterialFaderV2::FadeInWithDuration(m_materials, _blendFactorId, fadeTime, [self] {
    if (auto subViewer = engine::Live(self)) subViewer->OnSwapped();
  });
}

void SubViewer::FadeInWithDuration(float fadeTime) {
  auto self = Self();
  // Fading drives the alpha and leaves the blend factor alone, so the texture slots keep their
  // roles while the whole viewer appears or disappears.
  MaterialFaderV2::FadeInWithDuration(m_materials, _alphaOverrideId, fadeTime, [self] {
    if (auto subViewer = engine::Live(self)) subViewer->OnFadedIn();
  });
}

void SubViewer::FadeOutWithDuration(float fadeTime) {
  auto self = Self();
  MaterialFaderV2::FadeOutWithDuration(m_materials, _alphaOverrideId, fadeTime, [self] {
    if (auto subViewer = engine::Live(self)) subViewer->OnFadedOut();
  });
}

// The order matters: the lasting event commits the materials first, and the one-shot handlers that
// start overlays run on the finished state.
void SubViewer::OnSwapped() {
  _duringSwap = false;
  ActionExtentions::InvokeIfNotNull(E_OnSwapped());
  ActionExtentions::InvokeAndClear(E_OneShotOnSwapped(), E_OneShotOnSwapped());
}

void SubViewer::OnFadedIn() { ActionExtentions::InvokeAndClear(E_OneShotOnFadedIn(), E_OneShotOnFadedIn()); }
void SubViewer::OnFadedOut() { ActionExtentions::InvokeAndClear(E_OneShotOnFadedOut(), E_OneShotOnFadedOut()); }

}  // namespace Varnok::Pano
