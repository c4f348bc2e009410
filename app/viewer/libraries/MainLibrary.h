#pragma once
// Every top-level content item of the viewer scene, in the order it was added, sorted into
// one sub-library per ViewableType. The content manager adds and removes content only
// through it.
//
// Add: the sub-library of the item's kind adds it (for panos: constellation set-up, the
// constellation notifications, the pano library's events), then the flat list, then this
// library's added event. Remove: this library's removal event, the sub-library's removal
// (dismissing panos and galleries), the flat list, this library's removed event.
// Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "viewer/libraries/GalleryLibrary.h"
#include "viewer/libraries/Library.h"
#include "viewer/libraries/PanoLibrary.h"
#include "viewer/libraries/ProjectLibrary.h"

namespace Varnok::Pano {

class MainLibrary : public Library<ViewableContent> {
 public:
  // Galleries, panos, video panos, projects: registration order, also of the enumeration.
  MainLibrary();

  Library<ViewableContent>& operator[](Varnok::Pano::ViewableType type) const;
  const Item& operator[](int index) const { return content.at(static_cast<size_t>(index)); }
  Varnok::Pano::GalleryLibrary& Galleries() const { return *m_galleries; }
  Varnok::Pano::PanoLibrary& Panos() const { return *m_panos; }
  Varnok::Pano::VideoPanoLibrary& VideoPanos() const { return *m_videoPanos; }
  Varnok::Pano::ProjectLibrary& Projects() const { return *m_projects; }

  int Count() const override { return static_cast<int>(content.size()); }
  // The first item of the flat list with that id, or none.
  Item GetElement(const std::string& id) const;
  void Add(const Item& item) override;
  // Nothing for none. Whether the item was in the flat list.
  bool Remove(const Item& item) override;
  // From last to first, every item that is not Hidden and not from LocalStorage.
  void RemoveAll() override;
  // The sub-libraries' items in registration order, then stably sorted by ViewOrder.
  std::vector<Item> GetEnumerator() const override;

  const std::vector<Item>& Items() const { return content; }

 private:
  std::shared_ptr<Varnok::Pano::GalleryLibrary> m_galleries;
  std::shared_ptr<Varnok::Pano::PanoLibrary> m_panos;
  std::shared_ptr<Varnok::Pano::VideoPanoLibrary> m_videoPanos;
  std::shared_ptr<Varnok::Pano::ProjectLibrary> m_projects;
  std::vector<std::pair<Varnok::Pano::ViewableType, Library<ViewableContent>*>> libraries;
  std::vector<Item> content;
};

}  // namespace Varnok::Pano
