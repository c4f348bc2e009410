// The keypad panel: editing the code, what is sent, and the outcomes in the viewer scene.
#include <string>

#include "SyncFixture.h"
#include "magiccodes/MagicCodePanelController.h"
#include "magiccodes/MagicCodeResolver.h"
#include "support/LogCapture.h"

using namespace Varnok;
using tools::portal::PortalServer;

namespace {

// Each test gets a running portal that knows one code, AB12, and a panel wired to a label and a
// spinner. Keys go in through the panel's own handlers; results are read from the label's text and
// colour, the spinner's lock and the portal's request list.
class MagicCodePanel : public SyncTest {
 protected:
  PortalServer portal{SourceTour()};
  std::shared_ptr<MagicCodePanelController> panel;
  void SetUp() override {
    SyncTest::SetUp();
    MagicCodeResolver::Reset();
    portal.SetMagicCode("AB12", "https://tours.example/?galleryId=city-walk");
    ASSERT_TRUE(portal.Start());
    PointGatewayAt(portal.BaseUrl());
    // Both scenes have empty loaders. Scene 1 is made current because the outcome of a resolved
    // code is tested as it happens in the viewer.
    engine::SceneManager::Register(0, "Splash", [] {});
    engine::SceneManager::Register(1, "Viewer", [] {});
    engine::SceneManager::LoadScene(1);
    auto o = engine::Object::Create("MagicCodePanel");
    // The object stays inactive until the label and the spinner are assigned, so the panel does
    // not come to life without them.
    o->SetActive(false);
    panel = o->AddComponent<MagicCodePanelController>();
    panel->CodeText = engine::Object::Create("Code")->AddComponent<engine::ui::Text>();
    auto spinner = engine::Object::Create("Spinner");
    spinner->AddComponent<engine::ui::Image>();
    panel->loadingCircle = spinner->AddComponent<LoadingCircle>();
    o->SetActive(true);
    Step();
  }
  void TearDown() override {
    MagicCodeResolver::Reset();
    SyncTest::TearDown();
  }
  int Requests() {
    int n = 0;
    // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1. Requests for any
    // code are counted, and those for the tour itself are left out.
    for (auto& r : portal.Requests()) n += r.path.rfind("/resolveShareLinkByCode/", 0) == 0;
    return n;
  }
  void Type(const std::string& keys) {
    // Keys arrive one at a time, as from the keypad, so the placeholder is replaced by the first
    // character and the others are appended.
    for (char c : keys) panel->OnAlphanumericKeyDown(std::string(1, c));
  }
  const std::string& Code() { return panel->CodeText->text; }
};

TEST_F(MagicCodePanel, TypingReplacesThePlaceholderAndDeletingTheLastCharacterBringsItBack) {
  EXPECT_EQ(Code(), MagicCodePanelController::PLACEHOLDER_TEXT);
  Type("A");
  EXPECT_EQ(Code(), "A");
  Type("B");
  panel->OnDeleteKeyDown();
  EXPECT_EQ(Code(), "A");
  // The label goes from "A" straight back to the placeholder and its grey, without showing an
  // empty text in between.
  panel->OnDeleteKeyDown();
  EXPECT_EQ(Code(), MagicCodePanelController::PLACEHOLDER_TEXT);
  EXPECT_EQ(panel->CodeText->color, MagicCodePanelController::Grey);
}

// The desktop edition's field: the keys edit it unless it takes typing itself, and deleting
// empties it where the label would show the placeholder. This edition keeps the label even
// with a field present.
TEST_F(MagicCodePanel, TheDesktopFieldTakesTheKeysOnlyWhileItDoesNotTakeTypingItself) {
  auto field = engine::Object::Create("CodeField")->AddComponent<engine::ui::InputField>();
  field->text = "Type a code";
  // The prompt gives way as a whole to the first key; "Q" is not appended to it.
  MagicCodePanelController::InputFieldKeyDown(*field, "Q");
  EXPECT_EQ(field->text, "Q");
  MagicCodePanelController::InputFieldKeyDown(*field, "7");
  EXPECT_EQ(field->text, "Q7");
  MagicCodePanelController::InputFieldDelete(*field);
  EXPECT_EQ(field->text, "Q");
  MagicCodePanelController::InputFieldDelete(*field);
  EXPECT_EQ(field->text, "");
  // While the field is focused, both handlers leave it alone. Otherwise the text would not still
  // be "AB" after a key and a delete.
  field->OnPointerClick();  // focused: typing goes to the field, the keys do nothing
  ASSERT_TRUE(field->isFocused());
  field->TypeText("AB");
  MagicCodePanelController::InputFieldKeyDown(*field, "C");
  MagicCodePanelController::InputFieldDelete(*field);
  EXPECT_EQ(field->text, "AB");
  // Losing the focus keeps the text and hands editing back to the keys, so the next delete
  // shortens "AB" to "A".
  field->DeactivateInputField();
  MagicCodePanelController::InputFieldDelete(*field);
  EXPECT_EQ(field->text, "A");

  panel->InputField = field;
  Type("Z");
  EXPECT_EQ(Code(), "Z") << "the Cardboard edition types into the label";
  EXPECT_EQ(field->text, "A");
}

TEST_F(MagicCodePanel, ThePlaceholderOrAnEmptyCodeTurnsRedWithoutARequest) {
  panel->RunResolution();
  panel->CodeText->text = "";
  panel->RunResolution();
  // A request would reach the portal some time after the call, so frames are run before the count
  // of 0 is trusted.
  Step(30);
  EXPECT_EQ(panel->CodeText->color, MagicCodePanelController::Red);
  EXPECT_EQ(Requests(), 0);
  EXPECT_FALSE(panel->loadingCircle->isRunning());
}

TEST_F(MagicCodePanel, AResolvedCodeInTheViewerOpensItsTourThroughTheContentLoaderAndReleasesTheSpinner) {
  // The capture starts before the code is typed, so the check at the end covers the whole path
  // from the keys to the loaded tour.
  testsupport::LogCapture log;
  Type("AB12");
  panel->RunResolution();
  // The lock is taken within RunResolution itself, before any frame has run. The spinner is thus
  // already held when the second submit comes.
  EXPECT_EQ(panel->loadingCircle->loadingLock(), LoadingCircle::MagicCodeResolution);
  // A second submit while the first resolves sends nothing.
  panel->RunResolution();
  ASSERT_TRUE(StepUntil([&] { return panel->CodeText->color == MagicCodePanelController::Green; }, 600));
  // Two submits and one request: the second was dropped, not queued.
  EXPECT_EQ(Requests(), 1);
  // The synchroniser merges the code's tour.
  ASSERT_TRUE(StepUntil([] {
    const auto& queries = RemoteContentLoaderV2::RefreshQueries;
    // The null test has to come before Id(), and the id is optional, so it is compared with an
    // optional holding "city-walk".
    return queries.size() == 1 && queries[0] && queries[0]->Id() == std::optional<std::string>("city-walk");
  }, 600));
  bool fetched = false;
  // The recorded query proves that the tour was really asked for from the portal, not merely noted
  // in RefreshQueries.
  for (auto& r : portal.Requests()) fetched |= r.path == "/galleries" && r.query.find("galleryId=city-walk") != std::string::npos;
  EXPECT_TRUE(fetched);
  // The lock is compared as a whole with 0, so no other holder may be left either.
  EXPECT_EQ(panel->loadingCircle->loadingLock(), 0u);
  EXPECT_FALSE(log.Contains("AB12"));
}

// The portal has no such code. Failure has to release the spinner just as success does, or it
// would go on turning over a panel that is ready for another try.
TEST_F(MagicCodePanel, AnUnknownCodeTurnsRedAndReleasesTheSpinner) {
  Type("ZZ99");
  panel->RunResolution();
  ASSERT_TRUE(StepUntil([&] { return panel->CodeText->color == MagicCodePanelController::Red; }, 600));
  EXPECT_EQ(panel->loadingCircle->loadingLock(), 0u);
}

#ifndef VIEWER_DEVELOPER_BUILD
// An empty table means that the text has no special handling. The single request shows it went to
// the portal like other codes, and red shows that the portal does not know it.
TEST_F(MagicCodePanel, InAnOrdinaryBuildTheMaintenanceCodesAreOrdinaryCodes) {
  EXPECT_TRUE(MagicCodePanelController::SpecialCodes().empty());
  Type("qzvn482");
  panel->RunResolution();
  ASSERT_TRUE(StepUntil([&] { return panel->CodeText->color == MagicCodePanelController::Red; }, 600));
  EXPECT_EQ(Requests(), 1);
}
#endif

}  // namespace
