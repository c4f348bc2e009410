/*
 * Drives the small UI components by calling their pointer, interactability and activation entry
 * points directly, and checks what they leave on images, texts, animators and rects. Objects with
 * start-up hooks are put together while inactive and switched on once their fields are filled in,
 * so the hooks see finished settings. Effects that apply at once are checked straight after the
 * call; tweened colours need Step to run enough frames first. Some components also read static
 * hooks and a current user, which outlive a single object and so have to be put back by the test
 * that sets them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WidgetsFixture.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/ui/Animator.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RectTransform.h"
#include "foundation/startup/BuildInfo.h"
#include "ui/widgets/GraphicTransition.h"
#include "ui/menus/HUDSettingsMenuController.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/SelectableEvents.h"
#include "ui/widgets/UIBlocks.h"
#include "ui/widgets/UIColorChanger.h"

using namespace Varnok;
using widgetstest::WidgetsTest;

namespace {

class Blocks : public WidgetsTest {};

// Builds the event of a press that began on `o`. The same data is then handed to several controls,
// which is how a control being entered can tell where the press started.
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
  // The listener is attached after activation, so the list holds only what the three
  // SetInteractable calls and the pointer event report. The repeated false is expected twice: a
  // disabled button reports again even though its value did not change.
  button->E_InteractabilityChanged += [&](bool v) { seen.push_back(v); };
  button->SetInteractable(false);
  button->SetInteractable(false);
  button->SetInteractable(true);
  engine::ui::PointerEventData d;
  button->OnPointerEnter(d);  // a transition while interactable: nothing to report
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
}

// A and B share the parent Panel while C sits under OtherPanel, so the parent is the one
// difference between the control that lights and the one that does not.
TEST_F(Blocks, APressDraggedOntoASiblingLightsItButNotOntoAnUnrelatedControl) {
  auto panel = engine::Object::Create("Panel");
  auto other = engine::Object::Create("OtherPanel");
  auto make = [&](const char* name, const std::shared_ptr<engine::Object>& parent) {
    auto o = engine::Object::Create(name, parent);
    o->SetActive(false);
    o->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 1};
    auto events = o->AddComponent<SelectableEvents>();
    auto changer = o->AddComponent<UIColorChanger>();
    // The changer follows its SelectableEvents through this field, so it has to be set before the
    // object is switched on.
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
  // Both controls receive the same event naming A as the pressed object. B turns red as A's
  // sibling; C keeps its white.
  bEvents->OnPointerEnter(press);
  cEvents->OnPointerEnter(press);
  EXPECT_EQ(bImage->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(cImage->color, (engine::Color{1, 1, 1, 1}));
  aEvents->OnPointerUp(press);
  EXPECT_EQ(aImage->color, (engine::Color{1, 1, 1, 1}));
  // The event still names A as the pressed object, so C can light up only because A's release
  // ended the press. A check of the event data alone would leave C white here.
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
  // The button is disabled before the pointer arrives, so the hover and the press both happen
  // while the initial grey must stay.
  button->SetInteractable(false);
  auto d = PressOn(o);
  events->OnPointerEnter(d);
  events->OnPointerDown(d);
  EXPECT_EQ(image->color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));
  // No new pointer event is sent. The element turns green because the hover and press were
  // remembered while the button was disabled, and enabling it shows them at once.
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
  // The three flags combine, so one press has to drive the colour, the sprite and the animator
  // trigger of the same entry.
  t.Transitions = Transitions_Color | Transitions_SpriteSwap | Transitions_Animation;
  t.ColorSwapTime = 0.5f;
  t.ColorTintTime = 0.5f;
  // Sprites and ColorTransitions are indexed by state in the order of the animator names above:
  // normal 0, highlighted 1, pressed 2, selected 3, disabled 4. Only slot 2 is filled, so
  // everything the test sees after the press comes from the pressed state.
  t.Sprites = {"", "", "Icons/pressed", "", ""};
  t.ColorTransitions.resize(5);
  // The first colour is the tint and the second the swapped-in colour: after the press the image's
  // tint is blue and its own colour red. Exchanging them would still compile.
  t.ColorTransitions[2] = {ColorTransitions_Swap | ColorTransitions_Tint, {0, 0, 1, 1}, {1, 0, 0, 1}};
  // The list stores a copy, so `t` must be complete by now; later changes to it would not reach
  // the button.
  button->m_graphics.push_back(t);
  o->SetActive(true);
  auto d = PressOn(o);
  button->OnPointerEnter(d);
  button->OnPointerDown(d);
  // The sprite and the trigger are checked before any frame has run, as they change within the
  // press itself. The Highlighted trigger set by the pointer's entry has to be gone, or the
  // animator would hold two state triggers at once.
  EXPECT_EQ(image->overrideSprite, "Icons/pressed");
  EXPECT_TRUE(animator->IsTriggerSet("Pressed"));
  EXPECT_FALSE(animator->IsTriggerSet("Highlighted"));
  // At 60 frames a second 40 frames are about 0.67 s, past the 0.5 s of both the swap and the
  // tint.
  Step(40);
  EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(image->tint, (engine::Color{0, 0, 1, 1}));
  // A state whose entry has neither flag: back to the base colour and a white tint.
  button->OnPointerUp(d);
  Step(40);
  EXPECT_EQ(image->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(image->tint, (engine::Color{1, 1, 1, 1}));
}

// The button's own transition, by kind: the tint tweens to the state's colour, the sprite
// swap only clears the image's override, the trigger replaces the earlier state triggers.
TEST_F(Blocks, AMultiTransitionButtonsOwnTransitionFollowsItsKind) {
  using Kind = MultiTransitionButton::Transition;
  for (Kind kind : {Kind::ColorTint, Kind::SpriteSwap, Kind::Animation}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto o = Inactive("Own");
    auto image = o->AddComponent<engine::ui::Image>();
    // A left-over override tells clearing from leaving alone: the sprite swap must empty it, while
    // the other two kinds must still show it.
    image->overrideSprite = "Icons/left-over";
    auto animator = o->AddComponent<engine::ui::Animator>();
    animator->AddState("Normal");
    auto button = o->AddComponent<MultiTransitionButton>();
    button->transition = kind;
    button->targetGraphic = image;
    button->animator = animator;
    button->fadeDuration = 0.5f;
    o->SetActive(true);
    auto d = PressOn(o);
    button->OnPointerEnter(d);
    // This trigger is planted from outside between the entry and the press, so the press has to
    // clear the state triggers in general and not just the one the button set last.
    animator->SetTrigger("Disabled");
    button->OnPointerDown(d);
    // Lets the 0.5 s tint finish: 30 frames are needed and 40 are run.
    Step(40);
    switch (kind) {
      case Kind::ColorTint:
        // Index 2 is the pressed state here too, the same order as in the graphics' lists.
        EXPECT_EQ(image->tint, button->colors[2]);
        EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1})) << "the tint leaves the colour alone";
        EXPECT_EQ(image->overrideSprite, "Icons/left-over");
        break;
      case Kind::SpriteSwap:
        EXPECT_EQ(image->overrideSprite, "");
        EXPECT_EQ(image->tint, (engine::Color{1, 1, 1, 1}));
        break;
      default:
        EXPECT_TRUE(animator->IsTriggerSet("Pressed"));
        EXPECT_FALSE(animator->IsTriggerSet("Disabled"));
        EXPECT_FALSE(animator->IsTriggerSet("Highlighted"));
        EXPECT_EQ(image->overrideSprite, "Icons/left-over");
    }
  }
}

// A settings menu stacks its active buttons by priority along its direction; a button
// shown or hidden re-stacks the others at once, and hidden ones keep their place.
TEST_F(Blocks, TheSettingsMenuStacksItsActiveButtonsByPriority) {
  auto menuObject = Inactive("SettingsMenu");
  menuObject->AddComponent<engine::ui::RectTransform>();
  auto menu = menuObject->AddComponent<HUDSettingsMenuController>();
  auto add = [&](const char* name, int priority, bool active) {
    auto o = engine::Object::Create(name, menuObject);
    auto rect = o->AddComponent<engine::ui::RectTransform>();
    // Both anchors at one point give the rect a fixed size: offsets from -20 to 20 make it 40 by
    // 40. The stacking distances below build on that width.
    rect->anchorMin = rect->anchorMax = {1, 0};
    rect->offsetMin = {-20, -20};
    rect->offsetMax = {20, 20};
    o->AddComponent<MultiTransitionButton>()->_priority = priority;
    o->SetActive(active);
    return o;
  };
  // Scene order differs from priority order.
  auto c = add("C", 3, true);
  auto a = add("A", 1, true);
  auto b = add("B", 2, false);
  // B is hidden before the menu first stacks, so its place is noted here to show that stacking
  // skips it without moving it.
  const glm::vec2 bRest = HUDSettingsMenuController::AnchoredPosition(b);
  menuObject->SetActive(true);
  Step();
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(a), glm::vec2(0, 0));
  // The stride is 45, the 40 of a button's width and 5 more. A has the lowest priority number and
  // takes 0; C comes next because the hidden B leaves no gap.
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(c), glm::vec2(-45, 0));
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(b), bRest);

  b->SetActive(true);
  // No Step in between: the menu has to re-stack inside SetActive. B slots in at -45 between
  // priorities 1 and 3, which pushes C to -90.
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(b), glm::vec2(-45, 0));
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(c), glm::vec2(-90, 0));
  a->SetActive(false);
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(b), glm::vec2(0, 0));
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(c), glm::vec2(-45, 0));
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(a), glm::vec2(0, 0)) << "a hidden button keeps its place";
}

TEST_F(Blocks, TheSignInLabelStaysHiddenWhileATourLinkIsSet) {
  bool linkSet = true;
  // The hook is static and holds a reference to a local variable, so it has to be cleared before
  // the test returns.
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
  // Changing the link alone tells the label nothing; setting the user again, even the same one,
  // makes it look at the link anew.
  UserInfo::Set(user);
  EXPECT_TRUE(info->_signInInfoObject->activeSelf());
  EXPECT_EQ(info->_usernameLabel->text, "Ada Lovelace");
  UserInfo::Set(nullptr);
  EXPECT_FALSE(info->_signInInfoObject->activeSelf());
  SignInInfo::IsDeepLinkSet = nullptr;
}

// Beside a text, an element keeps clear of the text as the font draws it: narrow letters
// take less room than wide ones of the same count.
TEST_F(Blocks, AnElementBesideATextKeepsClearOfItsWidthInTheFont) {
  ASSERT_TRUE(engine::ui::Font::Default()) << "no system font";
  // Returns the icon's left edge after it was placed, and hands out the text's width as the font
  // measures it for comparison.
  auto place = [](const std::string& label, float* measured) {
    auto o = engine::Object::Create("Label");
    auto text = o->AddComponent<engine::ui::Text>();
    text->text = label;
    text->fontSize = 28;
    auto util = o->AddComponent<TextUtil>();
    util->text = text;
    auto element = engine::ui::RectTransform::Of(engine::Object::Create("Icon"));
    element->offsetMin = {0, 0};
    element->offsetMax = {10, 10};
    util->SetElementAtRightSide(element, 0, 1);
    *measured = engine::ui::PreferredSize(*text).x;
    return element->offsetMin.x;
  };
  float narrowWidth = 0, wideWidth = 0;
  const float narrow = place("iiiiiiii", &narrowWidth), wide = place("WWWWWWWW", &wideWidth);
  EXPECT_NEAR(narrow, narrowWidth, 0.01f);
  EXPECT_NEAR(wide, wideWidth, 0.01f);
  // Both labels have eight letters, so a width guessed from the letter count would put the two
  // icons at the same place.
  EXPECT_GT(wide, 2 * narrow);
}

TEST_F(Blocks, TheVersionLabelIsTheLetterVAndTheVersion) {
  auto o = Inactive("Version");
  // The text sits on a child and exists before the label component is switched on, since the label
  // writes to a text below its own object.
  engine::Object::Create("Text", o)->AddComponent<engine::ui::Text>();
  o->AddComponent<VersionLabel>();
  o->SetActive(true);
  EXPECT_EQ(o->GetComponentInChildren<engine::ui::Text>()->text, std::string("v") + BuildInfo::Version);
}

}  // namespace
