/*
 * Runs the login windows without a scene: each test builds the objects it needs, connects labels
 * and buttons by hand and then calls the dialogs or raises the pairing events itself. Text reaches
 * the user on two paths, from PairDeviceController's events through LogInController, and from the
 * static ShowError through the error canvas. Both end in a LoginFailedDialog, whose title tells
 * them apart. Events and the current canvas are shared state, so the engine and the accounts are
 * reset around each test.
 */
#include <gtest/gtest.h>

#include "accounts/AccountsState.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginScreen/LogInController.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "engine/ui/Canvas.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"

using namespace Varnok;

namespace {

// Reset before as well as after, so that objects and subscribers left by another test cannot
// answer the events raised here.
class LoginDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    ResetAccountsState();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    ResetAccountsState();
  }
  // A component needs an object to live on, so each helper makes one and returns the component.
  static std::shared_ptr<engine::ui::Button> Button(const char* name) {
    return engine::Object::Create(name)->AddComponent<engine::ui::Button>();
  }
  static std::shared_ptr<engine::ui::Text> Text(const char* name) {
    return engine::Object::Create(name)->AddComponent<engine::ui::Text>();
  }
};

// Show connects the cancel button. If the second Show added a second handler, the one click below
// would count 2 cancels, so showing again must replace the connection and just change the code.
TEST_F(LoginDialogs, ACodeDialogShownTwiceCancelsOncePerClick) {
  auto dialog = engine::Object::Create("CodeDialog")->AddComponent<DisplayCodeDialog>();
  dialog->codeLabel = Text("Code");
  dialog->cancelButton = Button("Cancel");
  int cancelled = 0;
  dialog->E_OnCancel += [&] { ++cancelled; };
  dialog->Show("123 456");
  dialog->Show("654 321");
  EXPECT_EQ(dialog->codeLabel->text, "654 321");
  EXPECT_TRUE(engine::ui::ExecuteClick(dialog->cancelButton->gameObject()));
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(dialog->IsOpened());
}

TEST_F(LoginDialogs, FailureTitlesNamePairingOrTheRequest) {
  auto dialog = engine::Object::Create("Failed")->AddComponent<LoginFailedDialog>();
  dialog->titleText = Text("Title");
  dialog->messageText = Text("Message");
  dialog->continueButton = Button("Continue");
  // The flag chooses the title: true gives "Pairing failed", while the canvas further down leads
  // to "Request failed".
  dialog->Show("Failed to pair device", true);
  EXPECT_EQ(dialog->titleText->text, "Pairing failed");
  EXPECT_EQ(dialog->messageText->text, "Failed to pair device");
  engine::ui::ExecuteClick(dialog->continueButton->gameObject());
  EXPECT_FALSE(dialog->IsOpened());

  // The shared error canvas: nothing without one, "Request failed" with one.
  ErrorCanvasController::ShowError("Tour not found");
  // The old message is still there, since ShowError had no canvas to pass the text to and returned
  // without effect.
  EXPECT_EQ(dialog->messageText->text, "Failed to pair device");
  // Creating the component is enough for the static ShowError to find it. The dialog must be
  // assigned before the call.
  auto canvas = engine::Object::Create("ErrorCanvas")->AddComponent<ErrorCanvasController>();
  canvas->LoginFailedDialog = dialog;
  ErrorCanvasController::ShowError("Tour not found");
  EXPECT_EQ(dialog->titleText->text, "Request failed");
  EXPECT_EQ(dialog->messageText->text, "Tour not found");
  EXPECT_TRUE(dialog->IsOpened());
}

TEST_F(LoginDialogs, TheErrorCanvasStandsAheadOfTheHeadOnTheHorizontalPlane) {
  auto head = engine::Object::Create("Head");
  head->SetPosition({0, 1.5f, 0});
  head->SetRotation(glm::angleAxis(glm::radians(-40.0f), glm::vec3(1, 0, 0)));  // looking up
  auto canvas = engine::Object::Create("ErrorCanvas")->AddComponent<ErrorCanvasController>();
  canvas->headTransform = head;
  canvas->UpdatePosition();
  const glm::vec3 at = canvas->gameObject()->position();
  EXPECT_NEAR(at.y, 1.5f, 1e-4f);
  EXPECT_NEAR(at.z, 1.4f, 1e-4f);
  // A given direction replaces the head's own, and its first component is the world's x, so the
  // 1.4 now lies along x.
  canvas->UpdatePosition(glm::vec2(1, 0));
  EXPECT_NEAR(canvas->gameObject()->position().x, 1.4f, 1e-4f);
}

TEST_F(LoginDialogs, TheExpiredDialogHidesBeforeItReportsTheConfirmation) {
  auto dialog = engine::Object::Create("Expired")->AddComponent<LoginExpiredDialog>();
  // Starts as true, so the test fails both when the dialog is still active in the callback and
  // when the callback does not run.
  bool activeWhenConfirmed = true;
  dialog->Confirmed += [&] { activeWhenConfirmed = dialog->gameObject()->activeSelf(); };
  // Hidden first to show that Show brings the dialog back from that state.
  dialog->Hide();
  dialog->Show();
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  dialog->OnConfirmed();
  EXPECT_FALSE(activeWhenConfirmed);
}

// Covers the controller's link between the pairing events and the windows, and the lock it puts on
// the login window while a failure is shown.
TEST_F(LoginDialogs, TheLoginControllerShowsTheCodeAndAFreshPairingFailureInItsWindows) {
  auto login = engine::Object::Create("LoginDialog");
  auto group = login->AddComponent<engine::ui::CanvasGroup>();
  auto controller = login->AddComponent<LogInController>();
  controller->window = login->AddComponent<AnimatedWindow>();
  controller->codeDialog = engine::Object::Create("CodeDialog")->AddComponent<DisplayCodeDialog>();
  controller->codeDialog->codeLabel = Text("Code");
  controller->failedDialog = engine::Object::Create("Failed")->AddComponent<LoginFailedDialog>();
  controller->failedDialog->titleText = Text("Title");
  controller->failedDialog->messageText = Text("Message");
  // Comes after the fields are filled, and connects the dialogs and the pairing events. Without it
  // the event below would reach no window.
  controller->Wire();
  PairDeviceController::E_PairingCodeReceived("K7Q2");
  EXPECT_EQ(controller->codeDialog->codeLabel->text, "K7Q2");
  EXPECT_TRUE(controller->codeDialog->IsOpened());

  // A renewal runs without the user asking for it, so its failure is noted in
  // WasSessionRenewHandled and opens no dialog. The flag decides this, as the next failure has the
  // same code and text.
  LogInData renewal(1, 500, "Failed to pair device", "", "", "");
  renewal.IsSessionRenew = true;
  PairDeviceController::E_OnLoginFailed(renewal);  // a renewal shows nothing
  EXPECT_FALSE(controller->failedDialog->IsOpened());
  EXPECT_TRUE(LogInController::WasSessionRenewHandled);

  PairDeviceController::E_OnLoginFailed(LogInData(1, 500, "Failed to pair device", "", "", ""));
  EXPECT_EQ(controller->failedDialog->titleText->text, "Pairing failed");
  EXPECT_EQ(controller->failedDialog->messageText->text, "Failed to pair device");
  // The login window behind the failure dialog takes no input until the dialog is closed, so its
  // buttons cannot be pressed meanwhile.
  EXPECT_FALSE(group->interactable);
  // No continue button was connected in this test, so the dialog is closed directly. That must
  // give the window its input back.
  controller->failedDialog->Close();
  EXPECT_TRUE(group->interactable);
}

}  // namespace
