/*
 * Gathers a static object registry, small value and event holders, a component search and a
 * priority ordering, along with the declarations of the colour, time and math helpers. The
 * registry is shared by the whole program, so registration has to come before lookup. The search
 * does its work in the constructor and afterwards hands out its stored lists. The remaining types
 * don't depend on one another, except that the comparer reads priorities through the sortable
 * interface.
 */
#pragma once
// Small utilities of the foundation library.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Varnok {

// Objects by the interface they were registered under; entries are never removed.
class InterfaceTable {
 public:
  // Files the object under the static type I, not its dynamic type. A lookup must therefore name
  // the same I; a base or derived type finds nothing.
  template <class I>
  static void RegisterObject(std::shared_ptr<I> obj) {
    auto& list = m_objectsByInterface[std::type_index(typeid(I))];
    if (list.empty()) list.reserve(1);
    list.emplace_back(std::move(obj));
  }
  template <class T>
  static std::shared_ptr<T> GetInterface() {
    // find rather than operator[], so that asking for an unregistered type doesn't add an empty
    // entry.
    auto it = m_objectsByInterface.find(std::type_index(typeid(T)));
    if (it == m_objectsByInterface.end() || it->second.empty()) return nullptr;
    // any_cast needs the exact stored type, which holds because RegisterObject puts a
    // shared_ptr<I> under the key of I. With several objects registered, the first one is
    // returned.
    auto* p = std::any_cast<std::shared_ptr<T>>(&it->second.front());
    return p ? *p : nullptr;
  }
  // Looks up by TInterface, then casts to TObject; gives null when nothing is registered or the
  // first object is not a TObject.
  template <class TObject, class TInterface>
  static std::shared_ptr<TObject> GetObject() {
    return std::dynamic_pointer_cast<TObject>(GetInterface<TInterface>());
  }

  // Forgets every registered object.
  static void Reset() { m_objectsByInterface.clear(); }

 private:
  static inline std::map<std::type_index, std::vector<std::any>> m_objectsByInterface;
};

template <class T>
class EventHolder {
 public:
  explicit EventHolder(engine::Delegate<void(T)> action) : Event(std::move(action)) {}
  // Does nothing when the delegate is empty, so callers need no check of their own.
  void RunEvent(T argument) {
    if (Event) Event(argument);
  }
  engine::Delegate<void(T)> Event;
};

// A pair; Tuple<>::New(a, b) makes one.
template <class T1 = void, class T2 = void>
class Tuple {
 public:
  T1 Item1;
  T2 Item2;

 private:
  // The constructor is private, so this friendship is what lets Tuple<>::New build a pair.
  friend class Tuple<void, void>;
  Tuple(T1 a, T2 b) : Item1(std::move(a)), Item2(std::move(b)) {}
};

// Tuple<> means Tuple<void, void>, whose primary form could not hold void members; this
// specialization carries the factory instead.
template <>
class Tuple<void, void> {
 public:
  template <class A, class B>
  static Tuple<A, B> New(A first, B second) {
    return Tuple<A, B>(std::move(first), std::move(second));
  }
};

// Every T under `parent` (not on `parent` itself), depth-first pre-order, found at once.
template <class T>
class RecursiveComponentFinder {
 public:
  RecursiveComponentFinder(const std::shared_ptr<engine::Object>& parent, bool getTransforms)
      : getTransforms_(getTransforms) {
    if (parent) Visit(parent);
  }
  const std::vector<std::shared_ptr<T>>& GetResults() const { return allComponents; }
  // Null when transforms were not asked for. Otherwise entry i is the object on which result i was
  // found. The pointer refers into this finder and must not outlive it.
  const std::vector<std::shared_ptr<engine::Object>>* GetTransforms() const {
    return getTransforms_ ? &allTransforms : nullptr;
  }

 private:
  void Visit(const std::shared_ptr<engine::Object>& node) {
    for (auto& child : node->children()) {
      if (auto c = child->template GetComponent<T>()) {
        allComponents.push_back(c);
        if (getTransforms_) allTransforms.push_back(child);
      }
      // Descends whether or not the child matched, so a T below an object without one is still
      // found. Children A (with child B) and C, all matching, give A, B, C.
      Visit(child);
    }
  }
  bool getTransforms_;
  std::vector<std::shared_ptr<T>> allComponents;
  std::vector<std::shared_ptr<engine::Object>> allTransforms;
};

class ISortable {
 public:
  virtual ~ISortable() = default;
  virtual int Priority() const = 0;
  virtual std::shared_ptr<engine::Object> gameObject() const = 0;
};

struct SortableComparer {
  // None sorts first; otherwise by ascending priority.
  int Compare(const ISortable* x, const ISortable* y) const {
    if (x == y) return 0;
    if (!x) return -1;
    if (!y) return 1;
    // Compares instead of subtracting, as a difference of extreme int values could overflow.
    return x->Priority() < y->Priority() ? -1 : (x->Priority() > y->Priority() ? 1 : 0);
  }
  // Strict "less than", as the standard sorts and ordered containers require; equal priorities are
  // equivalent, so in a std::set one would displace the other.
  bool operator()(const ISortable* x, const ISortable* y) const { return Compare(x, y) < 0; }
};

class HtmlParser {
 public:
  HtmlParser() = default;
};

struct ColorHelper {
  // "#RRGGBB" or "#RRGGBBAA"; anything else logs and gives opaque black.
  static engine::Color Parse(const std::string& colorString);
};

struct DateTimeHelper {
  static std::string NowInUnixFormat();
};

struct MathHelper {
  static float QuadraticEaseInOut(float time, float startValue, float destinationValue);
  // Rounds to multiples of 1/(10 * decimalPlaces), halves to even: with 2 places, to 0.05.
  static float Round(float value, int decimalPlaces);
};

}  // namespace Varnok
