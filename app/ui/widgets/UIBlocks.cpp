/*
 * Follower components recompute their object's position from a target every frame, while the text
 * helpers derive rectangle offsets from a label's preferred width. The sign-in label is driven by
 * UserInfo's static event, and the version label and animation chooser set themselves up once from
 * build and mode values.
 */
#include "ui/widgets/UIBlocks.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/FontText.h"
#include "records/LoginPlugin/UserInfo.h"
#include "foundation/startup/BuildInfo.h"
#include "foundation/startup/Temp.h"

namespace Varnok {

void TransformSync::Update() {
  if (m_usePositionSync && engine::IsAlive(m_target)) gameObject()->SetPosition(m_target->position());
}

void RelativePositioner::Update() {
  if (!engine::IsAlive(targetTransform)) return;
  auto me = gameObject();
  const glm::vec3 forward = targetTransform->rotation() * glm::vec3(0, 0, 1);
  // The position must be set before the facing, because the look direction is measured from the
  // new place.
  me->SetPosition(targetTransform->position() + forward * distance);
  if (!lookAtTarget) return;
  // With the target at (2,0,0), forward +z and distance 1, the object stands at (2,0,1). It looks
  // along (0,0,-1), or with flip toward (-2,0,0), along (-4,0,-1).
  const glm::vec3 point = flip ? -targetTransform->position() : targetTransform->position();
  const glm::vec3 dir = point - me->position();
  // A near-zero direction can't be normalised, so the rotation is then left as it was.
  if (glm::length(dir) > 1e-6f) me->SetRotation(glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0)));
}

void SignInInfo::Awake() {
  std::weak_ptr<SignInInfo> self = std::static_pointer_cast<SignInInfo>(shared_from_this());
  // The key is kept because OnDestroy needs it to remove this handler from the static event.
  subscription_ = UserInfo::E_Set.Add([self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->OnUserInfoSet();
  });
}
void SignInInfo::OnDestroy() { UserInfo::E_Set.Remove(subscription_); }

void SignInInfo::OnUserInfoSet() {
  if (!UserInfo::HasInstance()) {
    Hide();
    return;
  }
  SetInfo(UserInfo::Instance()->UserFullName);
}

void SignInInfo::SetInfo(const std::string& userName) {
  // While the link check returns true, both the name and the visibility stay as they are; Hide
  // still works.
  if (IsDeepLinkSet && IsDeepLinkSet()) return;
  if (_signInInfoObject) _signInInfoObject->SetActive(true);
  if (_usernameLabel) _usernameLabel->text = userName;
}

void SignInInfo::Hide() {
  if (_signInInfoObject) _signInInfoObject->SetActive(false);
}

// Measured with the font the text is drawn in.
float PreferredWidth(const engine::ui::Text& text) { return engine::ui::PreferredSize(text).x; }

void TextUtil::Place(const std::shared_ptr<engine::ui::RectTransform>& element, float offset, float scale, float sign) {
  if (!text) text = GetComponent<engine::ui::Text>();
  if (!text || !element || scale == 0) return;
  // The starting corner is remembered once, so repeated calls measure from the same place and
  // don't add up.
  if (!initialPosition) initialPosition = element->offsetMin;
  const float w = PreferredWidth(*text);
  const glm::vec2 size = element->offsetMax - element->offsetMin;
  // For a width of 100, scale 2 and offset 10, the shift is 25 + 50 + 10 = 85, negative for the
  // left side. A zero scale has already returned above.
  const glm::vec2 at{initialPosition->x + sign * (w * 0.5f / scale + w * 0.5f + offset), initialPosition->y};
  element->offsetMin = at;
  element->offsetMax = at + size;
}

void TextUtil::SetElementAtLeftSide(const std::shared_ptr<engine::ui::RectTransform>& e, float offset, float scale) {
  Place(e, offset, scale, -1);
}
void TextUtil::SetElementAtRightSide(const std::shared_ptr<engine::ui::RectTransform>& e, float offset, float scale) {
  Place(e, offset, scale, 1);
}

void VersionLabel::Awake() {
  // The label must be found and filled first, since the background is sized from its text.
  SetupVersionLabel();
  SetLabelBackground();
}

void VersionLabel::SetupVersionLabel() {
  label = gameObject()->GetComponentInChildren<engine::ui::Text>(true);
  if (label) label->text = std::string("v") + BuildInfo::Version;
}

void VersionLabel::SetLabelBackground() {
  labelBackground = gameObject()->GetComponentInChildren<engine::ui::Image>(true);
  if (!labelBackground || !label) return;
  auto rt = engine::ui::RectTransform::Of(labelBackground->gameObject());
  // A label 90 wide gives a background of 50; around a centre of 20 the offsets become -5 and 45.
  const float width = PreferredWidth(*label) * 0.5f + 5;
  const float centre = (rt->offsetMin.x + rt->offsetMax.x) * 0.5f;
  rt->offsetMin.x = centre - width * 0.5f;
  rt->offsetMax.x = centre + width * 0.5f;
}

void ViewableAnimationSetter::Start() {
  auto animator = GetComponent<engine::ui::Animator>();
  if (!animator) return;
  // The mode is read only here, so a later switch doesn't change the states added.
  for (auto& state : Temp::_VRMode ? m_cbdVrAnimController : m_cbdNonVrAnimController) animator->AddState(state);
  animator->SetEnabled(true);
}

}  // namespace Varnok
