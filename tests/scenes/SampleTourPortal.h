#pragma once
// The local portal serving a fresh copy of the sample tour, for the scene tests that sync it.
// The copy is made at construction, so a test may edit the tour's files before Start.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "portal/PortalServer.h"
#include "support/TempDir.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

struct SampleTourPortal {
  testsupport::TempDir dir;
  std::string tour = dir / "tour";
  std::unique_ptr<tools::portal::PortalServer> server;

  SampleTourPortal() {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", tour,
                          std::filesystem::copy_options::recursive);
  }

  // Serves the tour and lets the sync loop pass every second; the server, or none when it
  // did not start.
  tools::portal::PortalServer* Start() {
    server = std::make_unique<tools::portal::PortalServer>(tour);
    if (!server->Start()) return nullptr;
    Varnok::RemoteContentLoaderV2::MinSyncLoopInterval = 1;
    return server.get();
  }
  void Stop() {
    if (server) server->Stop();
  }

  // The text of "Settings/AppSettings.json" that points the viewer at this portal, with
  // `extra`'s keys besides.
  std::string AppSettings(nlohmann::json extra = nlohmann::json::object()) const {
    extra["GatewayUrl"] = server->BaseUrl();
    extra["GatewayKey"] = tools::portal::PortalServer::kDefaultKey;
    extra["GatewayAppId"] = tools::portal::PortalServer::kDefaultAppId;
    return extra.dump();
  }
};
