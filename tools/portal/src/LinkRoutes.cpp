// GET "/resolveShareLinkByCode/CODE": 302 (or the status set) with the code's link in
// "Location" (none for an empty link), 404 for an unknown code. Codes come from SetMagicCode and from root + "/magicCodes.json" (an object
// of code to link; "{{PORTAL_URL}}" in a link stands for BaseUrl()).
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "portal/PortalServer.h"

namespace tools::portal {

namespace {
std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}
}  // namespace

void PortalServer::SetMagicCode(const std::string& code, std::string link, int status) {
  std::lock_guard lock(mutex_);
  magicCodes_[code] = {std::move(link), status};
}

std::optional<std::pair<std::string, int>> PortalServer::MagicCodeLink(const std::string& code) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = magicCodes_.find(code); it != magicCodes_.end()) return it->second;
  }
  if (root_.empty()) return std::nullopt;
  std::ifstream in(root_ + "/magicCodes.json");
  if (!in) return std::nullopt;
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains(code) || !doc[code].is_string()) return std::nullopt;
  std::string link = doc[code].get<std::string>();
  const std::string placeholder = "{{PORTAL_URL}}";
  for (size_t at; (at = link.find(placeholder)) != std::string::npos;) link.replace(at, placeholder.size(), BaseUrl());
  return std::make_pair(link, 302);
}

void PortalServer::RegisterLinkRoutes() {
  http_->Get(R"(/resolveShareLinkByCode/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string code;
    try {
      code = Decode(req.matches[1]);
    } catch (const std::exception&) {
      res.status = 400;
      return;
    }
    if (auto answer = MagicCodeLink(code)) {
      res.status = answer->second;
      if (!answer->first.empty()) res.set_header("Location", answer->first);
    } else {
      res.status = 404;
      res.set_content("Unknown code", "text/plain");
    }
  });
}

}  // namespace tools::portal
