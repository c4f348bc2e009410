// GET "/generate_204": the connectivity probe's address, with a scripted status and delay
// so tests and the demo can play a slow or silent network.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "portal/PortalServer.h"

namespace tools::portal {
namespace {
// Bounded so a script cannot hold a worker for ever.
constexpr int kMaxDelayMs = 120000;

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

void PortalServer::SetProbeAnswer(ProbeAnswer answer) {
  std::lock_guard lock(mutex_);
  probe_ = answer;
}

PortalServer::ProbeAnswer PortalServer::GetProbeAnswer() const {
  std::lock_guard lock(mutex_);
  return probe_;
}

void PortalServer::RegisterProbeRoutes() {
  httplib::Server* server = http_.get();
  http_->Get("/generate_204", [this, server](const httplib::Request&, httplib::Response& res) {
    const ProbeAnswer answer = GetProbeAnswer();
    // Sleep in slices so stopping the server is not held up by a scripted silence.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
    while (std::chrono::steady_clock::now() < until && server->is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    res.status = answer.status;
    if (answer.status != 204) res.set_content(answer.status < 400 ? "ok" : "unavailable", "text/plain");
  });
  http_->Post("/test/probe", [this](const httplib::Request& req, httplib::Response& res) {
    ProbeAnswer answer = GetProbeAnswer();
    if ((req.has_param("status") && !ParseInt(req.get_param_value("status"), 100, 599, answer.status)) ||
        (req.has_param("delay_ms") && !ParseInt(req.get_param_value("delay_ms"), 0, kMaxDelayMs, answer.delayMs))) {
      res.status = 400;
      res.set_content("status 100..599, delay_ms 0..120000", "text/plain");
      return;
    }
    SetProbeAnswer(answer);
    res.status = 204;
  });
}

}  // namespace tools::portal
