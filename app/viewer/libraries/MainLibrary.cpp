/*
 * Routes each item to the sub-library of its kind while keeping a flat list of all items in order
 * of arrival. Add and Remove both pick the sub-library through the item's current ViewableType, so
 * that kind has to stay the same while the item is held.
 */
#include "viewer/libraries/MainLibrary.h"

#include <algorithm>
#include <stdexcept>

namespace Varnok::Pano {

MainLibrary::MainLibrary()
    : m_galleries(std::make_shared<Varnok::Pano::GalleryLibrary>()),
      m_panos(std::make_shared<Varnok::Pano::PanoLibrary>()),
      m_videoPanos(std::make_shared<Varnok::Pano::VideoPanoLibrary>()),
      m_projects(std::make_shared<Varnok::Pano::ProjectLibrary>()) {
  libraries = {{ViewableType::Gallery, m_galleries.get()},
               {ViewableType::Pano, m_panos.get()},
               {ViewableType::VideoPano, m_videoPanos.get()},
               {ViewableType::Project, m_projects.get()}};
}

Library<ViewableContent>& MainLibrary::operator[](Varnok::Pano::ViewableType type) const {
  for (auto& [kind, library] : libraries)
    if (kind == type) return *library;
  throw std::out_of_range("no library for that ViewableType");
}

MainLibrary::Item MainLibrary::GetElement(const std::string& id) const {
  for (auto& item : content)
    if (item && item->Id() == id) return item;
  return nullptr;
}

// The sub-library goes first: a kind without one throws before the flat list or this library's
// handlers are touched. The item must not be null.
void MainLibrary::Add(const Item& item) {
  (*this)[item->ViewableType()].Add(item);
  content.push_back(item);
  CallOnElementAddedEvents(item);
}

bool MainLibrary::Remove(const Item& item) {
  if (!item) return false;
  CallOnElementRemovalEvents(item);
  (*this)[item->ViewableType()].Remove(item);
  auto it = std::find(content.begin(), content.end(), item);
  const bool removed = it != content.end();
  if (removed) content.erase(it);
  CallOnElementRemovedEvents();
  return removed;
}

void MainLibrary::RemoveAll() {
  for (auto i = content.size(); i-- > 0;) {
    if (i >= content.size()) continue;  // a removal handler may have removed more
    // A copy, not a reference, since Remove erases this slot while still using the item.
    auto item = content[i];
    if (item && item->Attribute != ContentAttribute::Hidden && item->Source != ViewableSource::LocalStorage)
      Remove(item);
  }
}

std::vector<MainLibrary::Item> MainLibrary::GetEnumerator() const {
  std::vector<Item> all;
  for (auto& [kind, library] : libraries) {
    auto items = library->GetEnumerator();
    all.insert(all.end(), items.begin(), items.end());
  }
  // With ViewOrder 2 for a gallery, 1 for a pano and 2 for a project, the result is pano, gallery,
  // project.
  std::stable_sort(all.begin(), all.end(), [](const Item& a, const Item& b) { return a->ViewOrder < b->ViewOrder; });
  return all;
}

}  // namespace Varnok::Pano
