/*
 * Serves code that must wait until several conditions hold at once, such as being in the lobby
 * with a logged-in user. Such code builds a monitor from an OR of type flags and its callbacks and
 * hands it to AddMonitor, which tests it at once and keeps it until RemoveMonitor. The
 * requirements are held by shared pointer, and their subscriptions end in Dispose.
 */
#pragma once
// Conditions network actions can wait for. One live requirement per condition watches its
// source; the met ones fold into one set of flags, and every new set goes to the monitors,
// each of which raises its events when its own subset becomes met or stops being met.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Networking {

class NetStateManager;

// Each condition is a single bit, so a set of them is an OR in an int32_t. A new one needs a free
// bit and a place in kAllNetActionRequirements, or CurrentlyNotMetRequirements leaves it out.
enum NetActionRequirementType : int32_t {
  None = 0,
  GalleriesDownloaded = 1,
  LobbyConnection = 2,
  UserLoggedIn = 8,
  SpaceId = 16,
};
inline constexpr int32_t kAllNetActionRequirements = GalleriesDownloaded | LobbyConnection | UserLoggedIn | SpaceId;

class NetActionRequirementsMonitor {
 public:
  NetActionRequirementsMonitor(int32_t monitoredRequirements, engine::Callback<void()> onMet = {},
                               engine::Callback<void()> onNotMet = {}, engine::Callback<void()> onMetFirstTime = {});

  int32_t m_monitoredRequirements = 0;
  engine::Delegate<void()> E_RequirementsMet, E_RequirementsNotMet, E_RequirementsMetFirstTime;
  // The result of the last test; a test raises events only when its result differs from this.
  bool AreRequirementsMet = false;
  // Stays true once set, so the first-time event comes at most once per monitor.
  bool RequirementsMetOnce = false;

  void TestRequirements(int32_t metRequirements);
  void FlagRequirementsMet();
  void FlagRequirementsNotMet();
  // Drops the subscribers only: the flags stay, and so does the monitor's place in a list that
  // holds it.
  void Dispose();
};

class NetActionRequirements : public Varnok::MonoSingleton<NetActionRequirements> {
 public:
  class NetActionRequirement {
   public:
    virtual ~NetActionRequirement() = default;
    engine::Delegate<void()> E_Updated;
    bool IsMet = false;
    virtual NetActionRequirementType Type() const = 0;
    virtual void Dispose() {}
    void SetAsMet();
    void SetAsNotMet();

    static std::shared_ptr<NetActionRequirement> GalleriesDownloaded();
    static std::shared_ptr<NetActionRequirement> LobbyConnection(const std::shared_ptr<NetStateManager>& netStateManager);
    static std::shared_ptr<NetActionRequirement> UserLoggedIn();
    static std::shared_ptr<NetActionRequirement> SpaceIdPresent();
  };

  std::shared_ptr<NetStateManager> m_netStateManager;
  std::vector<std::shared_ptr<NetActionRequirement>> m_connectionRequirements;
  std::vector<std::shared_ptr<NetActionRequirementsMonitor>> m_monitors;

  int32_t CurrentlyMetRequirements() const { return _met; }
  int32_t CurrentlyNotMetRequirements() const { return _notMet; }
  void SetCurrentlyMetRequirements(int32_t met) {
    _met = met;
    // With 9 met (1 + 8) this leaves 27 - 9 = 18, the bits 2 and 16.
    _notMet = kAllNetActionRequirements & ~met;
  }

  void AddMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor);
  void RemoveMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor);
  void UpdateMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor);
  void AddRequirement(const std::shared_ptr<NetActionRequirement>& requirement);
  void RemoveRequirement(const std::shared_ptr<NetActionRequirement>& requirement);
  void CheckRequirements();
  void Dispose();
  void OnDestroy() override { Dispose(); }

 protected:
  void InitializeInstance() override;

 private:
  int32_t _met = 0, _notMet = kAllNetActionRequirements;
};

}  // namespace Networking
