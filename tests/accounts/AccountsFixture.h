#pragma once
// A fresh process per accounts test: the content fixture (stepped engine, temporary data
// folder, seams filled) with the accounts' state reset and the gateway pointed at a local
// portal serving the sample tour.
#include <string>
#include <vector>

#include "../content/SyncFixture.h"
#include "accounts/AccountsState.h"
#include "engine/SecurePrefs.h"
#include "engine/platform/PlatformState.h"

class AccountsTest : public SyncTest {
 public:
  tools::portal::PortalServer portal{SourceTour()};

  void SetUp() override {
    SyncTest::SetUp();
    engine::SecurePrefs::Reload();
    engine::platform::ResetState();
    Varnok::ResetAccountsState();
    Varnok::DebugCredentials::Reset();
    scenes::ConnectSeams();
    ASSERT_TRUE(portal.Start());
    PointGatewayAt(portal.BaseUrl());
  }

  void TearDown() override {
    portal.Stop();
    Varnok::ResetAccountsState();
    engine::platform::ResetState();
    SyncTest::TearDown();
    engine::SecurePrefs::Reload();
  }

  std::vector<tools::portal::LoggedRequest> RequestsTo(const std::string& path) const {
    std::vector<tools::portal::LoggedRequest> out;
    for (auto& r : portal.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  // Seconds of app time, stepping at 1/60 s.
  static void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
  static double Now() { return engine::Delay::RealtimeNow(); }
};
