/*
 * Keeps a tree of Objects with their Components and fires component hooks as objects become
 * active, inactive or destroyed. Parents hold children by shared pointer, while links back to the
 * parent or owning object are weak. The flags awoken_ and enableCalled_ record which hooks have
 * run, so Awake runs once and OnEnable and OnDisable alternate. Destroy only queues work with the
 * Engine; DestroyImmediate does the teardown. Hooks can change the tree, so loops that call them
 * walk copies of the lists.
 */
#include "engine/Object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/ThreadPool.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace engine {
namespace {

// A plain integer is enough because only Create raises it, and Create asserts the main thread.
// Later objects get higher serials, starting at 1.
uint64_t g_serial = 0;

// Logs a hook's exception so the remaining components still get theirs. Only types derived from
// std::exception are caught.
template <class F>
void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(hook) + " of " + c.name() + " failed: " + e.what());
  }
}

}  // namespace

// ---- Component ----

Component::~Component() = default;

const std::string& Component::name() const {
  // The function returns a reference, so a component without an object needs a string that
  // outlives the call.
  static const std::string empty;
  auto o = object_.lock();
  return o ? o->name() : empty;
}

bool Component::isActiveAndEnabled() const {
  auto o = object_.lock();
  return alive_ && enabled_ && o && o->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  auto o = object_.lock();
  // The flag is already stored, so a component enabled under an inactive object gets its OnEnable
  // later, through Wake.
  if (!alive_ || !awoken_ || !o || !o->activeInHierarchy()) return;
  if (enabled && !enableCalled_) {
    // Set before the hook runs. If OnEnable itself disables the component, that nested call sees
    // the flag and runs OnDisable.
    enableCalled_ = true;
    Guarded(*this, "OnEnable", [&] { OnEnable(); });
  } else if (!enabled && enableCalled_) {
    enableCalled_ = false;
    Guarded(*this, "OnDisable", [&] { OnDisable(); });
  }
}

// Runs the routine up to its first wait before returning, so the returned state may already have
// ended. Ownership of the coroutine frame passes to the state, which destroys it.
Coroutine Component::StartCoroutine(Routine routine) {
  auto o = object_.lock();
  if (!alive_ || !o || !o->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
    return nullptr;
  }
  if (!routine) return nullptr;
  auto state = std::make_shared<RoutineState>();
  state->host = weak_from_this();
  state->hosted = true;
  auto h = routine.Release();
  h.promise().state = state.get();
  state->stack.push_back(h);
  // Drops entries of routines that are gone, so the list doesn't grow with every start.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& w) { return w.expired(); }),
                  routines_.end());
  routines_.push_back(state);
  Engine::Get().RegisterRoutine(state);
  state->Step();
  return state;
}

void Component::StopCoroutine(const Coroutine& routine) {
  if (routine) routine->Stop();
}

void Component::StopAllCoroutines() {
  // The list is moved out first because stopping a routine destroys its locals, whose destructors
  // could reach routines_ again.
  auto list = std::move(routines_);
  routines_.clear();
  for (auto& w : list)
    if (auto s = w.lock()) s->Stop();
}

// ---- Object ----

uint64_t Object::LastSerial() { return g_serial; }

// Awake runs even on a disabled component, once. The state is read again afterwards because Awake
// may have disabled or destroyed the component or deactivated its object.
void Object::Wake(const std::shared_ptr<Component>& c) {
  if (!c->alive_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded(*c, "Awake", [&] { c->Awake(); });
  }
  auto o = c->object_.lock();
  if (c->alive_ && c->enabled_ && !c->enableCalled_ && o && o->activeInHierarchy()) {
    c->enableCalled_ = true;
    Guarded(*c, "OnEnable", [&] { c->OnEnable(); });
  }
}

std::shared_ptr<Object> Object::Create(const std::string& name, const std::shared_ptr<Object>& parent) {
  ENGINE_ASSERT_MAIN_THREAD("Object::Create");
  std::shared_ptr<Object> o(new Object());
  o->name_ = name;
  o->serial_ = ++g_serial;
  auto& e = Engine::Get();
  // A scene under construction takes precedence over the active one, and a negative active scene
  // counts as 0. With a parent, SetParent then replaces this by the parent's scene.
  o->scene_ = e.buildingScene >= 0 ? e.buildingScene : std::max(e.activeScene, 0);
  e.RegisterObject(o);
  if (parent) o->SetParent(parent);
  return o;
}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
  if (!activeSelf_ || !alive_) return false;
  auto p = parent_.lock();
  return p ? p->activeInHierarchy() : true;
}

void Object::ActivationChanged(bool nowActive) {
  // Keeps the object alive even if a hook drops the last outside reference to it.
  auto self = shared_from_this();
  auto comps = components_;
  if (nowActive) {
    for (auto& c : comps) Wake(c);
  } else {
    for (auto& c : comps) {
      if (!c->alive()) continue;
      // Coroutines stop before OnDisable, and also on components that are disabled.
      c->StopAllCoroutines();
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
      }
    }
  }
  // Children that are switched off themselves are skipped, since their effective state hasn't
  // changed.
  auto kids = children_;
  for (auto& ch : kids)
    if (ch->activeSelf_ && ch->alive_) ch->ActivationChanged(nowActive);
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Hooks depend on the effective state. Under an inactive parent only the flag changes, and no
  // hook runs.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  if (was != now) ActivationChanged(now);
}

void Object::SetParent(const std::shared_ptr<Object>& parent, bool keepWorld) {
  auto self = shared_from_this();
  auto old = parent_.lock();
  if (old == parent) return;
  // The world pose must be read before parent_ changes, because it is computed through the parent
  // chain. Scale isn't carried over.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  bool was = activeInHierarchy();
  if (old) {
    auto& ch = old->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), self), ch.end());
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(self);
    // The whole subtree moves to the parent's scene. Detaching to no parent leaves the scene as it
    // was.
    std::function<void(Object&, int)> setScene = [&](Object& o, int s) {
      o.scene_ = s;
      for (auto& c : o.children_) setScene(*c, s);
    };
    setScene(*this, parent->scene_);
  }
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  // Hooks come last, so they see the final tree and pose.
  bool now = activeInHierarchy();
  if (was != now) ActivationChanged(now);
}

int Object::SiblingIndex() const {
  auto p = parent_.lock();
  if (!p) return 0;
  auto& ch = p->children_;
  for (size_t i = 0; i < ch.size(); ++i)
    if (ch[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Object::SetSiblingIndex(int index) {
  auto p = parent_.lock();
  if (!p) return;
  auto self = shared_from_this();
  auto& ch = p->children_;
  // The index counts places after removal. With children A, B, C, moving A to 2 leaves B, C and
  // inserts at the end: B, C, A. Larger values clamp to the end.
  ch.erase(std::remove(ch.begin(), ch.end(), self), ch.end());
  index = std::clamp(index, 0, static_cast<int>(ch.size()));
  ch.insert(ch.begin() + index, self);
}

glm::mat4 Object::LocalToWorld() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                glm::scale(glm::mat4(1.0f), localScale);
  auto p = parent_.lock();
  return p ? p->LocalToWorld() * m : m;
}

glm::vec3 Object::position() const { return glm::vec3(LocalToWorld()[3]); }

// Turns the world point into the parent's space, which needs an invertible parent matrix, so no
// zero scale along the chain.
void Object::SetPosition(const glm::vec3& world) {
  auto p = parent_.lock();
  localPosition = p ? glm::vec3(glm::inverse(p->LocalToWorld()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Object::rotation() const {
  auto p = parent_.lock();
  return p ? p->rotation() * localRotation : localRotation;
}

void Object::SetRotation(const glm::quat& world) {
  auto p = parent_.lock();
  localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

void Object::Attach(const std::shared_ptr<Component>& c) {
  c->object_ = weak_from_this();
  components_.push_back(c);
  // While a scene is being built the component is attached without any hook; a later Wake runs
  // them.
  if (Engine::Get().buildingScene < 0 && activeInHierarchy()) Wake(c);
}

// Searches depth first, so a match deep under the first child wins over a direct child further on.
// The object itself isn't tested.
std::shared_ptr<Object> Object::Find(const std::string& name) const {
  for (auto& ch : children_) {
    if (ch->alive_ && ch->name_ == name) return ch;
    if (auto f = ch->Find(name)) return f;
  }
  return nullptr;
}

// ---- destroy ----

void Destroy(const std::shared_ptr<Object>& o) {
  if (!IsAlive(o) || o->destroyPending_) return;
  // Keeps a second call from queueing the same object twice.
  o->destroyPending_ = true;
  Engine::Get().QueueDestroy(o);
}

void Destroy(const std::shared_ptr<Component>& c) {
  if (!IsAlive(c) || c->destroyPending_) return;
  c->destroyPending_ = true;
  Engine::Get().QueueDestroy(c);
}

void DestroyImmediate(const std::shared_ptr<Component>& c) {
  if (!IsAlive(c)) return;
  c->StopAllCoroutines();
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
  }
  // Only a component that had its Awake gets OnDestroy. alive_ is cleared after the hooks, so they
  // still see a live component.
  if (c->awoken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  c->alive_ = false;
  if (auto o = c->gameObject()) {
    auto& v = o->components_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
  }
}

void DestroyImmediate(const std::shared_ptr<Object>& o) {
  if (!IsAlive(o)) return;
  // OnDisable reaches the whole active subtree before anything is destroyed. Children then go
  // before this object's own components.
  if (o->activeInHierarchy()) o->ActivationChanged(false);
  auto kids = o->children_;
  for (auto& ch : kids) DestroyImmediate(ch);
  auto comps = o->components_;
  for (auto& c : comps) {
    if (!c->alive_) continue;
    if (c->awoken_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    c->alive_ = false;
  }
  o->alive_ = false;
  if (auto p = o->parent_.lock()) {
    auto& ch = p->children_;
    ch.erase(std::remove(ch.begin(), ch.end(), o), ch.end());
  }
  Engine::Get().ForgetObject(o.get());
}

void DontDestroyOnLoad(const std::shared_ptr<Object>& o) {
  if (!o) return;
  // The mark applies to the whole tree from its root, even when a child is passed.
  auto root = o;
  while (auto p = root->parent()) root = p;
  std::function<void(Object&)> mark = [&](Object& x) {
    x.scene_ = Object::kPersistentScene;
    for (auto& c : x.children_) mark(*c);
  };
  mark(*root);
}

}  // namespace engine
