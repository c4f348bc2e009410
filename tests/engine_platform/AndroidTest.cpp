/*
 * Checks how permission questions, static Java calls and messages sent from another thread take
 * effect as the engine is stepped frame by frame. A component on an "App" object writes each focus
 * change into a vector held by the fixture, so a test can compare the exact focus sequence with
 * the answers received so far. Requests and messages show their effect only in a later Step, which
 * is why the expectations stand between steps.
 */
#include <thread>

#include "PlatformFixture.h"
#include "engine/platform/Messages.h"

using namespace engine;
using namespace engine::android;

namespace {

struct FocusRecorder : Component {
  // Has to point at a vector before the first focus change arrives, so the fixture sets it as soon
  // as the component is added.
  std::vector<bool>* events = nullptr;
  void OnApplicationFocus(bool focused) override { events->push_back(focused); }
};

class AndroidTest : public PlatformTest {
 protected:
  std::vector<bool> focus;
  void SetUp() override {
    PlatformTest::SetUp();
    Object::Create("App")->AddComponent<FocusRecorder>()->events = &focus;
  }
};

TEST_F(AndroidTest, AQuestionTakesTheFocusAndGivesItBackWithTheAnswer) {
  std::vector<std::string> answers;
  PermissionCallbacks callbacks{[&](const std::string& p) { answers.push_back("granted " + p); },
                                [&](const std::string& p) { answers.push_back("denied " + p); }};
  // The first flag is the answer and the second says whether asking takes the focus: {false, true}
  // denies after a focus loss, while {true, false} in the next test grants without one.
  PermissionService::SetAnswer(Permission::Microphone, {false, true});
  Permission::RequestUserPermission(Permission::Microphone, callbacks);
  Permission::RequestUserPermission(Permission::ExternalStorageRead, callbacks);  // default: granted
  Step();
  EXPECT_EQ(focus, (std::vector<bool>{false}));
  EXPECT_TRUE(answers.empty());
  Step();
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
  EXPECT_EQ(answers, (std::vector<std::string>{"denied " + std::string(Permission::Microphone)}));
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::Microphone));
  // Each question takes two frames, one to lose the focus and one to bring it back with the
  // answer, so two questions leave four entries in focus.
  Step(2);  // the second question waits for the first
  EXPECT_EQ(focus, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::ExternalStorageRead));
  EXPECT_EQ(PermissionService::Requests().size(), 2u);
}

TEST_F(AndroidTest, AnAnswerWithoutFocusChangeComesInTheNextFrame) {
  PermissionService::SetAnswer(Permission::ExternalStorageWrite, {true, false});
  bool granted = false;
  Permission::RequestUserPermission(Permission::ExternalStorageWrite, {[&](const std::string&) { granted = true; }, {}});
  Step();
  EXPECT_TRUE(granted);
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::ExternalStorageWrite));
  EXPECT_TRUE(focus.empty());
  EXPECT_FALSE(PermissionService::HasOpenQuestion());
}

TEST_F(AndroidTest, StaticJavaCallsReachRegisteredHandlers) {
  EXPECT_THROW(AndroidJavaClass("com.example.Missing"), JavaException);
  JavaBridge::RegisterStaticMethod("com.example.Echo", "join", [](const std::vector<JavaValue>& args) -> JavaValue {
    // The activity passed first arrives as args[0], so "a" is args[1] and 7 is args[2], which
    // gives "a:7".
    return std::get<std::string>(args[1]) + ":" + std::to_string(std::get<int32_t>(args[2]));
  });
  AndroidJavaClass echo("com.example.Echo");
  auto activity = AndroidJavaClass(kPlayerClass).GetStatic<JavaObject>("currentActivity");
  EXPECT_EQ(activity.className, "android.app.Activity");
  EXPECT_EQ(echo.CallStatic<std::string>("join", activity, "a", 7), "a:7");
  // The handler returns a string, so asking for a bool throws instead of converting.
  EXPECT_THROW(echo.CallStatic<bool>("join", activity, "a", 7), JavaException);
  EXPECT_THROW(echo.CallStatic("nothing"), JavaException);
  JavaBridge::RemoveClass("com.example.Echo");
}

struct Receiver : Component {
  std::vector<std::string> got;
};

TEST_F(AndroidTest, MessagesReachTheNamedObjectOnTheMainThread) {
  auto target = Object::Create("PermissionGranter");
  auto receiver = target->AddComponent<Receiver>();
  // The handler holds a raw pointer and so does not keep the receiver alive; the local shared
  // pointer does that until the test ends.
  RegisterMessageHandler(receiver, "callback", [r = receiver.get()](const std::string& t) { r->got.push_back(t); });
  // Joining at once means the message has been sent before the check for an empty list, which
  // therefore proves that delivery waits for the frame and not for the thread.
  std::thread([] { SendMessage("PermissionGranter", "callback", "true"); }).join();
  SendMessage("Nobody", "callback", "x");
  SendMessage("PermissionGranter", "other", "x");
  EXPECT_TRUE(receiver->got.empty());
  Step();
  EXPECT_EQ(receiver->got, std::vector<std::string>{"true"});
  EXPECT_TRUE(Logged("no active object \"Nobody\""));
  EXPECT_TRUE(Logged("has no receiver for other"));
}

}  // namespace
