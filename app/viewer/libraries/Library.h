#pragma once
// The content libraries' common shape: three events and the collection operations.
//
// Events are raised through ActionExtentions::InvokeIfNotNull, in subscription order:
// E_OnElementAdded after an item was added, E_OnElementRemoval before an item is removed,
// E_OnElementRemoved after an item was removed. Libraries accept duplicates and never
// check ids; lookups by id take the first match in insertion order (ordinal equality).
// Main thread only; subscriptions are not synchronised.
#include <memory>
#include <vector>

#include "foundation/Extensions/ActionExtentions.h"
#include "engine/Delegate.h"

namespace Varnok::Pano {

template <class T>
class Library {
 public:
  using Item = std::shared_ptr<T>;
  virtual ~Library() = default;

  engine::Delegate<void(const Item&)> E_OnElementAdded;
  engine::Delegate<void(const Item&)> E_OnElementRemoval;
  engine::Delegate<void()> E_OnElementRemoved;

  virtual void CallOnElementAddedEvents(const Item& item) { ActionExtentions::InvokeIfNotNull(E_OnElementAdded, item); }
  virtual void CallOnElementRemovalEvents(const Item& item) {
    ActionExtentions::InvokeIfNotNull(E_OnElementRemoval, item);
  }
  virtual void CallOnElementRemovedEvents() { ActionExtentions::InvokeIfNotNull(E_OnElementRemoved); }

  virtual int Count() const = 0;
  virtual void Add(const Item& item) = 0;
  // Whether the item was there.
  virtual bool Remove(const Item& item) = 0;
  virtual void RemoveAll() = 0;
  // A copy, taken when called.
  virtual std::vector<Item> GetEnumerator() const = 0;
};

}  // namespace Varnok::Pano
