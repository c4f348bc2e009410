#pragma once
// The view of one transparent spot: an invisible double-sided mesh collider over the
// spot's outline on the sphere (layer "TransparentSpot", under the scene object
// "SpotColliders"), and the spot's label under the polygon. The outline is cut into
// triangles in the spot's own angular plane (longitude around the spot's centre, across
// the 180 degree meridian, and latitude), so spots at any longitude and oblique ones get
// a surface that can be hit. Pointing at the collider shows the label; a press released
// within 5 pixels uses the spot (a swipe or leaving the collider first does not), and so
// does a full gaze fill. Any use starts a 3 s cool-down shared by all transparent spots.
// A used spot opens its web address ("https://" put in front of one without a scheme),
// or raises the manager's click
// event with the spot when it leads to a pano or video.
//
// Template (SceneElements/TransparentSpotView): root > view object (this, animator with
// "Normal", "Highlighted", "Removal", gaze fill) > "LabelPanel" > "Label" (background) and
// a Text. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "viewer/SceneObject/SceneElementView.h"
#include "records/SceneObject/TransparentSpot.h"
#include "ui/widgets/ImageFillProgressor.h"

namespace engine::ui {
class MeshCollider;
}

namespace Varnok::Pano {

class TransparentSpotView : public SceneElementView<::TransparentSpot, TransparentSpotView> {
 public:
  bool Debug = false;
  std::function<void(const std::shared_ptr<::TransparentSpot>&)> E_OnSpotClicked;
  std::shared_ptr<engine::ui::Text> Label;
  std::shared_ptr<engine::Object> LabelObject;
  std::shared_ptr<engine::ui::Image> labelBackground;
  bool IsDepthmapSpot = false;
  std::shared_ptr<ImageFillProgressor> imageFillProgressor;
  std::shared_ptr<engine::Object> TransparentSpotColliders;
  std::shared_ptr<engine::Object> collider;
  bool shouldDisableCollision = false;
  float OffsetX = 0, OffsetY = 0, OffsetZ = 0, TransitionTime = 0, BlendTime = 0;
  std::string TweeningType;
  bool IsOver = false, Focused = false;
  std::vector<glm::vec3> world_points;

  // Engine time of the last use of any transparent spot; none before the first.
  static inline double lastTransparentSpotClick = -1e9;
  static constexpr double kCoolDown = 3.0;

  void Initialize() override;
  // Throws when the spot cannot be shown (fewer than three outline points, a label that
  // cannot be fitted).
  void Configure(std::shared_ptr<::TransparentSpot> spot,
                 std::function<void(const std::shared_ptr<::TransparentSpot>&)> onClicked);
  void SetLabel();
  void UseTransparentSpot();
  bool IsTransparentSpotLabelActive() const { return Label && !Label->text.empty(); }
  // Whether using the spot leads anywhere (a destination pano or a web address).
  bool IsUsable() const;
  void UpdateState();
  void Activate();
  void Deactivate();
  void OnPointerEnter();
  void OnPointerExit();
  void OnPointerEnter(engine::ui::PointerEventData&) override { OnPointerEnter(); }
  void OnPointerExit(engine::ui::PointerEventData&) override { OnPointerExit(); }
  void ShowLabel(bool show);
  glm::vec3 Position() const;  // (centre longitude, lowest latitude, radius)
  glm::vec3 GetLabelCoords() const;
  void SetTransform() override;
  void Disable() override;
  void Clear() override;
  void EnableDebugMode(bool enable);
  float GetLowestLat() const;
  float GetLowestPoint() const;
  static bool CheckPolygonCrossing180(const std::vector<TransparentSpotPoint>& points);
  void CheckCrossing180();

  // The outline in the spot's angular plane: (longitude from the centre in -180..180,
  // latitude, 0) per point, the input of the triangulation.
  static std::vector<glm::vec3> AngularOutline(const std::vector<TransparentSpotPoint>& points, float centreLongitude);
  std::shared_ptr<engine::ui::MeshCollider> meshCollider() const;

  // Sets the input manager's SwipeOnTransparentSpotEnabled while a spot without a
  // destination is pointed at (the view on enter, none on exit).
  static void TransparentSpotPointedChange(const std::shared_ptr<TransparentSpotView>& view);
  static void ResetStatics() { lastTransparentSpotClick = -1e9; }

 private:
  void DrawSpotBounds(bool debug);
};

// The pointer handler on a spot's collider: tells the view of enter and exit, and on a
// press watches, frame by frame, for a release (use), an exit or a move of more than
// swipeTreshhold pixels (no use).
class TransparentSpotCollider : public engine::Component,
                                public engine::ui::IPointerEnterHandler,
                                public engine::ui::IPointerExitHandler,
                                public engine::ui::IPointerDownHandler,
                                public engine::ui::IPointerUpHandler {
 public:
  std::weak_ptr<TransparentSpotView> spot;
  bool pointerExit = false, pointerUp = false;
  glm::vec2 pointerDownPos{0.0f};
  float swipeTreshhold = 5;

  void Awake() override;
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData&) override { pointerUp = true; }
  void OnDisable() override;
  void OnDestroy() override;

  // Where the pointer is now: the first touch, else the mouse.
  static glm::vec2 PointerPosition(glm::vec2 fallback);

 private:
  engine::Routine ClickCheck();
  engine::Coroutine check_;
};

}  // namespace Varnok::Pano
