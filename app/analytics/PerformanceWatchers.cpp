/*
 * Measures frame rates and running times. FpsCounter turns frame deltas into a windowed rate, its
 * maximum and a rolling average, which the reporter's coroutine reads through static getters and
 * logs as records. StopwatchManager restarts its level stopwatch on each scene load, while the
 * main one runs on.
 */
#include "analytics/PerformanceWatchers.h"

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Engine.h"
#include "engine/Wait.h"

namespace Varnok {

void FpsCounter::InitializeInstance() {
  // With 0 no frame would ever be counted in CountFrame and the rate would stay 0.
  if (refreshTime == 0) refreshTime = 1;
}

void FpsCounter::Update() { CountFrame(engine::Time::deltaTime()); }

void FpsCounter::CountFrame(float dt) {
  averageDeltas.push_back(dt);
  averageTimeCounter += dt;
  if (averageTimeCounter < 10.0f) {
    ++averageFrameCounter;
  } else {
    // One delta came in and the oldest goes out, so averageFrameCounter stays equal to the deque's
    // size.
    averageTimeCounter -= averageDeltas.front();
    averageDeltas.pop_front();
  }
  if (averageTimeCounter > 0) lastAverageFramerate = static_cast<float>(averageFrameCounter) / averageTimeCounter;

  if (timeCounter < refreshTime) {
    timeCounter += dt;
    ++frameCounter;
  } else {
    // With refreshTime 0.5 and frames of 0.125 s, four are counted and the fifth closes the
    // window: 4 / 0.5 = 8.
    lastFramerate = timeCounter > 0 ? static_cast<float>(frameCounter) / timeCounter : 0;
    if (lastFramerate > fpsMax) fpsMax = lastFramerate;
    frameCounter = 0;
    timeCounter = 0;
  }
}

void FPSAnalyticsReporter::StartReporting(float startDelay) {
  StartCoroutine(Report(std::static_pointer_cast<FPSAnalyticsReporter>(shared_from_this()), startDelay));
}

void FPSAnalyticsReporter::StopReporting() { StopAllCoroutines(); }

engine::Routine FPSAnalyticsReporter::Report(std::weak_ptr<FPSAnalyticsReporter> self, float startDelay) {
  co_await engine::WaitSeconds{startDelay};
  for (;;) {
    auto me = self.lock();
    if (!engine::IsAlive(me)) co_return;
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::PerformanceReport>(FpsCounter::Fps(), FpsCounter::FpsMax(),
                                                                        FpsCounter::FpsAverage(), std::nullopt));
    const float interval = me->_reportInterval;
    // The strong reference is dropped before the wait, so a suspended routine doesn't keep the
    // reporter alive; the interval was copied out for that reason.
    me.reset();
    co_await engine::WaitSeconds{interval};
  }
}

void Stopwatch::Start() {
  // A second Start keeps the running leg's start time; Restart gets past this because Reset clears
  // running_ first.
  if (running_) return;
  running_ = true;
  started_ = Clock::now();
}
void Stopwatch::Stop() {
  if (!running_) return;
  elapsed_ += Clock::now() - started_;
  running_ = false;
}
void Stopwatch::Reset() {
  running_ = false;
  elapsed_ = {};
}
void Stopwatch::Restart() {
  Reset();
  Start();
}
long long Stopwatch::ElapsedMilliseconds() const {
  // A running stopwatch adds its unfinished leg without storing it, so reading changes nothing.
  auto total = elapsed_ + (running_ ? Clock::now() - started_ : Clock::duration{});
  return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
}

void StopwatchManager::InitializeInstance() {
  std::weak_ptr<StopwatchManager> self = std::static_pointer_cast<StopwatchManager>(shared_from_this());
  sceneLoadedKey_ = engine::SceneManager::sceneLoaded.Add([self](int) {
    if (auto s = self.lock(); engine::IsAlive(s)) s->levelStopwatch.Restart();
  });
  subscribed_ = true;
  mainStopwatch.Start();
  levelStopwatch.Restart();
}

void StopwatchManager::OnDestroy() {
  // Without a subscription sceneLoadedKey_ was never assigned by Add.
  if (subscribed_) engine::SceneManager::sceneLoaded.Remove(sceneLoadedKey_);
}

float StopwatchManager::Time() { return static_cast<float>(Instance()->mainStopwatch.ElapsedMilliseconds()) / 1000.0f; }
float StopwatchManager::TimeSinceLevelLoad() {
  return static_cast<float>(Instance()->levelStopwatch.ElapsedMilliseconds()) / 1000.0f;
}

void AnalyticsWatcher::Update() {
  if (!Raycaster) return;
  // A missing collider counts as inactive and turns the raycaster off.
  const bool on = AnalyticsCollider && AnalyticsCollider->activeInHierarchy();
  if (Raycaster->enabled() != on) Raycaster->SetEnabled(on);
}

}  // namespace Varnok
