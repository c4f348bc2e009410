// The accounts: device pairing by code, the device sign-in and the sessions it opens, and
// the admin route that stands for a person confirming a code in the portal.
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "portal/PortalServer.h"

namespace tools::portal {

namespace {

void Json(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// The code goes into the body only; the caller picks the HTTP status itself. That split lets
// "/restLogin" report 403 inside an HTTP 200 answer, and lets the exchange route start from this
// record and overwrite its fields.
nlohmann::ordered_json Failure(int status, const std::string& message) {
  nlohmann::ordered_json j;
  j["Message"] = message;
  j["UrlRedirect"] = nullptr;
  j["Status"] = "ERROR";
  j["StatusCode"] = status;
  return j;
}

// Exact text match: the IPv4 and IPv6 loopback addresses, and the IPv4 one as an IPv6 socket
// reports it. Another 127.x.x.x address is refused.
bool IsLoopbackPeer(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

std::string DefaultAccountJson() {
  nlohmann::ordered_json j;
  j["Name"] = "demo";
  j["UserFullName"] = "Demo User";
  j["RootSpaceId"] = "space-demo";
  j["MainOrganization"] = {{"Code", "DEMO"}, {"Name", "Demo Tours"}, {"SpaceId", "org-space-demo"}};
  j["ProfileInfo"] = nullptr;
  j["Hash"] = nullptr;
  j["UserStatus"] = "ACTIVE";
  j["Email"] = "demo@example.org";
  j["PublicId"] = PortalServer::kDefaultPublicId;
  j["Source"] = 0;
  j["VoiceAssistantAvailable"] = true;
  return j.dump();
}

std::string RandomDigits(size_t n) {
  // One generator per thread, seeded on first use, so callers need no lock for it.
  static thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, 9);
  std::string out;
  // Digits are drawn one by one into text, so leading zeros survive and the length is exactly n.
  for (size_t i = 0; i < n; ++i) out += static_cast<char>('0' + digit(rng));
  return out;
}

// "JSESSIONID=<id>; ..." -> id
std::string SessionFromCookie(const std::string& cookie) {
  const std::string tag = "JSESSIONID=";
  auto at = cookie.find(tag);
  if (at == std::string::npos) return {};
  at += tag.size();
  // For "JSESSIONID=12;Path=/" the value starts at 11 and ";" is at 13, so two characters are
  // taken. Without a ";" the length is larger than what remains, and substr stops at the end of
  // the line.
  return cookie.substr(at, cookie.find(';', at) - at);
}

}  // namespace

bool PortalServer::ApprovePairingCode(const std::string& code) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // Only an unexpired code can be approved, but approval then outlasts the expiry time: the
  // exchange route and the clean-up of old codes both spare approved entries. Approving a code
  // again before it expires also returns true.
  for (auto& c : pairingCodes_)
    if (c.code == code && c.expires > now) {
      c.approved = true;
      return true;
    }
  return false;
}

std::vector<std::string> PortalServer::PendingPairingCodes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // No filter here: approved codes not yet exchanged are included, and so are expired ones that no
  // request has removed yet. "/admin/pairingCodes" is the filtered list.
  for (const auto& c : pairingCodes_) out.push_back(c.code);
  return out;
}

void PortalServer::SetPairingCodeLifetime(int seconds) {
  std::lock_guard lock(mutex_);
  // Applies to codes handed out from now on; each existing code keeps the expiry time stored with
  // it. With 0, a new code already counts as expired when it is next looked at.
  pairingLifetime_ = seconds;
}

int PortalServer::PairingCodeLifetime() const {
  std::lock_guard lock(mutex_);
  return pairingLifetime_;
}

void PortalServer::SetAccountStatus(std::string status) {
  std::lock_guard lock(mutex_);
  accountStatus_ = std::move(status);
}

std::string PortalServer::AccountJson() const {
  std::lock_guard lock(mutex_);
  return accountJson_.empty() ? DefaultAccountJson() : accountJson_;
}

bool PortalServer::SetBrandingProfile(const std::string& profileId) {
  // The id becomes one folder name below "branding", so separators and the two dot names are
  // refused before any path is built.
  if (profileId.empty() || profileId == "." || profileId == ".." ||
      profileId.find_first_of("/\\") != std::string::npos)
    return false;
  const std::string folder = root_ + "/branding/" + profileId + "/";
  if (!std::filesystem::is_directory(folder)) return false;
  nlohmann::ordered_json profile;
  profile["Id"] = profileId;
  // The placeholder is stored as it is and replaced when "/restLogin" answers, so a profile can be
  // set before Start has chosen the port.
  profile["ContentUrl"] = "{{BRANDING_URL}}";
  profile["Timestamp"] = "demo-1";
  const std::pair<const char*, const char*> elements[] = {
      {"Logo", "logo.png"}, {"SplashScreenPortrait", "splash.png"}, {"Watermark", "watermark.png"}, {"Warp", "warp.png"}};
  // A file that is absent leaves its key out of the profile altogether, rather than set to null.
  for (const auto& [key, file] : elements)
    if (std::filesystem::is_regular_file(folder + file))
      profile[key] = {{"Id", file}, {"Mime", "image/png"}, {"Timestamp", "demo-1"}};
  // Both account calls take the mutex themselves, so it must not be held here. Only "ProfileInfo"
  // changes; the other fields of the current record are kept. A record that isn't valid JSON makes
  // parse throw.
  auto account = nlohmann::ordered_json::parse(AccountJson());
  account["ProfileInfo"] = profile;
  SetAccountJson(account.dump());
  return true;
}

void PortalServer::SetAccountJson(std::string json) {
  std::lock_guard lock(mutex_);
  accountJson_ = std::move(json);
}

std::vector<std::string> PortalServer::ActiveSessions() const {
  std::lock_guard lock(mutex_);
  return sessions_;
}

std::optional<CannedResponse> PortalServer::CannedPost(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can send the answer after the lock is gone.
  if (auto it = postAnswers_.find(path); it != postAnswers_.end()) return it->second;
  return std::nullopt;
}

void PortalServer::RegisterAccountRoutes() {
  // A canned answer or a fault a test put on the path wins over the route's own.
  auto canned = [this](const httplib::Request& req, httplib::Response& res) {
    if (auto answer = CannedPost(req.path)) {
      res.status = answer->status;
      Answer(req, res, answer->body, answer->contentType);
      return true;
    }
    bool faulted = false;
    {
      std::lock_guard lock(mutex_);
      faulted = faults_.count(req.path) > 0;
    }
    // "{}" is just a body for the fault to act on; the route's own logic is skipped, so no code or
    // session is created. Returning true tells the handler that the response is done.
    if (faulted) Answer(req, res, "{}", "application/json");
    return faulted;
  };

  // The helper is captured by copy in each handler, because the local one is gone by the time
  // requests arrive.
  http_->Post("/generatePairingCodeV2", [this, canned](const httplib::Request& req, httplib::Response& res) {
    if (canned(req, res)) return;
    if (req.get_param_value("appInstanceId").empty()) {
      Json(res, 400, Failure(400, "appInstanceId missing"));
      return;
    }
    nlohmann::ordered_json j;
    {
      std::lock_guard lock(mutex_);
      const auto now = std::chrono::steady_clock::now();
      // Clean-up happens whenever a new code is made. Approved codes stay even when their time is
      // over, so that the device can still collect its account.
      std::erase_if(pairingCodes_, [now](const PairingCode& c) { return c.expires <= now && !c.approved; });
      std::string code;
      // Draws again until no stored code matches, since the lookups stop at the first match and a
      // duplicate would hide the later entry.
      do code = RandomDigits(6);
      while (std::any_of(pairingCodes_.begin(), pairingCodes_.end(), [&](const PairingCode& c) { return c.code == code; }));
      // Appending keeps the list oldest first, which both listings rely on.
      pairingCodes_.push_back({code, now + std::chrono::seconds(pairingLifetime_), false});
      j["Message"] = "";
      j["UrlRedirect"] = nullptr;
      j["Status"] = "OK";
      j["StatusCode"] = 200;
      j["PairingCode"] = code;
      j["ExpiresInSeconds"] = pairingLifetime_;
    }
    Json(res, 200, j);
  });

  http_->Post("/exchangeCredentialsV2", [this, canned](const httplib::Request& req, httplib::Response& res) {
    if (canned(req, res)) return;
    const std::string code = req.get_param_value("pairingCode");
    // Held to the end of the handler: finding, checking and erasing the code must be one step, or
    // two exchanges could both use it up.
    std::lock_guard lock(mutex_);
    auto it = std::find_if(pairingCodes_.begin(), pairingCodes_.end(), [&](const PairingCode& c) { return c.code == code; });
    if (code.empty() || it == pairingCodes_.end()) {
      Json(res, 404, Failure(404, "Unknown pairing code"));
      return;
    }
    // Approval is tested before time. With a lifetime of 300 seconds, a code approved at second
    // 299 and exchanged at 310 still gives the account. Unapproved at 310 it gives 410 and is
    // erased, so the next try gives 404.
    if (!it->approved && it->expires <= std::chrono::steady_clock::now()) {
      pairingCodes_.erase(it);
      Json(res, 410, Failure(410, "Pairing code expired"));
      return;
    }
    nlohmann::ordered_json j = Failure(202, "Waiting for confirmation");
    j["Status"] = "PENDING";
    j["PublicId"] = nullptr;
    if (it->approved) {
      // Reads the field directly because AccountJson() would lock the same non-recursive mutex
      // again.
      auto account = nlohmann::ordered_json::parse(accountJson_.empty() ? DefaultAccountJson() : accountJson_);
      // The id comes from the account as it is now, not as it was at approval.
      const std::string publicId = account.value("PublicId", std::string(kDefaultPublicId));
      pairingCodes_.erase(it);
      // An id is stored once however many devices pair. Sign-in doesn't remove it, so one pairing
      // allows repeated logins.
      if (std::find(pairedLogins_.begin(), pairedLogins_.end(), publicId) == pairedLogins_.end())
        pairedLogins_.push_back(publicId);
      j["Message"] = "";
      j["Status"] = "OK";
      j["StatusCode"] = 200;
      j["PublicId"] = publicId;
      Json(res, 200, j);
      return;
    }
    Json(res, 202, j);
  });

  http_->Post("/restLogin", [this, canned](const httplib::Request& req, httplib::Response& res) {
    if (canned(req, res)) return;
    const std::string login = req.get_param_value("login");
    std::lock_guard lock(mutex_);
    const bool paired = req.get_param_value("authType") == "DeviceAuth" && !login.empty() &&
                        std::find(pairedLogins_.begin(), pairedLogins_.end(), login) != pairedLogins_.end();
    if (!paired) {
      // A refusal is still HTTP 200; the client has to read "StatusCode" in the body.
      Json(res, 200, Failure(403, "This device is not paired with an account"));
      return;
    }
    std::string accountText = accountJson_.empty() ? DefaultAccountJson() : accountJson_;
    // 16 is the length of "{{BRANDING_URL}}". Working on the text before parsing reaches the
    // placeholder in whichever field it stands.
    for (size_t at = 0; (at = accountText.find("{{BRANDING_URL}}", at)) != std::string::npos;)
      accountText.replace(at, 16, BrandingUrl());
    auto account = nlohmann::ordered_json::parse(accountText);
    // The separately set status replaces the one in the record, so a custom account JSON can't
    // decide it.
    account["UserStatus"] = accountStatus_;
    nlohmann::ordered_json j;
    j["UserInfo"] = account;
    j["GlobalCustomSettings"] = nullptr;
    j["Status"] = "OK";
    j["AppId"] = appId_;
    // An inactive account still gets its "UserInfo", but no session is stored.
    if (accountStatus_ == "INACTIVE") {
      j["Message"] = "Account inactive";
      j["StatusCode"] = 403;
      j["SessionId"] = nullptr;
    } else {
      // The counter keeps ids distinct even if the random digits repeat, as in "48213907-1" and
      // "48213907-2". It is guarded by the mutex held here.
      const std::string session = RandomDigits(8) + "-" + std::to_string(++counter_);
      sessions_.push_back(session);
      j["Message"] = "";
      j["StatusCode"] = 200;
      j["SessionId"] = session;
    }
    Json(res, 200, j);
  });

  http_->Get("/admin/pairingCodes", [this](const httplib::Request& req, httplib::Response& res) {
    if (!IsLoopbackPeer(req.remote_addr)) {
      res.status = 403;
      return;
    }
    nlohmann::ordered_json codes = nlohmann::ordered_json::array();
    {
      std::lock_guard lock(mutex_);
      const auto now = std::chrono::steady_clock::now();
      for (const auto& c : pairingCodes_)
        if (!c.approved && c.expires > now) codes.push_back(c.code);
    }
    Json(res, 200, codes);
  });

  http_->Post("/admin/approvePairing", [this](const httplib::Request& req, httplib::Response& res) {
    if (!IsLoopbackPeer(req.remote_addr)) {
      res.status = 403;
      return;
    }
    // Takes the mutex itself, so none is held here. Unknown and expired codes both end in the 404.
    if (!ApprovePairingCode(req.get_param_value("code"))) {
      Json(res, 404, Failure(404, "No such waiting code"));
      return;
    }
    Json(res, 200, {{"StatusCode", 200}, {"Message", "approved"}});
  });
}

void PortalServer::EndSession(const std::string& cookie) {
  const std::string session = SessionFromCookie(cookie);
  if (session.empty()) return;
  std::lock_guard lock(mutex_);
  // An id that isn't in the list changes nothing.
  std::erase(sessions_, session);
}

}  // namespace tools::portal
