/*
 * Runs the permission checker, the cardboard splash strategy and the plug-in requester against a
 * scripted PermissionService. A test first sets the grants or answers the service will give, then
 * starts a request and steps frames until it ends, and last compares the flags and the names the
 * service was asked for. The service is reached through static calls, so its answers and its
 * request list are shared by everything that asks within a test.
 */
#include "StartupFixture.h"
#include "foundation/android/PermissionRequester.h"
#include "engine/platform/Messages.h"
#include "foundation/startup/PermissionChecker.h"
#include "startup/SplashScreenFlow.h"

using namespace Varnok;
using engine::android::Permission;
using engine::android::PermissionService;

namespace {

constexpr const char* kMic = "android.permission.RECORD_AUDIO";

class PermissionTest : public StartupTest {
 protected:
  std::shared_ptr<PermissionChecker> checker;
  void SetUp() override {
    StartupTest::SetUp();
    checker = engine::Object::Create("Checker")->AddComponent<PermissionChecker>();
  }
  // Runs one request; the number of frames it took, or -1 when it did not end in 10.
  int Ask(const std::string& permission) {
    bool ended = false;
    // The lambda captures nothing: its parameters live in the coroutine frame, while captures
    // would die with the temporary closure at the end of this statement.
    checker->StartCoroutine([](std::shared_ptr<PermissionChecker> c, std::string p, bool& ended) -> engine::Routine {
      co_await c->StartPermissionRequest(p);
      ended = true;
    }(checker, permission, ended));
    // The check comes before the step, so 0 means the request ended inside StartCoroutine and 2
    // means it needed two steps.
    for (int frames = 0; frames <= 10; ++frames) {
      if (ended) return frames;
      Step();
    }
    return -1;
  }
};

TEST_F(PermissionTest, EveryKindOfAnswerEndsTheRequestWithIt) {
  struct Case {
    const char* name;
    bool grant, focusChange;
    int frames;
  };
  // An answer that comes with a focus change takes one frame more than one without, whether it
  // grants or denies.
  for (const Case& c : {Case{"granted after focus", true, true, 2}, Case{"denied after focus", false, true, 2},
                        Case{"granted without focus", true, false, 1},
                        Case{"denied without focus", false, false, 1}}) {
    PermissionService::Reset();
    // Starts at the opposite of the expected answer, so the check below passes only if the request
    // wrote the flag.
    checker->PermissionAllowed = !c.grant;
    PermissionService::SetAnswer(kMic, {c.grant, c.focusChange});
    EXPECT_EQ(Ask(kMic), c.frames) << c.name;
    EXPECT_EQ(checker->PermissionAllowed, c.grant) << c.name;
    EXPECT_TRUE(checker->CurrentlyAskedPermission.empty()) << c.name;
    EXPECT_EQ(PermissionService::Requests().size(), 1u) << c.name;
  }
}

TEST_F(PermissionTest, AGrantedPermissionIsNotAskedAndEndsAfterOneFrame) {
  PermissionService::SetGranted(kMic, true);
  EXPECT_EQ(Ask(kMic), 1);
  EXPECT_TRUE(checker->PermissionAllowed);
  EXPECT_TRUE(PermissionService::Requests().empty());
  // The request above left true, so false here would show an empty name that wrongly counts as
  // granted.
  checker->PermissionAllowed = false;
  EXPECT_EQ(Ask(""), 0);  // an empty name ends at once, leaving the answer
  EXPECT_FALSE(checker->PermissionAllowed);
}

TEST_F(PermissionTest, AFocusGainWithoutAQuestionChangesNothing) {
  // The microphone is not granted, so a focus gain that read the permission again would turn this
  // to false.
  checker->PermissionAllowed = true;
  engine::Application::SendFocus(false);
  engine::Application::SendFocus(true);
  EXPECT_TRUE(checker->PermissionAllowed);
  EXPECT_FALSE(checker->refocused);
  checker->FinishedPermissionGranting();
  EXPECT_FALSE(checker->enabled());
}

TEST_F(PermissionTest, TheCardboardStrategyAsksItsListInOrderAndRecordsDenials) {
  // Every name is denied, but the second one without a focus change, so one run passes through
  // both ways of ending a question.
  PermissionService::SetDefaultAnswer({false, true});
  PermissionService::SetAnswer("android.permission.WRITE_EXTERNAL_STORAGE", {false, false});
  SplashScreenFlow_CBD_Android flow;
  bool ended = false;
  checker->StartCoroutine([](SplashScreenFlow_CBD_Android& f, bool& ended) -> engine::Routine {
    co_await f.CheckPermissions();
    ended = true;
  }(flow, ended));
  ASSERT_TRUE(StepUntil([&] { return ended; }, 20));
  EXPECT_EQ(PermissionService::Requests(),
            (std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE",
                                      "android.permission.WRITE_EXTERNAL_STORAGE", kMic}));
  EXPECT_EQ(flow.whichAsked, 3);
  for (auto& r : flow._permissions) {
    EXPECT_TRUE(r.WasAsked) << r.Permission;
    EXPECT_FALSE(r.State) << r.Permission;
  }
  // The flow was never handed this checker, yet ends with it disabled.
  EXPECT_FALSE(checker->enabled());
}

TEST_F(PermissionTest, ThePlugInRouteReportsDeniedNames) {
  auto requester = engine::Object::Create("Requester")->AddComponent<PermissionRequester>();
  // The component renames its object, and that name is the address SendMessage uses below.
  EXPECT_EQ(requester->gameObject()->name(), "PermissionGranter");
  std::vector<std::vector<std::string>> answers;
  auto record = [&](const std::vector<std::string>& denied) { answers.push_back(denied); };

  PermissionService::SetAnswer(kMic, {false, true});
  PermissionService::SetAnswer("android.permission.CAMERA", {false, false});
  requester->RequestPermissions({"android.permission.READ_EXTERNAL_STORAGE", kMic, "android.permission.CAMERA"},
                                record);
  ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }, 20));
  // The storage permission has no scripted answer and is missing here, so only the two denials are
  // reported, in the order asked.
  EXPECT_EQ(answers[0], (std::vector<std::string>{kMic, "android.permission.CAMERA"}));

  // The Java side's answers as they arrive.
  requester->RequestPermissions({}, record);
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }, 5));
  EXPECT_TRUE(answers[1].empty());
  for (auto& [message, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"TRUE", {}}, {"False|a|b", {"a", "b"}}, {"maybe|a", {"Exception"}}, {"", {"Exception"}}}) {
    // The part before the first bar is the verdict, in any of the cases tried, and the rest are
    // denied names: "False|a|b" gives a and b. An unknown verdict or an empty message gives the
    // single entry "Exception".
    engine::SendMessage("PermissionGranter", "permissionRequestCallbackInternal", message);
    Step();
    EXPECT_EQ(answers.back(), expected) << message;
  }
}

}  // namespace
