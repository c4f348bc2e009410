#pragma once
// The floor-plan panel: the selected gallery's mini map on a world-space canvas in front
// of the head, with one marker per warp of the plan. Using a marker (click or a full
// dwell) raises E_WarpSelected with its warp. SetPlan installs a plan (the content manager
// calls it at every pano selection); Open, Close and Toggle show and hide the panel with
// a 0.5 s fade. While open the back key closes it (BackButtonController.OpenedFloorplan).
// Opening while looking straight up or down places the panel where the body faces;
// opening during a closing fade stops that fade, so the panel stays.
//
// Markers sit at anchors computed from the warp's longitude and latitude over the plan
// picture (MarkerAnchor); a marker whose label cannot be fitted is logged and left out.
// A scene component and singleton of the viewer scene. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tween.h"
#include "foundation/singletons/SingletonBasis.h"
#include "records/SceneObject/Warp.h"
#include "ui/widgets/ImageFillProgressor.h"

namespace Varnok {
class HUDController;
}

namespace Varnok::Pano {

class MiniMap;

// One warp marker on the plan (template "FloorPlan/FloorPlanWarp").
class FloorPlanWarp : public engine::Component,
                      public engine::ui::IPointerEnterHandler,
                      public engine::ui::IPointerExitHandler {
 public:
  static constexpr const char* templatePath = "FloorPlan/FloorPlanWarp";
  static constexpr double kLockPeriod = 1.5;

  engine::Delegate<void(const std::shared_ptr<::Warp>&)> E_Used;
  std::shared_ptr<ImageFillProgressor> m_pointFillProgressor;
  std::shared_ptr<engine::Object> m_centralPoint;
  std::shared_ptr<engine::ui::CanvasGroup> m_labelCanvasGroup;
  glm::vec3 m_pointDefaultScale{1.0f}, m_pointHighlightScale{1.3f};
  std::shared_ptr<engine::ui::Text> m_nameLabel;
  std::shared_ptr<engine::ui::Image> m_labelBackground;
  std::shared_ptr<engine::ui::SpriteImage> m_floorplanWarpImage;
  std::shared_ptr<::Warp> m_warp;
  bool m_isDestroying = false;
  std::shared_ptr<engine::ui::Button> m_button;
  std::shared_ptr<engine::ui::SpriteImage> m_floorPlanImage;

  std::string Name() const { return m_warp ? m_warp->Name : std::string(); }

  // Throws "Invalid FloorPlanWarp label length" when the name cannot be fitted.
  void InitializeForWarp(std::shared_ptr<::Warp> warp, std::shared_ptr<engine::ui::SpriteImage> planImage);
  void UseWarp();
  void DestroyWarp();
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;

  // (u, v) from the lower-left corner of the plan image for a warp at (longitude,
  // latitude) over a picture of pictureAspect (width / height) in a rect of rectAspect.
  static glm::vec2 MarkerAnchor(float longitude, float latitude, float pictureAspect, float rectAspect);

 private:
  void PointerExitBehaviour();
  void SetLabel();
  engine::Routine ShortLock();
  engine::Routine PulseDot();
  std::shared_ptr<engine::ui::Tween> dotTween_, labelTween_;
};

class FloorPlanViewer : public MonoSingleton<FloorPlanViewer> {
 public:
  static constexpr float kFade = 0.5f;

  engine::Delegate<void(const std::shared_ptr<::Warp>&)> E_WarpSelected;
  engine::Delegate<void(bool)> E_OnFloorplanSet;

  // ---- set in the scene ----
  std::shared_ptr<Varnok::HUDController> m_hudController;
  std::shared_ptr<engine::Object> m_headTransform;
  std::shared_ptr<engine::ui::SpriteImage> m_planImage;
  std::shared_ptr<engine::Object> m_FloorplanCanvas;
  float m_nonVRPositionOffset = 1, m_cbdPositionOffset = 1, m_gvrPositionOffset = 1;
  // The marker template, by its registered path.
  std::string m_floorplanWarpTemplate = FloorPlanWarp::templatePath;

  std::shared_ptr<MiniMap> _currentMiniMap;
  bool m_isOpen = false;
  std::shared_ptr<engine::ui::CanvasGroup> m_planCanvasGroup;
  std::vector<std::shared_ptr<FloorPlanWarp>> m_warps;

  static bool IsShowingFloorplan();
  bool HasFloorplan() const { return _currentMiniMap != nullptr; }
  void SetPlan(const std::shared_ptr<MiniMap>& miniMap);
  void Open();
  void Close();
  void Toggle();
  bool HandleWarpUsedByName(const std::string& name);
  // Where the panel goes: head position + f * distance, facing along f, with f the
  // head's forward on the ground plane (where the body faces when looking straight up or
  // down).
  static glm::vec3 PanelDirection(const glm::quat& headRotation);

  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  void UpdatePosition();
  void UnloadPlan();
  void KillFades();
  std::shared_ptr<engine::ui::Tween> fade_, scale_;
  engine::CallbackKey backKey_{};
};

}  // namespace Varnok::Pano
