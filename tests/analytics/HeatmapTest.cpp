// Gaze samples of a scripted look-around, matched to boxes and uploaded to the proxy
// stand-in's "heatpoints" topic, checked there against the heatmap schema.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <glm/gtc/quaternion.hpp>

#include "AnalyticsFixture.h"
#include "analytics/Heatmaps/Heatmap.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"

namespace analyticstest {
namespace {

using namespace Varnok;

class HeatmapTest : public AnalyticsTest {
 protected:
  void TearDown() override {
    KafkaHeatmapAPI::Reset();
    HeatmapRecorder::Reset();
    AnalyticsTest::TearDown();
  }
};

BoundingBox Box(const std::string& label, float lonMin, float lonMax, float latMin, float latMax) {
  BoundingBox b;
  b.Label = label;
  b.LonMin = lonMin;
  b.LonMax = lonMax;
  b.LatMin = latMin;
  b.LatMax = latMax;
  return b;
}

TEST_F(HeatmapTest, BoxesMatchInclusivelyAndAcrossTheSeam) {
  struct Case {
    BoundingBox box;
    float lon, lat;
    bool inside;
  };
  const std::vector<Case> cases{
      {Box("a", -10, 10, -5, 5), 10, 0, true},     // on the edge
      {Box("a", -10, 10, -5, 5), 10.01f, 0, false},
      {Box("a", -10, 10, -5, 5), 0, -5, true},
      {Box("seam", 170, -170, -5, 5), 175, 0, true},
      {Box("seam", 170, -170, -5, 5), -175, 0, true},
      {Box("seam", 170, -170, -5, 5), 0, 0, false},
      {Box("seam", 170, -170, -5, 5), 175, 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.Label << " " << c.lon << "," << c.lat);
    EXPECT_EQ(Heatmap::Contains(c.box, c.lon, c.lat), c.inside);
  }
}

TEST_F(HeatmapTest, ALookAroundIsSampledFiveTimesASecondAndAcceptedByTheProxy) {
  engine::Object::Create("KafkaHeatmapAPI")->AddComponent<KafkaHeatmapAPI>();
  HeatmapPano pano;
  pano.Id = "pano-1";
  pano.ParentId = "gallery-1";
  pano.OwnerPublicId = "owner-1";
  pano.BoundingBoxes = std::vector<BoundingBox>{Box("front", -20, 20, -30, 30), Box("wide", -90, 90, -30, 30)};
  // Before consent nothing is kept.
  KafkaHeatmapAPI::LogEvent(std::make_shared<KafkaEvents::KafkaHeatmapRecordValue>(0, 0, "s", "p", "g", ""));
  EXPECT_EQ(KafkaHeatmapAPI::CurrentMessageCount(), 0u);
  AnalyticsConsentController::E_OnConsentResolvedOneShot(true);
  ASSERT_TRUE(KafkaHeatmapAPI::IsEnabled());

  auto eye = engine::Object::Create("CenterEye");
  auto recorder = HeatmapRecorder::Instance();
  recorder->centerEye = eye;
  HeatmapRecorder::StartRecording(pano, "");  // ignored
  EXPECT_FALSE(HeatmapRecorder::IsRecording);
  HeatmapRecorder::StartRecording(pano, "session-1");
  HeatmapRecorder::StartRecording(pano, "session-1");  // restarted: still one sampler
  // Turn right at 30 degrees a second for two seconds: samples at 0, 6, 12 ... 54 degrees.
  for (int frame = 0; frame < 120; ++frame) {
    eye->localRotation = glm::angleAxis(glm::radians(frame * 0.5f), glm::vec3(0, 1, 0));
    Step();
  }
  HeatmapRecorder::StopRecordingAndSave();
  // Samples every 0.2 s, all in "wide"; those up to 20 degrees also in "front".
  // The upload is real HTTP: give the proxy real time between frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (proxy.Accepted("heatpoints").size() < 14 && std::chrono::steady_clock::now() < deadline) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(proxy.Accepted("heatpoints").size(), 14u);
  StepSeconds(1);
  auto accepted = proxy.Accepted("heatpoints");
  int front = 0, wide = 0, plain = 0;
  for (auto& r : accepted) {
    EXPECT_EQ(r.value["heatmap_id"], "session-1");
    EXPECT_EQ(r.value["pano_id"], "pano-1");
    EXPECT_EQ(r.value["gallery_id"], "gallery-1");
    const auto& label = r.value["bb_label"];
    if (label.is_null())
      ++plain;
    else if (label["string"] == "front")
      ++front;
    else
      ++wide;
  }
  // The restart took one more sample at once: 0, 0, 6, 12, 18 are in "front".
  EXPECT_EQ(front, 5);
  EXPECT_EQ(plain, 0);
  EXPECT_GE(wide, 10);
  EXPECT_LE(wide, 11);
  EXPECT_EQ(accepted.size(), static_cast<size_t>(front + wide + plain));
  EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace
}  // namespace analyticstest
