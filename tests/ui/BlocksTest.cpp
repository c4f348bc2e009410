#include <gtest/gtest.h>

#include <vector>

#include "WidgetsFixture.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/ui/Animator.h"
#include "foundation/startup/BuildInfo.h"
#include "ui/widgets/GraphicTransition.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/SelectableEvents.h"
#include "ui/widgets/UIBlocks.h"
#include "ui/widgets/UIColorChanger.h"

using namespace Varnok;
using widgetstest::WidgetsTest;

namespace {

class Blocks : public WidgetsTest {};

engine::ui::PointerEventData PressOn(const std::shared_ptr<engine::Object>& o) {
  engine::ui::PointerEventData d;
  d.pointerPressRaycast.gameObject = o;
  return d;
}

TEST_F(Blocks, AButtonReportsEveryTurnToDisabledAndTheFirstTurnBack) {
  auto o = Inactive("Button");
  auto button = o->AddComponent<CustomButton>();
  o->SetActive(true);
  std::vector<bool> seen;
  button->E_InteractabilityChanged += [&](bool v) { seen.push_back(v); };
  button->SetInteractable(false);
  button->SetInteractable(false);
  button->SetInteractable(true);
  engine::ui::PointerEventData d;
  button->OnPointerEnter(d);  // a transition while interactable: nothing to report
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
}

TEST_F(Blocks, APressDraggedOntoASiblingLightsItButNotOntoAnUnrelatedControl) {
  auto panel = engine::Object::Create("Panel");
  auto other = engine::Object::Create("OtherPanel");
  auto make = [&](const char* name, const std::shared_ptr<engine::Object>& parent) {
    auto o = engine::Object::Create(name, parent);
    o->SetActive(false);
    o->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 1};
    auto events = o->AddComponent<SelectableEvents>();
    auto changer = o->AddComponent<UIColorChanger>();
    changer->m_selectableEvents = events;
    changer->AlternativeColor = {1, 0, 0, 1};
    o->SetActive(true);
    return std::make_pair(events, o->GetComponent<engine::ui::Image>());
  };
  auto [aEvents, aImage] = make("A", panel);
  auto [bEvents, bImage] = make("B", panel);
  auto [cEvents, cImage] = make("C", other);
  auto press = PressOn(aEvents->gameObject());
  aEvents->OnPointerDown(press);
  EXPECT_EQ(aImage->color, (engine::Color{1, 0, 0, 1}));
  bEvents->OnPointerEnter(press);
  cEvents->OnPointerEnter(press);
  EXPECT_EQ(bImage->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(cImage->color, (engine::Color{1, 1, 1, 1}));
  aEvents->OnPointerUp(press);
  EXPECT_EQ(aImage->color, (engine::Color{1, 1, 1, 1}));
  cEvents->OnPointerEnter(press);  // no press in progress any more
  EXPECT_EQ(cImage->color, (engine::Color{1, 0, 0, 1}));
}

TEST_F(Blocks, ADisabledButtonElementShowsItsInitialColourWhileHoveredOrPressed) {
  auto o = Inactive("Button");
  o->AddComponent<engine::ui::Image>()->color = {0.2f, 0.2f, 0.2f, 1};
  auto button = o->AddComponent<CustomButton>();
  auto events = o->AddComponent<CustomButtonEvents>();
  auto changer = o->AddComponent<ButtonElementColorChanger>();
  changer->m_selectableEvents = events;
  changer->AlternativeColor = {0, 1, 0, 1};
  o->SetActive(true);
  auto image = o->GetComponent<engine::ui::Image>();
  button->SetInteractable(false);
  auto d = PressOn(o);
  events->OnPointerEnter(d);
  events->OnPointerDown(d);
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));
  button->SetInteractable(true);
  EXPECT_EQ(image->color, (engine::Color{0, 1, 0, 1}));
}

TEST_F(Blocks, APressedMultiTransitionRunsSwapColourTintAndTrigger) {
  auto o = Inactive("Button");
  auto image = o->AddComponent<engine::ui::Image>();
  image->color = {0.5f, 0.5f, 0.5f, 1};
  auto animator = o->AddComponent<engine::ui::Animator>();
  for (auto s : {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"}) animator->AddState(s);
  auto button = o->AddComponent<MultiTransitionButton>();
  GraphicTransition t;
  t.Graphic = image;
  t.Animator = animator;
  t.Transitions = Transitions_Color | Transitions_SpriteSwap | Transitions_Animation;
  t.ColorSwapTime = 0.5f;
  t.ColorTintTime = 0.5f;
  t.Sprites = {"", "", "Icons/pressed", "", ""};
  t.ColorTransitions.resize(5);
  t.ColorTransitions[2] = {ColorTransitions_Swap | ColorTransitions_Tint, {0, 0, 1, 1}, {1, 0, 0, 1}};
  button->m_graphics.push_back(t);
  o->SetActive(true);
  auto d = PressOn(o);
  button->OnPointerEnter(d);
  button->OnPointerDown(d);
  EXPECT_EQ(image->overrideSprite, "Icons/pressed");
  EXPECT_TRUE(animator->IsTriggerSet("Pressed"));
  EXPECT_FALSE(animator->IsTriggerSet("Highlighted"));
  Step(40);
  EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(image->tint, (engine::Color{0, 0, 1, 1}));
  // A state whose entry has neither flag: back to the base colour and a white tint.
  button->OnPointerUp(d);
  Step(40);
  EXPECT_EQ(image->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(image->tint, (engine::Color{1, 1, 1, 1}));
}

TEST_F(Blocks, TheSignInLabelStaysHiddenWhileATourLinkIsSet) {
  bool linkSet = true;
  SignInInfo::IsDeepLinkSet = [&] { return linkSet; };
  auto o = Inactive("SignIn");
  auto info = o->AddComponent<SignInInfo>();
  info->_signInInfoObject = engine::Object::Create("Shown");
  info->_signInInfoObject->SetActive(false);
  info->_usernameLabel = engine::Object::Create("Name")->AddComponent<engine::ui::Text>();
  o->SetActive(true);
  auto user = std::make_shared<UserInfo>();
  user->UserFullName = "Ada Lovelace";
  UserInfo::Set(user);
  EXPECT_FALSE(info->_signInInfoObject->activeSelf());
  linkSet = false;
  UserInfo::Set(user);
  EXPECT_TRUE(info->_signInInfoObject->activeSelf());
  EXPECT_EQ(info->_usernameLabel->text, "Ada Lovelace");
  UserInfo::Set(nullptr);
  EXPECT_FALSE(info->_signInInfoObject->activeSelf());
  SignInInfo::IsDeepLinkSet = nullptr;
}

TEST_F(Blocks, TheVersionLabelIsTheLetterVAndTheVersion) {
  auto o = Inactive("Version");
  engine::Object::Create("Text", o)->AddComponent<engine::ui::Text>();
  o->AddComponent<VersionLabel>();
  o->SetActive(true);
  EXPECT_EQ(o->GetComponentInChildren<engine::ui::Text>()->text, std::string("v") + BuildInfo::Version);
}

}  // namespace
