#pragma once
// Lock sets: independent parts of the app lock one thing for their own reasons
// without undoing each other's locks.
#include <cstdint>

namespace Varnok {

// Reasons for a lock (flags).
enum class Locks : int32_t {
  None = 0,
  PanoLoading = 1,
  SpectateMode = 2,
  ViewingFloorPlan = 4,
  Tutorial = 8,
  ContentSyncWasInit = 16,  // until the first synchronisation query has ended
};
constexpr Locks operator|(Locks a, Locks b) { return static_cast<Locks>(static_cast<int32_t>(a) | static_cast<int32_t>(b)); }
constexpr Locks operator&(Locks a, Locks b) { return static_cast<Locks>(static_cast<int32_t>(a) & static_cast<int32_t>(b)); }
constexpr Locks operator~(Locks a) { return static_cast<Locks>(~static_cast<int32_t>(a)); }

class ILockable {
 public:
  virtual ~ILockable() = default;
  virtual bool IsLocked() const = 0;
  virtual void Lock(Locks locks) = 0;
  virtual void Unlock(Locks unlocks) = 0;
};

// The type is named in full inside the class: its member Locks() hides it there.
class Locker : public ILockable {
 public:
  // Any bit set, read as a signed 32-bit number greater than 0.
  bool IsLocked() const override { return static_cast<int32_t>(m_locks) > 0; }
  void Lock(Varnok::Locks locks) override { m_locks = m_locks | locks; }
  void Unlock(Varnok::Locks unlocks) override { m_locks = m_locks & ~unlocks; }
  // The current set.
  Varnok::Locks Locks() const { return m_locks; }

 private:
  Varnok::Locks m_locks = Varnok::Locks::None;
};

}  // namespace Varnok
