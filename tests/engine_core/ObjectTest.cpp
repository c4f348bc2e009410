/*
 * Pins down the object and component lifecycle by stepping the engine by hand and comparing the
 * recorded calls with an exact list. The tests cover when Awake, OnEnable and Start run, what
 * activation and enabling change, how deferred and immediate destruction behave, and how a frame
 * copes with objects that come and go during it. Since whole traces are compared, several tests
 * clear the list after their setup so that only the calls of interest remain.
 */
#include "EngineFixture.h"

using namespace engine;

class ObjectTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared after the base reset, so anything recorded while old components are torn down is
    // dropped as well.
    Trace().clear();
  }
};

TEST_F(ObjectTest, RuntimeAddRunsCreationHookInsideTheAddThenStartBeforeFirstUpdate) {
  auto o = Object::Create("o");
  auto r = o->AddComponent<Recorder>();
  // No frame has run yet: both calls happen inside AddComponent, while Start waits for the first
  // Step.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(ObjectTest, DeactivationDisablesChildrenAndReactivationDoesNotAwakeAgain) {
  auto parent = Object::Create("p");
  auto child = Object::Create("c", parent);
  auto r = child->AddComponent<Recorder>();
  Trace().clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag is untouched by its parent; only the combined state in the hierarchy
  // turns false.
  EXPECT_TRUE(child->activeSelf());
  // A frame passes while the parent is inactive, and the expected trace shows that it brings no
  // Start or Update.
  Step();
  parent->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(ObjectTest, ComponentOnInactiveObjectWakesOnlyWhenActivated) {
  auto o = Object::Create("o");
  o->SetActive(false);
  auto r = o->AddComponent<Recorder>();
  EXPECT_TRUE(Trace().empty());
  o->SetActive(true);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(ObjectTest, DestroyIsDeferredToEndOfFrameAndLeavesReferenceReadableButDead) {
  auto o = Object::Create("o");
  auto r = o->AddComponent<Recorder>();
  Destroy(o);
  // Destroy only marks the object; it stays alive until the end of the next stepped frame.
  EXPECT_TRUE(IsAlive(o));
  Trace().clear();
  Step();
  // Start/Update still ran in the frame of the destroy call.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_FALSE(IsAlive(o));
  EXPECT_FALSE(IsAlive(r));
  EXPECT_NE(r, nullptr);  // reference still set
  // The shared pointer keeps the memory valid, and the component can still give its object's name
  // after death.
  EXPECT_EQ(r->name(), "o");
  EXPECT_EQ(FindObject("o"), nullptr);
}

TEST_F(ObjectTest, DisabledComponentSkipsUpdateButGetsAwake) {
  auto o = Object::Create("o");
  auto r = o->AddComponent<Recorder>();
  // Awake and OnEnable have already run inside AddComponent. Start has not, so it comes in the
  // first frame after the component is enabled again.
  r->SetEnabled(false);
  Trace().clear();
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{}));
  r->SetEnabled(true);
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(ObjectTest, FindObjectOfTypeSeesOnlyActiveEnabledComponents) {
  auto a = Object::Create("a");
  auto ra = a->AddComponent<Recorder>();
  a->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  auto b = Object::Create("b");
  auto rb = b->AddComponent<Recorder>();
  // `ra` still exists here, but its object is inactive, so the search passes over it.
  EXPECT_EQ(FindObjectOfType<Recorder>(), rb);
  rb->SetEnabled(false);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(ObjectTest, WorldTransformFollowsParent) {
  auto p = Object::Create("p");
  p->localPosition = {1, 2, 3};
  p->localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  auto c = Object::Create("c", p);
  c->localPosition = {0, 0, 1};
  // A turn of 90 degrees about Y takes the local offset (0, 0, 1) to (1, 0, 0); adding the
  // parent's (1, 2, 3) gives (2, 2, 3).
  auto w = c->position();
  EXPECT_NEAR(w.x, 2, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(w.z, 3, 1e-5);
  // SetPosition takes a world position, so the parent's offset and rotation have to be undone for
  // it to read back as zero.
  c->SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c->position()), 0, 1e-5);
}

namespace {

struct Physical : Recorder {
  void FixedUpdate() override { Trace().push_back(id + ".FixedUpdate"); }
};

TEST_F(ObjectTest, ThePhysicsStepRunsOncePerFrameBeforeTheInputPhaseOnceStarted) {
  Trace().clear();
  const int hook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [] { Trace().push_back("input"); });
  engine::Object::Create("p")->AddComponent<Physical>();
  Trace().clear();
  // The first frame has no FixedUpdate because the component has not started when the physics step
  // comes round. In the expected trace, "r.FixedUpdate" therefore opens the second frame, ahead of
  // its "input".
  Step(2);
  engine::Engine::Get().RemoveHook(hook);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"input", "r.Start", "r.Update", "r.LateUpdate", "r.FixedUpdate",
                                               "input", "r.Update", "r.LateUpdate"}));
}

}  // namespace

// A component that makes objects in its Update (enough to move the engine's list) and one
// that destroys another object at once: every other component still runs once, and the
// new objects start on the next frame.
TEST_F(ObjectTest, ObjectsMadeOrDestroyedDuringUpdateLeaveTheFrameIntact) {
  struct Counter : Component {
    int updates = 0;
    void Update() override { ++updates; }
  };
  struct Spawner : Component {
    std::vector<std::shared_ptr<Counter>> made;
    std::shared_ptr<Object> victim;
    void Update() override {
      // Spawns once only, so the second frame adds nothing and the counts below stay simple.
      if (made.empty())
        for (int i = 0; i < 200; ++i) made.push_back(Object::Create("made")->AddComponent<Counter>());
      // The victim was created after the spawner and would update later in this same frame, so it
      // must be skipped once it is dead.
      if (victim) DestroyImmediate(victim), victim = nullptr;
    }
  };
  auto before = Object::Create("before")->AddComponent<Counter>();
  auto spawner = Object::Create("spawner")->AddComponent<Spawner>();
  auto victim = Object::Create("victim")->AddComponent<Counter>();
  auto after = Object::Create("after")->AddComponent<Counter>();
  spawner->victim = victim->gameObject();
  Step();
  EXPECT_EQ(before->updates, 1);
  EXPECT_EQ(after->updates, 1);
  // `victim` still holds the component, so its counter can be read after the destruction.
  EXPECT_EQ(victim->updates, 0);
  EXPECT_EQ(spawner->made.front()->updates, 0);
  Step();
  EXPECT_EQ(after->updates, 2);
  // Made in the first frame, updated for the first time in the second.
  EXPECT_EQ(spawner->made.back()->updates, 1);
}
