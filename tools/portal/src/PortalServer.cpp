/*
 * Runs an HTTP server on the loopback address and keeps a record of what it was asked. Start
 * builds the server with its hooks and routes, then binds and begins accepting; Stop undoes this
 * and leaves the object ready for another Start. A request passes through its route handler, then
 * Record, then WriteLogLine. These run on the server's threads, so requests_ and logFile_ are
 * guarded by mutex_.
 */
#include "portal/PortalServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "toolserver/LocalServer.h"

namespace tools::portal {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::optional<std::string> LoggedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoreCase(key, name)) return value;
  return std::nullopt;
}

PortalServer::PortalServer(std::string root) : root_(std::move(root)) {}

PortalServer::~PortalServer() { Stop(); }

bool PortalServer::Start(int port) {
  if (http_) return false;
  stopping_ = false;
  auto http = std::make_unique<httplib::Server>();
  // One exchange per connection: an idle kept-alive connection would hold a worker and
  // make Stop() wait out its keep-alive time.
  http->set_keep_alive_max_count(1);
  tools::AllowAddressReuse(*http);
  // Runs for every answer (routed or not), after the body was read and before it is sent.
  http->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) { Record(req); });
  http->set_logger([this](const httplib::Request& req, const httplib::Response& res) { WriteLogLine(req, res); });
  // RegisterRoutes adds its handlers through http_, so the member has to be set first; a failed
  // bind below clears it again so that Start can be retried.
  http_ = std::move(http);
  RegisterRoutes();

  const int bound = tools::BindLoopback(*http_, port);
  if (bound <= 0) {
    http_.reset();
    return false;
  }
  port_ = bound;
  return tools::RunAcceptLoop(*http_, thread_);
}

void PortalServer::Stop() {
  if (!http_) return;
  stopping_ = true;  // releases stalled answers
  http_->stop();
  // Joining before the reset keeps the server alive while its accept thread still uses it.
  if (thread_.joinable()) thread_.join();
  http_.reset();
  port_ = 0;
  stopping_ = false;
}

bool PortalServer::IsRunning() const { return http_ && http_->is_running(); }

int PortalServer::Port() const { return port_; }

std::string PortalServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool PortalServer::SetLogFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  // The old log closes first, so a path that cannot be opened leaves logging off, as an empty path
  // does.
  logFile_.reset();
  if (path.empty()) return true;
  logFile_.reset(std::fopen(path.c_str(), "a"));
  return logFile_ != nullptr;
}

void PortalServer::Record(const httplib::Request& req) {
  LoggedRequest entry;
  entry.method = req.method;
  entry.path = req.path;
  if (auto q = req.target.find('?'); q != std::string::npos) entry.query = req.target.substr(q + 1);
  for (const auto& [key, value] : req.headers) entry.headers.emplace_back(key, value);
  entry.body = req.body;
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(entry));
}

void PortalServer::WriteLogLine(const httplib::Request& req, const httplib::Response& res) {
  std::lock_guard lock(mutex_);
  if (!logFile_) return;
  std::fprintf(logFile_.get(), "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
  std::fflush(logFile_.get());
}

std::vector<LoggedRequest> PortalServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void PortalServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void PortalServer::RegisterRoutes() {
  RegisterGeolocationRoutes();
  RegisterAccountRoutes();
  RegisterProbeRoutes();
  // httplib tries handlers in the order they were added, and the tour's POST pattern matches every
  // path. POST routes such as "/test/probe" must therefore be added before it.
  RegisterTourRoutes();
  RegisterLinkRoutes();
}

}  // namespace tools::portal
