#pragma once
// A content library of panoramics that keeps their constellations current: a pano added
// has its constellation resolved against the panos already there and subscribed to the
// library's addition and removal notifications (so it also hears of its own addition);
// a pano removed is unsubscribed first, and the others drop it. Removing dismisses.
#include <memory>
#include <string>
#include <vector>

#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/ContentLibrary.h"

namespace Varnok::Pano {

template <class T>
class PanoramicLibrary : public ContentLibrary<T> {
 public:
  using Base = ContentLibrary<T>;
  using typename Base::Item;
  using typename Base::Typed;
  using Base::Add;
  using Base::Remove;
  using Notification = engine::Delegate<void(const std::shared_ptr<PanoramicContent>&)>;

  Notification e_constellationUpdateOnAddition;
  Notification e_constellationUpdateOnRemoval;

  void Add(const Typed& pano) override {
    SetupAddedPano(pano);
    this->content.push_back(pano);
    ActionExtentions::InvokeIfNotNull(e_constellationUpdateOnAddition, std::shared_ptr<PanoramicContent>(pano));
    this->CallOnElementAddedEvents(pano);
  }

  virtual void SetupAddedPano(const Typed& pano) {
    if (!pano || !pano->Constellation) return;
    auto& constellation = pano->Constellation;
    constellation->Setup(Panoramics());
    std::weak_ptr<PanoConstellation> weak = constellation;
    e_constellationUpdateOnAddition.Add(typename Notification::CallbackType(
        [weak](const std::shared_ptr<PanoramicContent>& added) {
          if (auto c = weak.lock()) c->UpdateOnPanoAdded(added);
        },
        AddedKey(*constellation)));
    e_constellationUpdateOnRemoval.Add(typename Notification::CallbackType(
        [weak](const std::shared_ptr<PanoramicContent>& removed) {
          if (auto c = weak.lock()) c->UpdateOnPanoRemoved(removed);
        },
        RemovedKey(*constellation)));
  }

  bool Remove(const Typed& pano) override {
    if (pano && pano->Constellation) {
      e_constellationUpdateOnAddition.Remove(AddedKey(*pano->Constellation));
      e_constellationUpdateOnRemoval.Remove(RemovedKey(*pano->Constellation));
      ActionExtentions::InvokeIfNotNull(e_constellationUpdateOnRemoval, std::shared_ptr<PanoramicContent>(pano));
    }
    this->CallOnElementRemovalEvents(pano);
    const bool removed = this->Erase(pano);
    if (pano) pano->Dismiss();
    this->CallOnElementRemovedEvents();
    return removed;
  }

  bool TryGetPanoById(const std::string& id, Typed& pano) const {
    for (auto& item : this->content)
      if (item && item->Id() == id) {
        pano = item;
        return true;
      }
    pano = nullptr;
    return false;
  }
  bool TryGetPanoById(const std::string& id, std::shared_ptr<PanoramicContent>& pano) const {
    Typed typed;
    const bool found = TryGetPanoById(id, typed);
    pano = typed;
    return found;
  }

  std::vector<std::shared_ptr<PanoramicContent>> Panoramics() const {
    return std::vector<std::shared_ptr<PanoramicContent>>(this->content.begin(), this->content.end());
  }

 private:
  // The keys a subscription of that constellation's handler is known by.
  static engine::CallbackKey AddedKey(PanoConstellation& c) {
    return engine::Bind(&c, &PanoConstellation::UpdateOnPanoAdded).key();
  }
  static engine::CallbackKey RemovedKey(PanoConstellation& c) {
    return engine::Bind(&c, &PanoConstellation::UpdateOnPanoRemoved).key();
  }
};

}  // namespace Varnok::Pano
