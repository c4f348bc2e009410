#pragma once
// Small scene components the panels are assembled from: followers that keep an object at
// another's position, the signed-in user's name, text-relative placement, the version
// label, the animation chooser of the viewable tiles, and two markers. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

// Each frame copies the target's world position (only) to its object.
class TransformSync : public engine::Component {
 public:
  std::shared_ptr<engine::Object> m_target;
  bool m_usePositionSync = true;
  void Update() override;
};

// Each frame puts its object `distance` ahead of the target along the target's forward;
// with lookAtTarget it faces the target, or (flip) the target's position mirrored through
// the world origin.
class RelativePositioner : public engine::Component {
 public:
  std::shared_ptr<engine::Object> targetTransform;
  float distance = 1;
  bool lookAtTarget = false;
  bool flip = false;
  void Update() override;
};

// Shows the signed-in user's full name, except while a tour link is in force.
class SignInInfo : public engine::Component {
 public:
  std::shared_ptr<engine::Object> _signInInfoObject;
  std::shared_ptr<engine::ui::Text> _usernameLabel;
  // Whether a tour link is in force; filled by the accounts library.
  static inline engine::Seam<bool()> IsDeepLinkSet{"SignInInfo::IsDeepLinkSet"};

  void OnUserInfoSet();
  void SetInfo(const std::string& userName);
  void Hide();
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::CallbackKey subscription_;
};

// Places a rectangle beside the text of its object: half the text's preferred width
// (scaled) plus half the width plus an offset, left or right of where it first stood.
class TextUtil : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Text> text;
  void SetElementAtLeftSide(const std::shared_ptr<engine::ui::RectTransform>& element, float offset, float scale);
  void SetElementAtRightSide(const std::shared_ptr<engine::ui::RectTransform>& element, float offset, float scale);

 private:
  void Place(const std::shared_ptr<engine::ui::RectTransform>& element, float offset, float scale, float sign);
  std::optional<glm::vec2> initialPosition;
};

// "v" and the build version in the first text among its children; the first image among
// them as its background, half the label's preferred width plus 5 wide.
class VersionLabel : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Text> label;
  std::shared_ptr<engine::ui::Image> labelBackground;
  void SetupVersionLabel();
  void SetLabelBackground();
  void Awake() override;
};

// Picks the tile animation states for phone VR mode or flat mode at its first frame.
// An "animation controller" here is the list of the animator's state names.
class ViewableAnimationSetter : public engine::Component {
 public:
  using Controller = std::vector<std::string>;
  Controller m_gvrAnimController, m_cbdVrAnimController, m_cbdNonVrAnimController, m_NVWAnimController;
  void Start() override;
};

enum class BrandsTag {
  AppIcon = 0, SplashWithLogo = 1, SplashNoLogo = 2, Panoramas = 3, Galleries = 4, ImagePickerPanel = 5,
  SplashMainColor = 6, SplashPositiveColor = 7, SplashNegativeColor = 8, SplashSmallLogo = 9,
  SplashPositiveAlterColor = 10, SplashNegativeAlterColor = 11, HudBgColor = 12, HudMainLabel = 13,
  HudLogo = 14, HudPrimaryColor = 15, HudSecondaryColor = 16, CustomLogin = 17, Warp = 18,
  HudThirdColor = 19, TutorialButton = 20,
};

// Labels an object with its branding role; nothing reads it.
class BrandTag : public engine::Component {
 public:
  BrandsTag Tag = BrandsTag::AppIcon;
};

// Marks the flat-mode close button.
class CloseFlatUIButton : public engine::Component {};

// Preferred width of a text line at its font size (no font metrics in the model: an
// average advance of half the font size per character).
float PreferredWidth(const engine::ui::Text& text);

}  // namespace Varnok
