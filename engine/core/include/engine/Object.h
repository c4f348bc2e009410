#pragma once
// Scene objects and components.
//
// Ownership is shared: a destroyed object or component stays readable by whoever holds it
// but is no longer alive; IsAlive(x) is the liveness test, `x == nullptr` the reference test.
//
// Life of a component, in order: Awake (creation hook: when its object is first active in
// the hierarchy; during a scene load only after every object of the scene exists), OnEnable,
// Start (once, before its first Update), Update / LateUpdate each frame while active and
// enabled, OnDisable, OnDestroy. Deactivating an object (or its parent) stops the routines
// of its components; destroying it too. Destroy is deferred to the end of the frame;
// DestroyImmediate acts at once. Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;
class Component;
class Engine;
void Destroy(const std::shared_ptr<Object>& object);
void Destroy(const std::shared_ptr<Component>& component);
void DestroyImmediate(const std::shared_ptr<Object>& object);
void DestroyImmediate(const std::shared_ptr<Component>& component);
void DontDestroyOnLoad(const std::shared_ptr<Object>& object);
struct RoutineState;
class Routine;
using Coroutine = std::shared_ptr<RoutineState>;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  std::shared_ptr<Object> gameObject() const { return object_.lock(); }
  const std::string& name() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool alive() const { return alive_; }
  bool awoken() const { return awoken_; }

  template <class T>
  std::shared_ptr<T> GetComponent() const;
  template <class T>
  std::shared_ptr<T> AddComponent();

  // Routines: the first step runs inside StartCoroutine. Starting on an inactive object
  // logs an error and returns an empty handle.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& routine);  // empty handle: ignored
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The physics step: once per frame, before the input phase (see Engine.h).
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Object;
  friend class Engine;
  friend void DestroyImmediate(const std::shared_ptr<Object>&);
  friend void DestroyImmediate(const std::shared_ptr<Component>&);
  friend void Destroy(const std::shared_ptr<Component>&);
  std::weak_ptr<Object> object_;
  std::vector<std::weak_ptr<RoutineState>> routines_;
  bool enabled_ = true;
  bool alive_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyPending_ = false;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  // Creates an object in the active scene (or in the scene being built).
  static std::shared_ptr<Object> Create(const std::string& name, const std::shared_ptr<Object>& parent = nullptr);
  ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool alive() const { return alive_; }
  int layer = 0;
  std::string tag;

  std::shared_ptr<Object> parent() const { return parent_.lock(); }
  void SetParent(const std::shared_ptr<Object>& parent, bool keepWorld = false);
  const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  // Transform. Local values are relative to the parent.
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  glm::mat4 LocalToWorld() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

  template <class T>
  std::shared_ptr<T> AddComponent() {
    auto c = std::make_shared<T>();
    Attach(c);
    return c;
  }
  template <class T>
  std::shared_ptr<T> GetComponent() const {
    for (auto& c : components_)
      if (c->alive())
        if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<std::shared_ptr<T>> GetComponents() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& c : components_)
      if (c->alive())
        if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
    return out;
  }
  template <class T>
  std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Find a direct or deeper child by exact name, depth first.
  std::shared_ptr<Object> Find(const std::string& name) const;

  int scene() const { return scene_; }  // build index, or kPersistentScene
  uint64_t serial() const { return serial_; }  // creation order
  static uint64_t LastSerial();

  static constexpr int kPersistentScene = -1;

 private:
  friend class Engine;
  friend class Component;
  friend void DestroyImmediate(const std::shared_ptr<Object>&);
  friend void DestroyImmediate(const std::shared_ptr<Component>&);
  friend void Destroy(const std::shared_ptr<Object>&);
  friend void Destroy(const std::shared_ptr<Component>&);
  friend void DontDestroyOnLoad(const std::shared_ptr<Object>&);
  Object() = default;
  void Attach(const std::shared_ptr<Component>& c);
  void ActivationChanged(bool nowActive);
  static void Wake(const std::shared_ptr<Component>& c);  // Awake (once), then OnEnable

  std::string name_;
  bool activeSelf_ = true;
  bool alive_ = true;
  bool destroyPending_ = false;
  int scene_ = 0;
  uint64_t serial_ = 0;
  std::weak_ptr<Object> parent_;
  std::vector<std::shared_ptr<Object>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
bool IsAlive(const std::shared_ptr<T>& p) {
  return p && p->alive();
}
template <class T>
bool IsAlive(const std::weak_ptr<T>& p) {
  auto s = p.lock();
  return s && s->alive();
}

// For callbacks that can outlive their owner (routines on a shared host, one-shot events,
// worker results): capture WeakSelf(this), and at run time act only on what Live() returns,
// which is none once the owner is gone or, for objects and components, destroyed.
template <class T>
std::weak_ptr<T> WeakSelf(T* self) {
  return std::static_pointer_cast<T>(self->shared_from_this());
}
template <class T>
std::shared_ptr<T> Live(const std::weak_ptr<T>& w) {
  auto s = w.lock();
  if constexpr (requires { s->alive(); }) {
    if (s && !s->alive()) return nullptr;
  }
  return s;
}

// Deferred to the end of the frame.
void Destroy(const std::shared_ptr<Object>& object);
void Destroy(const std::shared_ptr<Component>& component);
void DestroyImmediate(const std::shared_ptr<Object>& object);
void DestroyImmediate(const std::shared_ptr<Component>& component);
// Keeps the object (a root object, or the root of its hierarchy) across scene loads.
void DontDestroyOnLoad(const std::shared_ptr<Object>& object);

template <class T>
std::shared_ptr<T> Component::GetComponent() const {
  auto o = gameObject();
  return o ? o->GetComponent<T>() : nullptr;
}
template <class T>
std::shared_ptr<T> Component::AddComponent() {
  auto o = gameObject();
  return o ? o->AddComponent<T>() : nullptr;
}

}  // namespace engine
