/*
 * Keeps a bit mask of the conditions that hold now and tells monitors when the subset they watch
 * is completed or broken. Each requirement listens to its own source, updates IsMet and raises
 * E_Updated, which leads to CheckRequirements; that rebuilds the whole mask and tests the monitors
 * against it. The sources' delegates hold lambdas that capture the bare requirement, so Dispose
 * must run before a requirement is released.
 */
#include "Networking/NetStates/NetActionRequirements.h"

#include <algorithm>

#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionContentLink.h"
#include "records/LoginPlugin/UserInfo.h"

namespace Networking {

namespace {
using Requirement = NetActionRequirements::NetActionRequirement;

// This does not test HasLiveInstance; a monitor that needs a live login has to watch UserLoggedIn
// as well.
bool HasSpaceId() {
  auto user = Varnok::UserInfo::Instance();
  return user && user->MainOrganization && !user->MainOrganization->SpaceId.empty();
}

class GalleriesDownloadedRequirement : public Requirement {
 public:
  GalleriesDownloadedRequirement() {
    // With no task counter set, nothing is taken to be loading and the condition starts as met.
    IsMet = !SessionContentLink::ContentLoaderCurrentTasks || SessionContentLink::ContentLoaderCurrentTasks() == 0;
    _started = SessionContentLink::E_LoadingStarted.Add([this] {
      // E_Updated follows each start, even when the condition was already unmet; the monitors' own
      // flag keeps them from repeating an event.
      IsMet = false;
      E_Updated();
    });
    _finished = SessionContentLink::E_LoadingFinished.Add([this] {
      IsMet = true;
      E_Updated();
    });
  }
  NetActionRequirementType Type() const override { return NetActionRequirementType::GalleriesDownloaded; }
  void Dispose() override {
    SessionContentLink::E_LoadingStarted.Remove(_started);
    SessionContentLink::E_LoadingFinished.Remove(_finished);
  }

 private:
  engine::CallbackKey _started, _finished;
};

// Only the lobby itself counts: entering a room changes the state from InLobby to InRoom and makes
// this unmet.
class LobbyConnectionRequirement : public Requirement {
 public:
  LobbyConnectionRequirement() {
    IsMet = NetStateManager::CurrentStateType() == NetStateType::InLobby;
    _changed = NetStateManager::E_StateChanged.Add([this](NetStateType state) {
      if (state == NetStateType::InLobby) SetAsMet();
      else SetAsNotMet();
    });
  }
  NetActionRequirementType Type() const override { return NetActionRequirementType::LobbyConnection; }
  void Dispose() override { NetStateManager::E_StateChanged.Remove(_changed); }

 private:
  engine::CallbackKey _changed;
};

class UserLoggedInRequirement : public Requirement {
 public:
  UserLoggedInRequirement() {
    // An offline restore of the stored user is for viewing only.
    IsMet = Varnok::UserInfo::HasLiveInstance();
    // Both user requirements listen to E_Set, so one login may run CheckRequirements twice: from 3
    // the mask may go to 11 (+ 8) and then to 27 (+ 16).
    _set = Varnok::UserInfo::E_Set.Add([this] {
      if (Varnok::UserInfo::HasLiveInstance()) SetAsMet();
      else SetAsNotMet();
    });
  }
  NetActionRequirementType Type() const override { return NetActionRequirementType::UserLoggedIn; }
  void Dispose() override { Varnok::UserInfo::E_Set.Remove(_set); }

 private:
  engine::CallbackKey _set;
};

class SpaceIdRequirement : public Requirement {
 public:
  SpaceIdRequirement() {
    IsMet = HasSpaceId();
    _set = Varnok::UserInfo::E_Set.Add([this] {
      if (HasSpaceId()) SetAsMet();
      else SetAsNotMet();
    });
  }
  NetActionRequirementType Type() const override { return NetActionRequirementType::SpaceId; }
  void Dispose() override { Varnok::UserInfo::E_Set.Remove(_set); }

 private:
  engine::CallbackKey _set;
};
}  // namespace

// E_Updated is raised only on a real change, so repeated reports of the same state cost no pass
// over the monitors.
void Requirement::SetAsMet() {
  if (IsMet) return;
  IsMet = true;
  E_Updated();
}

void Requirement::SetAsNotMet() {
  if (!IsMet) return;
  IsMet = false;
  E_Updated();
}

std::shared_ptr<Requirement> Requirement::GalleriesDownloaded() { return std::make_shared<GalleriesDownloadedRequirement>(); }
// The manager passed in is not used; the requirement reads the static state and event of
// NetStateManager.
std::shared_ptr<Requirement> Requirement::LobbyConnection(const std::shared_ptr<NetStateManager>&) {
  return std::make_shared<LobbyConnectionRequirement>();
}
std::shared_ptr<Requirement> Requirement::UserLoggedIn() { return std::make_shared<UserLoggedInRequirement>(); }
std::shared_ptr<Requirement> Requirement::SpaceIdPresent() { return std::make_shared<SpaceIdRequirement>(); }

NetActionRequirementsMonitor::NetActionRequirementsMonitor(int32_t monitored, engine::Callback<void()> onMet,
                                                           engine::Callback<void()> onNotMet,
                                                           engine::Callback<void()> onMetFirstTime)
    : m_monitoredRequirements(monitored) {
  if (onMet) E_RequirementsMet += onMet;
  if (onNotMet) E_RequirementsNotMet += onNotMet;
  if (onMetFirstTime) E_RequirementsMetFirstTime += onMetFirstTime;
}

void NetActionRequirementsMonitor::TestRequirements(int32_t met) {
  // Bits outside the subset are ignored: for a monitor of 10 (2 + 8), a mask of 11 gives 10 and
  // passes, while 9 gives 8 and fails. A subset of 0 passes with any mask.
  bool all = (met & m_monitoredRequirements) == m_monitoredRequirements;
  if (!all) {
    if (AreRequirementsMet) FlagRequirementsNotMet();
    return;
  }
  if (!AreRequirementsMet) FlagRequirementsMet();
}

void NetActionRequirementsMonitor::FlagRequirementsMet() {
  // Set before the events, so a callback that causes another test with the mask still complete
  // does not raise them again.
  AreRequirementsMet = true;
  if (!RequirementsMetOnce) {
    RequirementsMetOnce = true;
    E_RequirementsMetFirstTime();
  }
  E_RequirementsMet();
}

void NetActionRequirementsMonitor::FlagRequirementsNotMet() {
  AreRequirementsMet = false;
  E_RequirementsNotMet();
}

void NetActionRequirementsMonitor::Dispose() {
  E_RequirementsMet.Clear();
  E_RequirementsNotMet.Clear();
  E_RequirementsMetFirstTime.Clear();
}

void NetActionRequirements::InitializeInstance() {
  m_netStateManager = NetStateManager::Instance();
  SetCurrentlyMetRequirements(0);
  AddRequirement(NetActionRequirement::GalleriesDownloaded());
  AddRequirement(NetActionRequirement::LobbyConnection(m_netStateManager));
  AddRequirement(NetActionRequirement::UserLoggedIn());
  AddRequirement(NetActionRequirement::SpaceIdPresent());
  // The requirements took their start values in their constructors, before anyone listened, so
  // this one pass collects them.
  CheckRequirements();
}

void NetActionRequirements::AddMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor) {
  m_monitors.push_back(monitor);
  // A subset already met raises the monitor's events inside this call, so whatever its callbacks
  // use must be ready before it is added.
  monitor->TestRequirements(CurrentlyMetRequirements());
}

void NetActionRequirements::RemoveMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor) {
  m_monitors.erase(std::remove(m_monitors.begin(), m_monitors.end(), monitor), m_monitors.end());
}

void NetActionRequirements::UpdateMonitor(const std::shared_ptr<NetActionRequirementsMonitor>& monitor) {
  monitor->TestRequirements(CurrentlyMetRequirements());
}

void NetActionRequirements::AddRequirement(const std::shared_ptr<NetActionRequirement>& requirement) {
  requirement->E_Updated += engine::Bind(this, &NetActionRequirements::CheckRequirements);
  m_connectionRequirements.push_back(requirement);
}

void NetActionRequirements::RemoveRequirement(const std::shared_ptr<NetActionRequirement>& requirement) {
  m_connectionRequirements.erase(std::remove(m_connectionRequirements.begin(), m_connectionRequirements.end(), requirement),
                                 m_connectionRequirements.end());
  requirement->E_Updated -= engine::Bind(this, &NetActionRequirements::CheckRequirements);
  requirement->Dispose();
}

void NetActionRequirements::CheckRequirements() {
  int32_t met = 0;
  for (auto& r : m_connectionRequirements)
    if (r->IsMet) met |= r->Type();
  SetCurrentlyMetRequirements(met);
  auto monitors = m_monitors;  // a monitor may add or remove monitors while it runs
  // The mask is read anew for each monitor: if a callback caused a nested check, the remaining
  // ones get its newer result.
  for (auto& m : monitors) m->TestRequirements(CurrentlyMetRequirements());
}

// A second call finds the list empty and does nothing, as when OnDestroy follows an explicit
// Dispose.
void NetActionRequirements::Dispose() {
  for (auto& r : m_connectionRequirements) {
    r->E_Updated -= engine::Bind(this, &NetActionRequirements::CheckRequirements);
    r->Dispose();
  }
  m_connectionRequirements.clear();
}

}  // namespace Networking
