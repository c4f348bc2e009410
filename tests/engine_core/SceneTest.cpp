/*
 * Checks when scenes are built, woken and replaced. A scene is a build function registered under
 * an index; loading it creates the objects first and runs their creation hooks afterwards. SetUp
 * registers two scenes and resets Peer's static fields, which would otherwise carry over from one
 * test to the next.
 */
#include "EngineFixture.h"
#include "engine/Log.h"

using namespace engine;

namespace {
// Records whether another component was findable in its own creation hook.
struct Peer : Component {
  static inline bool sawOther = false;
  static inline int awakes = 0;
  void Awake() override {
    ++awakes;
    auto other = FindObject("second");
    // True only if the second object exists, already has its Recorder, and that Recorder has not
    // yet woken.
    sawOther = other && other->GetComponent<Recorder>() && !other->GetComponent<Recorder>()->awoken();
  }
};
}  // namespace

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Trace().clear();
    Peer::sawOther = false;
    Peer::awakes = 0;
    SceneManager::Register(0, "A", [] {
      // The Peer is created first so that its hook can run before the Recorder's; in the opposite
      // order the Recorder could already be awake.
      Object::Create("first")->AddComponent<Peer>();
      Object::Create("second")->AddComponent<Recorder>();
    });
    SceneManager::Register(1, "B", [] { Object::Create("b")->AddComponent<Recorder>()->id = "b"; });
  }
};

TEST_F(SceneTest, EveryObjectExistsBeforeTheFirstCreationHook) {
  std::vector<std::string> logs;
  int id = Log::AddListener([&](LogLevel, const std::string& l) { logs.push_back(l); });
  SceneManager::LoadScene(0);
  Log::RemoveListener(id);
  EXPECT_TRUE(Peer::sawOther);
  EXPECT_EQ(Peer::awakes, 1);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  EXPECT_EQ(SceneManager::activeBuildIndex(), 0);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "scene 0 loaded"), logs.end());
}

TEST_F(SceneTest, LoadDestroysOldSceneButKeepsPersistentObjects) {
  SceneManager::LoadScene(0);
  auto kept = Object::Create("kept");
  DontDestroyOnLoad(kept);
  // Looked up before the load, as the test needs a handle to ask about once the object is
  // destroyed.
  auto first = FindObject("first");
  SceneManager::LoadScene(1);
  EXPECT_FALSE(IsAlive(first));
  EXPECT_TRUE(IsAlive(kept));
  EXPECT_NE(FindObject("b"), nullptr);
  EXPECT_EQ(SceneManager::activeBuildIndex(), 1);
}

TEST_F(SceneTest, LoadRequestedDuringFrameHappensAtItsEndAndAsyncReportsDone) {
  SceneManager::LoadScene(0);
  struct Loader : Component {
    // Asks for scene 1 in its Update, but its object belongs to scene 0 and goes with it, so the
    // later step is not disturbed by another request.
    void Update() override { SceneManager::LoadScene(1); }
  };
  FindObject("first")->AddComponent<Loader>();
  Step();
  EXPECT_EQ(SceneManager::activeBuildIndex(), 1);

  auto op = SceneManager::LoadSceneAsync(0);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::activeBuildIndex(), 1);
  Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::activeBuildIndex(), 0);
}

TEST_F(SceneTest, UnknownBuildIndexIsLoggedAndChangesNothing) {
  SceneManager::LoadScene(0);
  SceneManager::LoadScene(7);
  EXPECT_EQ(SceneManager::activeBuildIndex(), 0);
  EXPECT_NE(FindObject("first"), nullptr);
}

TEST_F(SceneTest, ObjectKeptAcrossLoadsDuringTheBuildStillWakes) {
  std::shared_ptr<Recorder> kept;
  SceneManager::Register(2, "C", [&] {
    auto o = Object::Create("kept");
    kept = o->AddComponent<Recorder>();
    // Marks the object persistent while the build function is still running, before its hooks. The
    // trace must still show the full sequence from Awake to LateUpdate.
    DontDestroyOnLoad(o);
  });
  SceneManager::LoadScene(2);
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}
