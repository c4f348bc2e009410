#pragma once
// What the memory manager's queue and loader read of the manager that owns them; the
// manager implements it, so neither needs the manager itself.
#include <memory>
#include <vector>

namespace Varnok::Pano {

class Pano;

class PanoMemoryState {
 public:
  using PanoRef = std::shared_ptr<Varnok::Pano::Pano>;
  using PanoList = std::vector<PanoRef>;

  virtual const PanoList& ImportantPanos() const = 0;
  virtual bool IsImportant(const PanoRef& pano) const = 0;
  virtual bool IsLoadingSpaceAvailbale() const = 0;

 protected:
  ~PanoMemoryState() = default;
};

}  // namespace Varnok::Pano
