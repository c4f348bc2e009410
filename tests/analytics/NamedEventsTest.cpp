// Named events, the frame-rate counter and reports, and the idle watcher, on the stepped
// clock (1/60 s a frame).
#include <cmath>

#include "AnalyticsFixture.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/PerformanceWatchers.h"
#include "engine/Rotation.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Sensors.h"
#include "engine/platform/Android.h"
#include "foundation/android/PlayServicesChecker.h"

using namespace Varnok;
using analyticstest::AnalyticsTest;

namespace {

// Feeds events, frame times and head poses to the analytics code on the stepped clock and reads
// back what each service was sent or what was queued. Named events pass the consent check and then
// reach the platform service and the engine's custom events, each with its own parameter form.
// Performance reports are read from the start-up cache, and the idle watcher is judged by its
// active flag. Much of this state is static, so each test has to leave it reset.
class NamedEventsTest : public AnalyticsTest {
 protected:
  // These statics outlive a test, so they are cleared here before the base fixture takes down the
  // rest.
  void TearDown() override {
    DynamicLinkInvitesController::Initialized = false;
    PlayServicesChecker::Reset();
    engine::platform::PlatformAnalytics::Reset();
    engine::platform::EngineCustomEvents::Reset();
    FpsCounter::Reset();
    FPSAnalyticsReporter::Reset();
    engine::Sensors::Reset();
    AnalyticsTest::TearDown();
  }
  // Must run before the first question about consent, because the answer is read from the file
  // once per run.
  void GrantConsent() { ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1})); }
  // The report test grants no consent, so its records stay in the start-up cache, where they can
  // be read without an upload. The cache holds ten records, enough for the two reports expected.
  static std::vector<std::shared_ptr<const KafkaEvents::KafkaMessageRecordValue>> Reports() {
    std::vector<std::shared_ptr<const KafkaEvents::KafkaMessageRecordValue>> out;
    for (auto& r : KafkaAPI::StartupCache())
      if (r->event_name == "PerformanceReport") out.push_back(r);
    return out;
  }
};

TEST_F(NamedEventsTest, WithoutConsentNeitherServiceHearsAnything) {
  DynamicLinkInvitesController::Initialized = true;
  AnalyticsLogger::LogEvent("AppStart", {{"AppVersion", "1.0"}});
  EXPECT_TRUE(engine::platform::PlatformAnalytics::sent().empty());
  EXPECT_TRUE(engine::platform::EngineCustomEvents::sent().empty());
}

TEST_F(NamedEventsTest, ParametersAreTypedFromTheirTextForThePlatformAndUnchangedForTheEngine) {
  GrantConsent();
  DynamicLinkInvitesController::Initialized = true;
  engine::platform::PlatformAnalytics::SetAnalyticsCollectionEnabled(true);  // the consent's switch
  // Text that reads as a whole number becomes an integer, "2.5" a double, and "p12" stays text.
  // The last value is 2^53 + 1, which a double would round to 9007199254740992.
  AnalyticsLogger::LogEvent("ChangedPano", {{"count", 5}, {"ratio", "2.5"}, {"panoID", "p12"}, {"big", "9007199254740993"}});
  const auto& sent = engine::platform::PlatformAnalytics::sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& p = sent[0].parameters;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(std::get<long long>(p[0].value), 5);
  EXPECT_DOUBLE_EQ(std::get<double>(p[1].value), 2.5);
  EXPECT_EQ(std::get<std::string>(p[2].value), "p12");
  EXPECT_EQ(std::get<long long>(p[3].value), 9007199254740993LL);  // exact, not through a double
  const auto& engineSide = engine::platform::EngineCustomEvents::sent();
  ASSERT_EQ(engineSide.size(), 1u);
  EXPECT_EQ(engineSide[0].parametersJson, R"({"count":5,"ratio":"2.5","panoID":"p12","big":"9007199254740993"})");

  // The platform service also needs its services started and play services: a phone that
  // answers "service missing" (1), or whose check itself fails, sends it nothing.
  using engine::android::JavaBridge;
  using engine::android::kGoogleApiAvailabilityClass;
  auto answer = [](int32_t status) {
    return [status](const std::vector<engine::android::JavaValue>&) -> engine::android::JavaValue { return status; };
  };
  JavaBridge::RegisterStaticMethod(kGoogleApiAvailabilityClass, "isGooglePlayServicesAvailable", answer(1));
  // The checker remembers its first answer, so each newly registered status needs a Reset before
  // it is seen.
  PlayServicesChecker::Reset();
  AnalyticsLogger::LogEvent("UserLogin");
  EXPECT_EQ(engine::platform::PlatformAnalytics::sent().size(), 1u);
  EXPECT_EQ(engine::platform::EngineCustomEvents::sent().back().name, "UserLogin");
  // An event without parameters carries an empty string here, not "{}".
  EXPECT_EQ(engine::platform::EngineCustomEvents::sent().back().parametersJson, "");
  JavaBridge::RegisterStaticMethod(kGoogleApiAvailabilityClass, "isGooglePlayServicesAvailable", answer(0));
  EXPECT_FALSE(PlayServicesChecker::ArePlayServicesAvailable());  // answered once per run
  PlayServicesChecker::Reset();
  EXPECT_TRUE(PlayServicesChecker::ArePlayServicesAvailable());
  JavaBridge::RegisterStaticMethod(kGoogleApiAvailabilityClass, "isGooglePlayServicesAvailable",
                                   [](const std::vector<engine::android::JavaValue>&) -> engine::android::JavaValue {
                                     throw engine::android::JavaException("java.lang.SecurityException");
                                   });
  PlayServicesChecker::Reset();
  EXPECT_FALSE(PlayServicesChecker::ArePlayServicesAvailable());
  // Leaves the bridge answering "available", as this fixture's TearDown resets the checker but not
  // the registered method.
  JavaBridge::RegisterStaticMethod(kGoogleApiAvailabilityClass, "isGooglePlayServicesAvailable", answer(0));
  PlayServicesChecker::Reset();
}

TEST_F(NamedEventsTest, FrameRatesFollowASteadySixtyFramesASecond) {
  auto counter = FpsCounter::Instance();
  EXPECT_EQ(FpsCounter::Fps(), 0.0f);
  // 29 frames last about 0.48 s and 32 about 0.53 s, so the first window closes between these two
  // checks.
  Step(29);
  EXPECT_EQ(FpsCounter::Fps(), 0.0f);  // the first window has not closed
  Step(3);
  EXPECT_NEAR(FpsCounter::Fps(), 60.0f, 0.5f);
  EXPECT_NEAR(FpsCounter::FpsMax(), 60.0f, 0.5f);
  // A slow stretch lowers the short window at once and the rolling one slowly.
  for (int i = 0; i < 40; ++i) counter->CountFrame(1.0f / 20);
  EXPECT_NEAR(FpsCounter::Fps(), 20.0f, 0.5f);
  EXPECT_NEAR(FpsCounter::FpsMax(), 60.0f, 0.5f);
  // 32 frames at 1/60 s and 40 at 1/20 s make 72 frames in about 2.53 s, roughly 28.4 a second.
  EXPECT_NEAR(FpsCounter::FpsAverage(), 72 / (32 / 60.0f + 2), 0.5f);
  // Twelve more seconds push the slow stretch out of the rolling window. An average over the whole
  // run would be 792 frames in 14.53 s, about 54.5, and would miss the tolerance.
  Step(60 * 12);
  EXPECT_NEAR(FpsCounter::FpsAverage(), 60.0f, 0.5f);
}

TEST_F(NamedEventsTest, ReportsStartAfterTheirDelayThenComeEverySixtySeconds) {
  FPSAnalyticsReporter::Instance()->StartReporting(10);
  StepSeconds(9.9);
  EXPECT_TRUE(Reports().empty());
  StepSeconds(0.2);
  ASSERT_EQ(Reports().size(), 1u);
  // The counter was made by the report itself: no frame seen yet, so every rate reads 0.
  EXPECT_EQ(Reports()[0]->fps_count->value, 0.0f);
  EXPECT_EQ(Reports()[0]->fps_max->value, 0.0f);
  EXPECT_EQ(Reports()[0]->fps_avg->value, 0.0f);
  StepSeconds(59.8);
  EXPECT_EQ(Reports().size(), 1u);
  // The clock goes from 69.9 s to 70.2 s, past the second report due at 10 + 60 s.
  StepSeconds(0.3);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_NEAR(Reports()[1]->fps_count->value, 60.0f, 0.5f);
  FPSAnalyticsReporter::Instance()->StopReporting();
  // Runs past 130 s, when a third report would have been due.
  StepSeconds(61);
  EXPECT_EQ(Reports().size(), 2u);
}

class IdleTest : public NamedEventsTest {
 protected:
  void Head(float pitch, float yaw) { engine::Sensors::SetAttitude(engine::Euler(pitch, yaw, 0)); }
};

TEST_F(IdleTest, AStillHeadsetTurnsIdleAfterFiveSecondsAndRecordsSayIdle) {
  // The pose is set before the watcher exists, so its first reading is not taken as a movement.
  Head(10, 20);
  HeadsetIdleStateWatcher::Instance();
  Step(2);
  StepSeconds(4.5);
  EXPECT_TRUE(HeadsetIdleStateWatcher::IsHeadsetActive);
  StepSeconds(1);
  EXPECT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  KafkaEvents::AppStart record;
  EXPECT_EQ(DumpCompact(record.ToJson()).find(R"("during_idle_state":{"boolean":true})") != std::string::npos, true);
  // One frame of movement above the wake threshold wakes it once the debounce has passed.
  Head(10.5f, 20);
  Step(2);
  EXPECT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  StepSeconds(1);
  EXPECT_TRUE(HeadsetIdleStateWatcher::IsHeadsetActive);
}

TEST_F(IdleTest, CrossingTheYawOrPitchSeamIsASmallMoveNotAJump) {
  Head(0, 359.95f);
  HeadsetIdleStateWatcher::Instance();
  Step(2);
  // One second longer than the still stretch in the test before, so the debounce is over. Staying
  // idle below is then due to the small moves, and the real turn can wake it within two frames.
  StepSeconds(6.5);
  ASSERT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  // 359.95 -> 0.05 degrees of yaw: 0.1 the short way, below the wake threshold.
  Head(0, 0.05f);
  Step(2);
  EXPECT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  // Plain subtraction across the seam would give 359.9 degrees here instead of 0.1.
  EXPECT_LT(HeadsetIdleStateWatcher::Instance()->gyroMaxDeltaMagnitude(), 1.0f);
  // Pitch across its seam, 0.1 each way: still small.
  Head(-0.05f, 0.05f);
  Step();
  Head(0.05f, 0.05f);
  Step();
  EXPECT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  // A real turn wakes it.
  Head(0.05f, 2.0f);
  Step(2);
  EXPECT_TRUE(HeadsetIdleStateWatcher::IsHeadsetActive);
}

TEST_F(IdleTest, AYawJumpOfFortyTwoDegreesIsSkipped) {
  Head(0, 0);
  HeadsetIdleStateWatcher::Instance();
  Step(2);
  // The debounce has passed here as well, so it cannot be what keeps the watcher idle after the
  // jump.
  StepSeconds(6.5);
  ASSERT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
  Head(0, 90);  // a recentre
  Step();
  // Two still frames follow the jump. A turn of 1.95 degrees wakes the watcher in that time, but
  // 90 degrees in one frame is left out as too large for a head movement.
  Step(2);
  EXPECT_FALSE(HeadsetIdleStateWatcher::IsHeadsetActive);
}

}  // namespace
