#pragma once
// Loaded content of one kind, in insertion order, with typed events of its own raised
// right after the corresponding Library<ViewableContent> events. Removing an item does
// not dismiss it here (the pano and gallery libraries do); removal events are raised also
// for an item that is not in the library.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/requests/Request.h"
#include "viewer/content_model/ViewableContent.h"
#include "viewer/libraries/Library.h"

namespace Varnok::Pano {

template <class T>
class ContentLibrary : public Library<ViewableContent> {
 public:
  using Typed = std::shared_ptr<T>;
  using Library<ViewableContent>::Item;

  // Typed events; the untyped ones are Library<ViewableContent>'s.
  engine::Delegate<void(const Typed&)> E_OnElementAdded;
  engine::Delegate<void(const Typed&)> E_OnElementRemoval;
  engine::Delegate<void()> E_OnElementRemoved;

  Library<ViewableContent>& AsLibrary() { return *this; }

  void CallOnElementAddedEvents(const Item& item) override {
    Library<ViewableContent>::CallOnElementAddedEvents(item);
    ActionExtentions::InvokeIfNotNull(E_OnElementAdded, std::static_pointer_cast<T>(item));
  }
  void CallOnElementRemovalEvents(const Item& item) override {
    Library<ViewableContent>::CallOnElementRemovalEvents(item);
    ActionExtentions::InvokeIfNotNull(E_OnElementRemoval, std::static_pointer_cast<T>(item));
  }
  void CallOnElementRemovedEvents() override {
    Library<ViewableContent>::CallOnElementRemovedEvents();
    ActionExtentions::InvokeIfNotNull(E_OnElementRemoved);
  }

  int Count() const override { return static_cast<int>(content.size()); }

  // The item as a T; an item of another kind throws InvalidCastError.
  void Add(const Item& item) override { Add(Cast(item)); }
  virtual void Add(const Typed& item) {
    content.push_back(item);
    CallOnElementAddedEvents(item);
  }
  // Records of a kind derived from T.
  template <class U, std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>, int> = 0>
  void Add(const std::shared_ptr<U>& item) {
    Add(Typed(item));
  }
  bool Remove(const Item& item) override { return Remove(Cast(item)); }
  virtual bool Remove(const Typed& item) {
    CallOnElementRemovalEvents(item);
    const bool removed = Erase(item);
    CallOnElementRemovedEvents();
    return removed;
  }
  template <class U, std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>, int> = 0>
  bool Remove(const std::shared_ptr<U>& item) {
    return Remove(Typed(item));
  }
  // Removes, over a snapshot, every item that is neither Hidden nor predefined.
  void RemoveAll() override {
    auto snapshot = content;
    for (auto& item : snapshot)
      if (item && item->Attribute != ContentAttribute::Hidden && !item->IsPredefined()) Remove(item);
  }
  // None for an empty id.
  virtual Typed Get(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (auto& item : content)
      if (item && item->Id() == id) return item;
    return nullptr;
  }

  const Typed& operator[](size_t index) const { return content.at(index); }
  std::vector<Item> GetEnumerator() const override { return std::vector<Item>(content.begin(), content.end()); }
  // The live list.
  const std::vector<Typed>& Items() const { return content; }
  typename std::vector<Typed>::const_iterator begin() const { return content.begin(); }
  typename std::vector<Typed>::const_iterator end() const { return content.end(); }

 protected:
  static Typed Cast(const Item& item) {
    auto typed = std::dynamic_pointer_cast<T>(item);
    if (item && !typed) throw InvalidCastError();
    return typed;
  }
  // Removes the first occurrence.
  bool Erase(const Typed& item) {
    auto it = std::find(content.begin(), content.end(), item);
    if (it == content.end()) return false;
    content.erase(it);
    return true;
  }

  std::vector<Typed> content;
};

}  // namespace Varnok::Pano
