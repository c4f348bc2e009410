// The avatar pointer and its drawings on the stepped clock (1/60 s a frame), on a room
// client that is not connected: what the pointer writes lands in the client's local player.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "Networking/Avatars/AvatarDrawer.h"
#include "Networking/Avatars/AvatarPointer.h"
#include "Networking/Avatars/AvatarsPositioning.h"
#include "Networking/Avatars/MockedAvatar.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Rotation.h"
#include "engine/render/LineRenderer.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/InputManagement/HandInputSelector.h"

using namespace Networking;
using Keys = SessionControllerBase_Oculus;
using Varnok::InputManagement::HandInputSelector;

namespace {

// The engine, the pointer's statics, the hand selector and the settings outlive a test, so they
// are reset on both sides of it; otherwise a changed hand or smoothing would leak into the next
// test.
class AvatarPointerTest : public ::testing::Test {
 protected:
  // Pointers are given its address. TearDown resets the engine, and with it the scene's objects,
  // before this member is destroyed.
  engine::rooms::RoomClient client;

  void SetUp() override {
    engine::Engine::Get().Reset();
    // With the manual clock, time passes only through Step, so 60 frames are exactly one second
    // however slow the machine is.
    engine::Engine::Get().UseManualClock(true);
    AvatarPointer::Reset();
    HandInputSelector::ResetStatics();
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    AvatarPointer::Reset();
    HandInputSelector::ResetStatics();
    Varnok::SettingsManager::Forget();
  }

  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Owner 0 is the unconnected client's own player: a local pointer; any other a copy.
  std::shared_ptr<AvatarPointer> MakePointer(int owner) {
    // Instantiate looks the template up by name, so it has to be registered first.
    AvatarPointer::RegisterTemplate();
    auto root = engine::Resources::Instantiate(AvatarPointer::TemplateName);
    auto pointer = root->GetComponentInChildren<AvatarPointer>(true);
    // Owner 0 gets the number 1001 and owner 5 gets 5001; std::max lifts owner 0 to the range of
    // owner 1, so those two would collide in one test.
    pointer->OnNetworkInstantiate({&client, 1000 * std::max(owner, 1) + 1, owner});
    return pointer;
  }
  const PropertyTable& Written() const { return client.LocalPlayer().CustomProperties; }
  // T must be the exact type stored in the variant, or std::get throws. A missing key fails the
  // test and yields a default value, so the end iterator is not dereferenced.
  template <class T>
  T WrittenAs(const char* key) const {
    auto it = Written().find(key);
    EXPECT_NE(it, Written().end()) << key;
    return it == Written().end() ? T{} : std::get<T>(it->second);
  }
  static int Drawers() { return static_cast<int>(engine::FindObjectsOfType<AvatarDrawer>().size()); }
  static float DegreesBetween(const glm::vec3& a, const glm::vec3& b) {
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
    // the clamp prevents that.
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
  }
};

TEST_F(AvatarPointerTest, StartWhileDrawingChangesNothingAndARestartRunsOneNewDrawing) {
  auto pointer = MakePointer(0);
  pointer->Enable();
  pointer->StartPointerDrawing();
  auto first = pointer->m_drawer;
  ASSERT_TRUE(engine::IsAlive(first));
  // A start during a drawing must keep the same drawer; a new one here would cut the line in two.
  pointer->StartDrawing();
  EXPECT_EQ(pointer->m_drawer, first);
  Step();
  EXPECT_EQ(Drawers(), 1);

  pointer->StopDrawing();
  EXPECT_FALSE(pointer->IsDrawing());
  pointer->StartDrawing();
  ASSERT_NE(pointer->m_drawer, first);
  EXPECT_EQ(Drawers(), 2);  // the first line stays until it expires

  // One drawing step a frame: the smoothed point turns by dt x (11 - smoothing) of the way,
  // a tenth at the default smoothing of 5; a second routine would turn it about twice as far.
  const glm::vec3 before = pointer->prevDrawnPoint;
  pointer->gameObject()->parent()->localRotation = engine::Euler(0, 90, 0);
  Step();
  // A tenth of the 90 degree turn is 9. Two steps in one frame would give 9 + 8.1 = 17.1, far
  // outside the tolerance.
  EXPECT_NEAR(DegreesBetween(before, pointer->prevDrawnPoint), 9.0f, 0.5f);
  // The point has to move along the arc. A straight blend of a tenth would shorten it to about
  // 0.91 of the beam and turn it by only 6.3 degrees.
  EXPECT_NEAR(glm::length(pointer->prevDrawnPoint), AvatarPointer::BeamLength, 1e-3f);

  // The developer setting takes over at the next start.
  Varnok::SettingsManager::CurrentDevSettings()->SetDrawingSmoothing(8);
  // Smoothing is read when a drawing starts, hence the stop and start. At 8 a frame would cover
  // (11 - 8) / 60 = 0.05 of the way.
  pointer->StopDrawing();
  pointer->StartDrawing();
  EXPECT_FLOAT_EQ(pointer->smoothing, 8.0f);
}

TEST_F(AvatarPointerTest, ColoursCycleOnceADrawerExistsAndAnIndexBeyondTheListIsIgnored) {
  auto pointer = MakePointer(0);
  pointer->NextDrawingColor();  // nothing drawn yet
  EXPECT_EQ(pointer->ColorIndex, 0);

  pointer->Enable();
  pointer->StartDrawing();
  // There are eight colours, so seven steps lead from index 0 to the last one, 7. The next step
  // wraps to 0, and a step back from 0 wraps to 7.
  for (int i = 0; i < 7; ++i) pointer->NextDrawingColor();
  EXPECT_EQ(pointer->ColorIndex, 7);
  const engine::Color black{0, 0, 0, 1}, cyan{0, 1, 1, 1}, red{1, 0, 0, 1};
  ASSERT_TRUE(pointer->m_drawer->m_lineRenderer);
  EXPECT_EQ(pointer->m_drawer->m_lineRenderer->startColor, black);
  EXPECT_EQ(pointer->m_lineRenderer->endColor, black);
  pointer->NextDrawingColor();
  EXPECT_EQ(pointer->ColorIndex, 0);
  EXPECT_EQ(pointer->m_drawer->m_lineRenderer->endColor, cyan);
  pointer->PreviousDrawingColor();
  EXPECT_EQ(pointer->ColorIndex, 7);

  struct Case {
    int requested, expected;
  };
  // The cases run in order on one pointer, and a refused index leaves the one before it: 9, 8 and
  // -1 keep 7, then 2 is accepted, and the second 9 keeps 2.
  for (const Case& c : {Case{9, 7}, Case{8, 7}, Case{-1, 7}, Case{2, 2}, Case{9, 2}}) {
    pointer->UpdateColor(c.requested);
    EXPECT_EQ(pointer->ColorIndex, c.expected) << c.requested;
    // The property holds the index in effect, not the one requested, so other clients do not
    // receive an index outside the list.
    EXPECT_EQ(WrittenAs<int32_t>(Keys::DRAWING_COLOR_INDEX_KEY), c.expected) << c.requested;
  }
  EXPECT_EQ(pointer->m_lineRenderer->endColor, red);

  // After the drawing the beam still takes the colour, the kept line no longer does.
  pointer->StopDrawing();
  pointer->UpdateColor(4);
  // m_drawer still points to the finished line after StopDrawing, which is why its old colour can
  // be checked here.
  EXPECT_EQ(pointer->m_drawer->m_lineRenderer->startColor, red);
  EXPECT_EQ(pointer->m_lineRenderer->endColor, (engine::Color{0, 0, 1, 1}));
}

TEST_F(AvatarPointerTest, ALineFallsFadesAndGoesTenSecondsAfterItsLastPointWhileAFedOneStays) {
  // The three differ in how they end: idle gets no more points, fed gets one each frame, and
  // expired is told to go at once.
  auto idle = engine::Object::Create("Drawer")->AddComponent<AvatarDrawer>();
  auto fed = engine::Object::Create("Drawer")->AddComponent<AvatarDrawer>();
  auto expired = engine::Object::Create("Drawer")->AddComponent<AvatarDrawer>();
  // Points closer than 0.5 to the last one added are left out.
  idle->Draw({0, 0, 10});
  idle->Draw({0.3f, 0, 10});
  idle->Draw({0.5f, 0, 10});
  idle->Draw({0.9f, 0, 10});
  ASSERT_TRUE(idle->m_lineRenderer);
  // 0.3 is too close to 0, 0.5 is just far enough, and 0.9 is only 0.4 from the 0.5 added before
  // it, so two points remain.
  EXPECT_EQ(idle->m_lineRenderer->positions(), (std::vector<glm::vec3>{{0, 0, 10}, {0.5f, 0, 10}}));
  EXPECT_TRUE(idle->m_lineRenderer->useWorldSpace);
  EXPECT_EQ(idle->m_lineRenderer->startWidth, 1.0f);
  EXPECT_EQ(idle->m_lineRenderer->numCornerVertices, 4);
  expired->Draw({0, 0, 10});
  expired->Expire();

  const double start = engine::Time::time();
  auto elapsed = [&] { return engine::Time::time() - start; };
  bool fell = false, faded = false;
  double expiredGoneAt = -1;
  // The 12 second limit ends the loop even if the line stays for good; the checks below then fail
  // instead of the test hanging.
  while (engine::IsAlive(idle) && elapsed() < 12) {
    // The same point again is too close to be added to the line, yet it still counts as activity
    // and holds off the removal.
    fed->Draw({0, 0, 10});
    Step();
    if (!engine::IsAlive(expired) && expiredGoneAt < 0) expiredGoneAt = elapsed();
    // The step may have destroyed the drawer, so it must be checked again before its members are
    // used below.
    if (!engine::IsAlive(idle)) break;
    if (idle->Removing()) {
      // Points in world space ignore the object's position; only in local space does lowering the
      // object make the line fall.
      EXPECT_FALSE(idle->m_lineRenderer->useWorldSpace);
      fell = fell || idle->gameObject()->localPosition.y < -1.0f;
      const float alpha = idle->m_lineRenderer->startColor.a;
      // A value strictly between the limits in at least one frame shows a gradual fade rather than
      // a jump from visible to gone.
      faded = faded || (alpha < 0.9f && alpha > 0.1f);
    } else {
      EXPECT_LT(elapsed(), 10.2);
    }
  }
  EXPECT_FALSE(engine::IsAlive(idle));
  EXPECT_GE(elapsed(), 10.0);
  // Ten seconds of waiting plus at most one for the fall and fade.
  EXPECT_LE(elapsed(), 11.0);
  EXPECT_TRUE(fell);
  EXPECT_TRUE(faded);
  // Expire skips the ten second wait but not the fall and fade, so the line goes neither at once
  // nor late.
  EXPECT_GT(expiredGoneAt, 0.5);
  EXPECT_LT(expiredGoneAt, 2.1);
  EXPECT_TRUE(engine::IsAlive(fed));
  EXPECT_FALSE(fed->Removing());
}

TEST_F(AvatarPointerTest, TheLocalPointerWritesItsStateAndACopyNeverWritesAnything) {
  auto copy = MakePointer(5);
  EXPECT_FALSE(copy->m_isLocalPointer);
  copy->Enable();
  copy->StartDrawing();
  copy->NextDrawingColor();
  copy->UpdateColor(3);
  copy->StopDrawing();
  copy->OnTrackingLost();
  copy->Disable();
  copy->SetRemoteOffset({1, 2, 3}, {0, 45, 0});
  copy->Enable();
  EXPECT_EQ(copy->gameObject()->localPosition, glm::vec3(1, 2, 3));
  // Checked before the local pointer is made, because both use the same client and the local one
  // does write.
  EXPECT_TRUE(Written().empty());

  auto local = MakePointer(0);
  ASSERT_TRUE(local->m_isLocalPointer);
  EXPECT_FALSE(local->BeamVisible());
  local->Enable();
  EXPECT_TRUE(local->BeamVisible());
  EXPECT_TRUE(WrittenAs<bool>(Keys::DRAWING_RAY_VISIBLE_KEY));
  // Without hand control the offsets are absent, not zero.
  EXPECT_EQ(Written().count(Keys::POINTER_POSITION_OFFSET), 0u);  // no hand control
  EXPECT_EQ(local->gameObject()->localPosition, glm::vec3(0, -0.025f, -0.025f));
  local->StartDrawing();
  EXPECT_TRUE(WrittenAs<bool>(Keys::IS_DRAWING_KEY));
  local->StopDrawing();
  EXPECT_FALSE(WrittenAs<bool>(Keys::IS_DRAWING_KEY));

  // Tracking lost hides the beam and remembers it; tracking back restores it.
  local->OnTrackingLost();
  EXPECT_FALSE(local->BeamVisible());
  EXPECT_FALSE(WrittenAs<bool>(Keys::DRAWING_RAY_VISIBLE_KEY));
  local->OnTrackingAcquired();
  EXPECT_TRUE(local->BeamVisible());

  // Left-handed with hand control: the pointer moves to the left anchor and takes the ray
  // origin's pose, which goes out as the pointer offsets.
  HandInputSelector::rightHand = false;
  HandInputSelector::UseHands = true;
  // The ray origin gives the pose to copy in hand control; it is set before Enable, which places
  // the pointer and writes the offsets.
  local->_rayOrigin = engine::Object::Create("RayOrigin");
  local->_rayOrigin->localPosition = {0.2f, 1.0f, 0.1f};
  local->_rayOrigin->localRotation = engine::Euler(10, 20, 0);
  local->Enable();
  EXPECT_EQ(local->gameObject()->parent(), local->leftHand);
  EXPECT_TRUE(local->leftHand->activeSelf());
  const auto position = WrittenAs<glm::vec3>(Keys::POINTER_POSITION_OFFSET);
  const auto rotation = WrittenAs<glm::vec3>(Keys::POINTER_ROTATION_OFFSET);
  EXPECT_NEAR(glm::length(position - glm::vec3(0.2f, 1.0f, 0.1f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(rotation - glm::vec3(10, 20, 0)), 0.0f, 1e-3f);
  HandInputSelector::UseHands = false;
  local->Enable();
  // Leaving hand control removes the offsets again, so no old hand pose stays in the player's
  // properties, and the pointer returns to its fixed rotation.
  EXPECT_EQ(Written().count(Keys::POINTER_POSITION_OFFSET), 0u);
  EXPECT_NEAR(glm::length(engine::EulerAngles(local->gameObject()->localRotation) - glm::vec3(0, 90, 0)), 0.0f, 1e-3f);
}

TEST_F(AvatarPointerTest, SeatsOnTheCircleAlternateSidesAndActorsAreNamedByTheirPlace) {
  struct Case {
    int i, n;
    glm::vec3 expected;
  };
  const float r = 2.5f;
  // Seat 0 is the origin and the circle's centre lies r in front of it. Seats 1 and 2 share the
  // angle 1.25 pi and mirror each other: x is -1.77 and 1.77, z is 0.73 for both. Seat 7 at 2 pi
  // is opposite the origin, at z = 5. In a circle of one, any index, here 3, gives the origin.
  const Case cases[] = {{0, 8, {0, 0, 0}},
                        {1, 8, {r * std::sin(1.25f * glm::pi<float>()), 0, r * std::cos(1.25f * glm::pi<float>()) + r}},
                        {2, 8, {-r * std::sin(1.25f * glm::pi<float>()), 0, r * std::cos(1.25f * glm::pi<float>()) + r}},
                        {7, 8, {r * std::sin(2.0f * glm::pi<float>()), 0, 2 * r}},
                        {3, 1, {0, 0, 0}}};
  for (const Case& c : cases) {
    const glm::vec3 seat = AvatarsPositioning::CirclePosition(c.i, c.n, r);
    EXPECT_NEAR(glm::length(seat - c.expected), 0.0f, 1e-4f) << c.i << " of " << c.n;
  }
  // The name carries x and z with two decimals; the height is left out.
  EXPECT_EQ(AvatarsPositioning::ActorName(3, {-0.59f, 0, 1.81f}), "Actor_3::-0.59|1.81");

  engine::Resources::RegisterTemplate("Tests/SeatedActor", [] { return engine::Object::Create("Seated"); });
  auto preview = engine::Object::Create("Preview")->AddComponent<AvatarsPositioning>();
  // Must be set before the first step, because the component places its actors from this template
  // when it starts.
  preview->Template1 = "Tests/SeatedActor";
  Step();  // its start: the whole circle
  EXPECT_EQ(preview->_actors.size(), 8u);
  preview->PlaceOnCircle(1);
  // Placing starts at index 1 here and replaces the eight actors already there; adding to them
  // would give 15.
  EXPECT_EQ(preview->_actors.size(), 7u);
  preview->PlaceOnSeats();
  ASSERT_EQ(preview->_actors.size(), 8u);
  EXPECT_EQ(preview->_actors[2]->localPosition, glm::vec3(0.95f, 0, 0.69f));
  EXPECT_EQ(preview->_actors[2]->name(), "Actor_2::0.95|0.69");
}

TEST_F(AvatarPointerTest, AMockedAvatarHidesAndTurnsSmoothly) {
  auto avatar = engine::Object::Create("Avatar")->AddComponent<MockedAvatar>();
  EXPECT_TRUE(avatar->ShowThirdPerson());
  avatar->UpdateRotation({0, 90, 0});
  Step(15);  // a quarter second: about half way
  const float yaw = engine::EulerAngles(avatar->gameObject()->localRotation).y;
  // The wide band only demands a turn in progress: a jump would already read 90, and a turn that
  // had not begun would read 0.
  EXPECT_GT(yaw, 30.0f);
  EXPECT_LT(yaw, 60.0f);
  Step(30);
  // After 45 frames, 0.75 s in total, the turn has to be complete and must not overshoot.
  EXPECT_NEAR(engine::EulerAngles(avatar->gameObject()->localRotation).y, 90.0f, 1e-3f);
  avatar->SetShowThirdPerson(false);
  EXPECT_FALSE(avatar->ShowThirdPerson());
  EXPECT_FALSE(avatar->gameObject()->activeSelf());
}

}  // namespace
