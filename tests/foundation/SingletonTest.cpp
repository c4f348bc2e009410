/*
 * Checks when a singleton component registers, how often its set-up runs and what a scene change
 * does to it. Scenes are functions that build objects; LoadScene runs one and then the creation
 * hooks, which is why flags set after AddComponent still count. A component registers through its
 * own hook or earlier, when something reads Instance, and Instance creates one if none exists.
 * Plain singletons end with their scene, permanent ones outlive it.
 */
#include <gtest/gtest.h>

#include "FoundationFixture.h"
#include "engine/Engine.h"
#include "foundation/singletons/SingletonBasis.h"

using engine::IsAlive;
using engine::Object;
using engine::SceneManager;

namespace {

// Each type counts its set-ups, in total and per instance.
template <class Self, template <class> class Base>
class Counted : public Base<Self> {
 public:
  // One counter per service type, because Self makes each instantiation of the template a separate
  // class.
  static inline int inits = 0;
  static inline bool readInSetUp = false;  // the set-up reads Instance of its own type
  int ownInits = 0;
  std::shared_ptr<Self> readDuringSetUp;

 protected:
  void InitializeInstance() override {
    ++inits;
    ++ownInits;
    // Works only if the instance is registered before its set-up runs; otherwise this read would
    // look for or create another one.
    if (readInSetUp) readDuringSetUp = Self::Instance();
  }
};

class SceneService : public Counted<SceneService, Varnok::MonoSingleton> {};
class OnDemandService : public Counted<OnDemandService, Varnok::MonoSingleton> {};
class HiddenService : public Counted<HiddenService, Varnok::MonoSingleton> {};
class EarlyService : public Counted<EarlyService, Varnok::MonoSingleton> {};
class SplashService : public Counted<SplashService, Varnok::PermanentMonoSingleton> {};
class OnDemandPermanent : public Counted<OnDemandPermanent, Varnok::PermanentMonoSingleton> {};

// Reads EarlyService.Instance from its creation hook.
struct EarlyReader : engine::Component {
  std::shared_ptr<EarlyService> seen;
  void Awake() override { seen = EarlyService::Instance(); }
};

class Singletons : public foundationtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Static counters outlive a test, so they are zeroed here to let each test expect exact
    // numbers.
    SceneService::inits = OnDemandService::inits = HiddenService::inits = EarlyService::inits = 0;
    SplashService::inits = OnDemandPermanent::inits = 0;
  }
};

TEST_F(Singletons, FirstComponentOfASceneIsRegisteredAndTheSecondLeftAlone) {
  std::shared_ptr<SceneService> first, second;
  SceneManager::Register(0, "splash", [&] {
    first = Object::Create("a")->AddComponent<SceneService>();
    // Same type in the same scene, added later: it stays uninitialized but alive and enabled.
    second = Object::Create("b")->AddComponent<SceneService>();
  });
  SceneManager::LoadScene(0);

  EXPECT_EQ(SceneService::Instance(), first);
  EXPECT_EQ(first->ownInits, 1);
  EXPECT_EQ(second->ownInits, 0);
  EXPECT_FALSE(second->isInitialized());
  EXPECT_TRUE(IsAlive(second));
  EXPECT_TRUE(second->isActiveAndEnabled());
}

TEST_F(Singletons, InstanceWithoutComponentCreatesObjectNamedAfterTypeOnce) {
  OnDemandService::readInSetUp = true;  // a set-up that reads its own Instance gets the new one
  auto s = OnDemandService::Instance();
  OnDemandService::readInSetUp = false;

  ASSERT_TRUE(IsAlive(s));
  // The object takes the bare type name, without the enclosing namespace.
  EXPECT_EQ(s->gameObject()->name(), "OnDemandService");
  EXPECT_EQ(s->readDuringSetUp, s);
  EXPECT_EQ(OnDemandService::Instance(), s);
  // Still one set-up after several reads of Instance, one of them from inside the set-up itself.
  EXPECT_EQ(OnDemandService::inits, 1);
  EXPECT_TRUE(s->isInitialized());
}

TEST_F(Singletons, ActivationFlagsApplyWhenTheComponentRegistersItself) {
  std::shared_ptr<HiddenService> hidden;
  std::shared_ptr<SceneService> disabled;
  SceneManager::Register(0, "splash", [&] {
    hidden = Object::Create("hidden")->AddComponent<HiddenService>();
    // Turns off the whole scene object, while EnableScriptOnStart below turns off only the
    // component and leaves its object active. The set-up runs in both cases.
    hidden->EnableSceneObjectOnStart = false;
    disabled = Object::Create("disabled")->AddComponent<SceneService>();
    disabled->EnableScriptOnStart = false;
  });
  SceneManager::LoadScene(0);

  EXPECT_EQ(HiddenService::inits, 1);
  EXPECT_FALSE(hidden->gameObject()->activeSelf());
  EXPECT_EQ(SceneService::inits, 1);
  EXPECT_TRUE(disabled->gameObject()->activeSelf());
  EXPECT_FALSE(disabled->enabled());
}

TEST_F(Singletons, InstanceReadBeforeCreationHookInitializesOnceAndKeepsItActive) {
  std::shared_ptr<EarlyReader> reader;
  std::shared_ptr<EarlyService> service;
  SceneManager::Register(0, "splash", [&] {
    // Built before the service, so its Awake reads Instance while the service's own hook has not
    // run yet.
    reader = Object::Create("reader")->AddComponent<EarlyReader>();
    service = Object::Create("service")->AddComponent<EarlyService>();
    // Both flags ask for deactivation but have no effect here, because the service was registered
    // by the read of Instance and not by its own hook.
    service->EnableSceneObjectOnStart = false;
    service->EnableScriptOnStart = false;
  });
  SceneManager::LoadScene(0);

  EXPECT_EQ(reader->seen, service);
  EXPECT_EQ(EarlyService::inits, 1);
  // The creation hook still runs afterwards, without a second set-up.
  EXPECT_TRUE(service->awoken());
  EXPECT_TRUE(service->gameObject()->activeSelf());
  EXPECT_TRUE(service->enabled());
  EXPECT_EQ(EarlyService::Instance(), service);
}

TEST_F(Singletons, SceneLoadMakesAMonoSingletonAbsentAndTheNextInstanceIsNew) {
  // Keeps the destroyed component's memory in use, so the new instance cannot get the same address
  // and the inequality below means something.
  std::shared_ptr<SceneService> old;
  SceneManager::Register(0, "splash", [&] { old = Object::Create("svc")->AddComponent<SceneService>(); });
  SceneManager::Register(1, "viewer", [] { Object::Create("camera"); });
  SceneManager::LoadScene(0);
  ASSERT_TRUE(SceneService::HasInstance());

  SceneManager::LoadScene(1);
  EXPECT_FALSE(SceneService::HasInstance());
  EXPECT_FALSE(SceneService::HasInstance());  // asking does not create one

  auto fresh = SceneService::Instance();
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(IsAlive(fresh));
  // The replacement belongs to the scene loaded now, not to the one that held the old component.
  EXPECT_EQ(fresh->gameObject()->scene(), 1);
  // Two set-ups for the type, one per instance: 1 for the old and 1 for the fresh one.
  EXPECT_EQ(SceneService::inits, 2);
  EXPECT_EQ(fresh->ownInits, 1);
}

TEST_F(Singletons, PermanentSingletonOfTheSplashSceneIsTheSameInTheViewerScene) {
  std::shared_ptr<SplashService> kept, duplicate;
  SceneManager::Register(0, "splash", [&] { kept = Object::Create("kafka")->AddComponent<SplashService>(); });
  SceneManager::Register(1, "viewer", [&] { duplicate = Object::Create("kafka2")->AddComponent<SplashService>(); });
  SceneManager::LoadScene(0);
  // Created by the read while the splash scene is loaded, so it has to survive the load below just
  // like the component placed in the scene.
  auto onDemand = OnDemandPermanent::Instance();

  SceneManager::LoadScene(1);
  // Runs one frame before the checks, so that work put off to the next frame would show in them.
  engine::Engine::Get().Step(1.0 / 60);

  EXPECT_TRUE(IsAlive(kept));
  EXPECT_EQ(SplashService::Instance(), kept);
  EXPECT_EQ(SplashService::inits, 1);
  EXPECT_TRUE(IsAlive(duplicate));  // a duplicate is neither registered nor destroyed
  EXPECT_TRUE(duplicate->isActiveAndEnabled());
  EXPECT_EQ(duplicate->ownInits, 0);

  EXPECT_TRUE(IsAlive(onDemand));
  EXPECT_EQ(OnDemandPermanent::Instance(), onDemand);
  EXPECT_EQ(OnDemandPermanent::inits, 1);
}

}  // namespace
