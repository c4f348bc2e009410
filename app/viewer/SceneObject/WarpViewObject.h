#pragma once
// The view of one warp: its icon on the sphere with the name label under it. Pointing at it
// fades the label in (and, for a presenter, tells the session); clicking it or a full gaze
// fill uses it, which hands the warp to the manager's callback (the content manager's warp
// selection). A warp is active when its destination pano is loaded or it leads to a
// special destination (floor plan, lobby); an inactive one is labelled "Requires " and its
// destination id and cannot be used.
//
// Template (SceneElements/WarpViewObject): root > view object (this, animator, canvas
// group, button, gaze fill) > "Icon" (WarpImage), "CursorCatcher", "Label" (background) >
// first child (cone); and a Text for the name. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "viewer/SceneObject/SceneElementView.h"
#include "records/SceneObject/Warp.h"
#include "ui/widgets/ImageFillProgressor.h"

namespace Varnok::Pano {

enum class WarpUseType { Click = 0, Gaze = 1 };

class WarpViewObject : public SceneElementView<::Warp, WarpViewObject> {
 public:
  static constexpr const char* kExitWarpSprite = "Icons/exit_warp";
  static constexpr const char* kWarp2Sprite = "Icons/zmiana";

  std::shared_ptr<engine::ui::SpriteImage> WarpImage;
  static inline engine::Delegate<void(WarpUseType)> E_OnAnyWarpUsed;
  std::function<void(const std::shared_ptr<::Warp>&)> E_OnWarpClicked;
  std::shared_ptr<engine::ui::CanvasGroup> canvasGroup;
  std::shared_ptr<engine::ui::Button> mainButton;
  std::shared_ptr<engine::ui::Text> nameLabel;
  std::shared_ptr<engine::ui::Image> labelBackground, labelBackgroundCone;
  std::shared_ptr<ImageFillProgressor> imageFillProgressor;

  const std::shared_ptr<::Warp>& Warp() const { return sceneElement; }
  void SetWarp(std::shared_ptr<::Warp> warp) { sceneElement = std::move(warp); }
  bool IsWarpActive() const;

  void Initialize() override;
  // Throws std::runtime_error when the name cannot be fitted into the label.
  void Configure(std::shared_ptr<::Warp> warp, std::function<void(const std::shared_ptr<::Warp>&)> onClicked);
  void UpdateState();
  void Activate();
  void Deactivate();
  void UseWarp(WarpUseType useType);
  void UpdateWarpInfo(std::shared_ptr<::Warp> warp) { sceneElement = std::move(warp); }
  void SetObjectActive(bool active) override;
  void SetNamePanelVisibility(float alpha, float duration);
  void Disable() override;
  void Clear() override;
  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;

  // The text the label shows now (after fitting).
  const std::string& labelText() const;
  static void ResetStatics();

 private:
  void ChooseIcon();
  void SetLabel();
  engine::Routine FadeNamePanel(float alpha, float duration);

  std::string defaultIcon_;
  engine::Coroutine fade_;
  static inline bool _loadedExitWarpSprite = false, _loadedWarp2Sprite = false;
};

}  // namespace Varnok::Pano
