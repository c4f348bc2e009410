#pragma once
// Singleton scene components: at most one registered instance per type T (T derives from
// the base of T), set up once through InitializeInstance. A registered instance whose
// component was destroyed counts as absent; the next component of T or the next
// Instance read registers a new one. Main thread only.
#include <memory>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/TypeName.h"

namespace Varnok {

template <class T>
class SingletonBasis : public engine::Component {
 public:
  bool EnableSceneObjectOnStart = true;
  bool EnableScriptOnStart = true;

  static bool HasInstance() { return engine::IsAlive(_instance); }

  // The creation hook: registers the first component of T; later ones are left alone.
  void Awake() override {
    if (engine::IsAlive(_instance)) return;
    _instance = std::static_pointer_cast<T>(shared_from_this());
    Base(_instance)->InitializeSingleton();
  }

  bool isInitialized() const { return isInitialized_; }

 protected:
  virtual void InitializeInstance() {}

  void InitializeSingleton() {
    if (isInitialized_) return;
    isInitialized_ = true;
    InitializeInstance();
    SetActivationStates();
  }

  static inline std::shared_ptr<T> _instance;
  static SingletonBasis* Base(const std::shared_ptr<T>& t) { return static_cast<SingletonBasis*>(t.get()); }
  static void InitializeRegistered() { Base(_instance)->InitializeSingleton(); }

  // Registers an active T of the loaded scenes, else a new object named after T.
  static void FindOrCreate() {
    if (auto found = engine::FindObjectOfType<T>()) {
      _instance = found;
      return;
    }
    auto object = engine::Object::Create(engine::TypeName<T>());
    auto added = object->template AddComponent<T>();
    if (!engine::IsAlive(_instance)) _instance = added;  // hook deferred while a scene builds
  }

  // Step 4 of a lookup: a component found before its own creation hook ran.
  static void InitializeFoundInstance() {
    auto* b = Base(_instance);
    if (!b->isInitialized_) b->InitializeInstance();
  }

 private:
  void SetActivationStates() {
    if (!EnableSceneObjectOnStart)
      if (auto o = gameObject()) o->SetActive(false);
    if (!EnableScriptOnStart) SetEnabled(false);
  }
  bool isInitialized_ = false;
};

template <class T>
class MonoSingleton : public SingletonBasis<T> {
 public:
  // Never none: found or created when absent.
  static std::shared_ptr<T> Instance() {
    std::lock_guard<std::recursive_mutex> lock(locker);
    if (!engine::IsAlive(SingletonBasis<T>::_instance)) {
      SingletonBasis<T>::FindOrCreate();
      SingletonBasis<T>::InitializeFoundInstance();
    }
    return SingletonBasis<T>::_instance;
  }

 protected:
  static inline std::recursive_mutex locker;
};

// Kept across scene loads.
template <class T>
class PermanentMonoSingleton : public SingletonBasis<T> {
 public:
  void Awake() override {
    if (engine::IsAlive(SingletonBasis<T>::_instance)) return;
    SingletonBasis<T>::_instance = std::static_pointer_cast<T>(this->shared_from_this());
    engine::DontDestroyOnLoad(this->gameObject());
    SingletonBasis<T>::InitializeRegistered();
  }

  static std::shared_ptr<T> Instance() {
    auto& inst = SingletonBasis<T>::_instance;
    if (engine::IsAlive(inst)) return inst;
    SingletonBasis<T>::FindOrCreate();
    engine::DontDestroyOnLoad(inst->gameObject());
    SingletonBasis<T>::InitializeRegistered();
    return inst;
  }
};

}  // namespace Varnok
