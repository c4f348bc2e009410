#pragma once
// Measuring components behind the analytics records.
// FpsCounter: frames per second over a short window (refreshTime; the frame that closes a
// window is not counted in the next) and over a rolling window of about 10 s; 0 until the
// first window closes. FPSAnalyticsReporter: a "PerformanceReport" record every
// _reportInterval seconds of game time after a start delay; each StartReporting call
// starts one more reporting routine. StopwatchManager: named stopwatches, the app's and the
// scene's running time. AnalyticsWatcher: a raycaster on exactly while an object is
// active. Main thread only.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "foundation/singletons/SingletonBasis.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"

namespace Varnok {

class FpsCounter : public MonoSingleton<FpsCounter> {
 public:
  float refreshTime = 0.5f;

  static float Fps() { return Instance()->lastFramerate; }
  static float FpsMax() { return Instance()->fpsMax; }
  static float FpsAverage() { return Instance()->lastAverageFramerate; }
  static void Reset() { _instance.reset(); }

  // One frame of `deltaTime` seconds (Update passes the engine's).
  void CountFrame(float deltaTime);
  void Update() override;

 protected:
  void InitializeInstance() override;

 private:
  int frameCounter = 0;
  float timeCounter = 0;
  float lastFramerate = 0;
  float fpsMax = 0;
  std::deque<float> averageDeltas;
  int averageFrameCounter = 0;
  float averageTimeCounter = 0;
  float lastAverageFramerate = 0;
};

class FPSAnalyticsReporter : public MonoSingleton<FPSAnalyticsReporter> {
 public:
  float _reportInterval = 60;

  void StartReporting(float startDelay);
  void StopReporting();
  static void Reset() { _instance.reset(); }

 private:
  static engine::Routine Report(std::weak_ptr<FPSAnalyticsReporter> self, float startDelay);
};

class Stopwatch {
 public:
  void Start();
  void Stop();
  void Restart();
  void Reset();
  bool IsRunning() const { return running_; }
  long long ElapsedMilliseconds() const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration elapsed_{};
  Clock::time_point started_{};
  bool running_ = false;
};

class StopwatchManager : public PermanentMonoSingleton<StopwatchManager> {
 public:
  static float Time();
  static float TimeSinceLevelLoad();
  // The named stopwatch; an unknown name gets a new stopped one.
  Stopwatch& operator[](const std::string& name) { return stopwatches[name]; }
  static void Reset() { _instance.reset(); }
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  std::map<std::string, Stopwatch> stopwatches;
  Stopwatch mainStopwatch, levelStopwatch;
  engine::CallbackKey sceneLoadedKey_;
  bool subscribed_ = false;
};

class AnalyticsWatcher : public engine::Component {
 public:
  std::shared_ptr<engine::Object> AnalyticsCollider;
  std::shared_ptr<PointerGraphicRaycaster> Raycaster;
  void Update() override;
};

}  // namespace Varnok
