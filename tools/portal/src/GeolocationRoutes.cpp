// GET "/geolocation": where the portal places the device, asked once per run at start-up.
#include <nlohmann/json.hpp>

#include "portal/PortalServer.h"

namespace tools::portal {

std::string PortalServer::DefaultGeolocationJson() {
  nlohmann::ordered_json j;
  j["Continent"] = "EU";
  j["CountryCode"] = "PL";
  j["ContinentName"] = "Europe";
  j["CountryName"] = "Poland";
  j["City"] = "Krakow";
  j["PostalCode"] = "30-001";
  j["RegionCode"] = "12";
  j["RegionName"] = "Lesser Poland";
  j["TimeZone"] = "Europe/Warsaw";
  j["Lat"] = 50.0614;
  j["Lon"] = 19.9366;
  return j.dump();
}

void PortalServer::SetGeolocationResponse(CannedResponse response) {
  std::lock_guard lock(mutex_);
  geolocation_ = std::move(response);
}

void PortalServer::ResetGeolocationResponse() {
  std::lock_guard lock(mutex_);
  // An empty optional means the default answer; a canned one stays in force for every request
  // until this call.
  geolocation_.reset();
}

void PortalServer::RegisterGeolocationRoutes() {
  http_->Get("/geolocation", [this](const httplib::Request&, httplib::Response& res) {
    // The default is prepared first and replaced as a whole, so a canned answer brings its own
    // status, body and content type. It is copied under the lock and sent after the lock is
    // released, so a test changing it meanwhile can't mix two answers.
    CannedResponse answer{200, DefaultGeolocationJson(), "application/json"};
    {
      std::lock_guard lock(mutex_);
      if (geolocation_) answer = *geolocation_;
    }
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
  });
}

}  // namespace tools::portal
