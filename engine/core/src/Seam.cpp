#include "engine/Seam.h"

#include <algorithm>
#include <mutex>

namespace engine {
namespace {
struct Registry {
  std::mutex mutex;
  std::vector<const SeamBase*> seams;
};
// Made on first use, so seams of any translation unit can register during static start-up,
// and outlives them all.
Registry& Seams() {
  static Registry* registry = new Registry;
  return *registry;
}
}  // namespace

SeamBase::SeamBase(const char* name) : name_(name) {
  auto& r = Seams();
  std::lock_guard lock(r.mutex);
  r.seams.push_back(this);
}

SeamBase::~SeamBase() {
  auto& r = Seams();
  std::lock_guard lock(r.mutex);
  r.seams.erase(std::remove(r.seams.begin(), r.seams.end(), this), r.seams.end());
}

std::vector<const SeamBase*> AllSeams() {
  auto& r = Seams();
  std::lock_guard lock(r.mutex);
  return r.seams;
}

std::vector<std::string> EmptySeams() {
  std::vector<std::string> names;
  for (const auto* seam : AllSeams()) {
    if (!seam->Filled()) names.emplace_back(seam->Name());
  }
  return names;
}

}  // namespace engine
