#pragma once
// The gallery-document fixture's galleries by id, project galleries included (the way
// the synchroniser keeps them). Header-only; the test links app_content.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "records/Remote/RemoteData.h"

namespace testsupport {

using GalleryTable = std::map<std::string, std::shared_ptr<RemoteGallery>>;

inline GalleryTable AllGalleries(const RemoteData& data) {
  GalleryTable out;
  for (auto& g : Items(data.Galleries)) out[g->Id] = g;
  std::function<void(const RemoteProject&)> walk = [&](const RemoteProject& p) {
    for (auto& g : Items(p.Galleries())) out[g->Id] = g;
    for (auto& sub : Items(p.Projects())) walk(*sub);
  };
  for (auto& p : Items(data.Projects)) walk(*p);
  return out;
}

}  // namespace testsupport
