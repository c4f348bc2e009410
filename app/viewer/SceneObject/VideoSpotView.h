#pragma once
// The view of one video spot: an icon and a small screen with the spot's own player. When
// configured the player opens the local file without playing and the first frame becomes
// the still preview. Pointing at the spot shows the screen (and plays when the spot plays
// automatically); a click on the screen toggles play and stop; leaving the spot hides the
// screen and stops. For 0.25 s after a click pointer enter and exit are ignored. A
// finished video starts again from the beginning. Player events with an error code are
// ignored, so a file that cannot be opened leaves the spot without preview and playing
// does nothing.
//
// Template (SceneElements/VideoSpotView): root > view object (this, animator with "Normal",
// "Highlighted", "Hide", "Removal" and the bool "PointerOnImage", the VideoPlayer) >
// "Icon" (spotImage), "Screen" (_image, VideoSpotClickHandler). Main thread only.
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/video/VideoPlayer.h"
#include "viewer/SceneObject/SceneElementView.h"
#include "records/SceneObject/VideoSpot.h"

namespace Varnok::Pano {

class VideoData;

class VideoSpotView : public SceneElementView<::VideoSpot, VideoSpotView> {
 public:
  static constexpr float kPointerLock = 0.25f;

  std::shared_ptr<VideoData> Video;
  std::shared_ptr<engine::video::VideoPlayer> Player;
  bool _prepared = false;
  std::shared_ptr<engine::ui::SpriteImage> _image;
  // The screen is laid out a hundred times larger than it is shown.
  static constexpr float kScreenScale = 0.01f;
  // The screen material's picture ("_MainTex"), shown whole.
  int _shaderPrimaryTexturePropId = 0;
  bool IsPlaying = false;
  bool _lockPointerEvents = false;
  bool PointerOnSpot = false;
  std::shared_ptr<engine::ui::SpriteImage> spotImage;
  bool SEhighlight = false;
  bool IsOverVideo = false;

  std::string SpotId() const { return sceneElement ? sceneElement->Id : std::string(); }
  std::shared_ptr<engine::render::Texture2D> PreparedFrame() const { return Player ? Player->GetTexture() : nullptr; }

  void Initialize() override;
  void Configure(std::shared_ptr<::VideoSpot> spot);
  void PrepareNewVideoSpot();
  void Update() override;
  void OnPlayerEvent(engine::video::VideoPlayer& player, engine::video::VideoEvent event, engine::video::VideoErrorCode error);
  void PlayVideoSpot();
  void StopVideoSpot();
  void Click();
  void DelayedUnlockPointerExitEnter_Callback();
  void SEHighlight(bool hover);
  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
  void BeforeDisable();
  void OnDisabled() override;
  void Clear() override;
  void OnDestroy() override;

 private:
  void Show(bool pointerOnImage, const char* trigger);
  engine::Routine DelayedUnlock();
  engine::Coroutine unlock_;
  std::shared_ptr<engine::render::Texture2D> shownFrame_;
  engine::CallbackKey playerKey_{};
  bool listening_ = false;
};

// The pointer handler on the screen.
class VideoSpotClickHandler : public engine::Component,
                              public engine::ui::IPointerEnterHandler,
                              public engine::ui::IPointerExitHandler,
                              public engine::ui::IPointerClickHandler {
 public:
  std::weak_ptr<VideoSpotView> videoSpot;
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick() override;
};

// A collider that answers pointer enter and exit and does nothing with them.
class TestCollider : public engine::Component,
                     public engine::ui::IPointerEnterHandler,
                     public engine::ui::IPointerExitHandler {
 public:
  void OnPointerEnter(engine::ui::PointerEventData&) override {}
  void OnPointerExit(engine::ui::PointerEventData&) override {}
};

}  // namespace Varnok::Pano
