#pragma once
// The loading spinner: shown (its object active) while any of its lock bits is set.
#include <cstdint>

#include "engine/Object.h"

namespace Varnok {

class LoadingCircle : public engine::Component {
 public:
  enum LoadingLock : int32_t {
    Login = 1,
    ContentDownload = 2,
    ThumbnailsDownload = 4,
    MagicCodeResolution = 8,
    ContentSyncWasInit = 16,
  };
  // The object shown while locked (its own when unset).
  std::shared_ptr<engine::Object> Spinner;

  void RunForProcess(int32_t bits) {
    m_locks |= bits;
    Refresh();
  }
  void RemoveLock(int32_t bits) {
    m_locks &= ~bits;
    Refresh();
  }
  int32_t Locks() const { return m_locks; }
  bool IsShown() const { return m_locks != 0; }

 private:
  void Refresh() {
    if (Spinner) Spinner->SetActive(m_locks != 0);
  }
  int32_t m_locks = 0;
};

}  // namespace Varnok
