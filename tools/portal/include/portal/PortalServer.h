#pragma once
// The local portal: an HTTP server on loopback that answers the app's portal requests, for
// tests and the demo. Start() binds 127.0.0.1 and serves on worker threads until Stop()
// (or destruction). Every request is logged before it is answered, so a client that got an
// answer finds its request in Requests().
//
// Routes live in one file per group (GeolocationRoutes.cpp, ...), each registered from
// RegisterRoutes(); answers that tests override are kept in the server under its mutex.
// Start and Stop belong to the owner's thread; the rest may be called from any thread.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tools::portal {

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;  // the raw text after "?", empty when none
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Case-insensitive; the first value when the name came more than once.
  std::optional<std::string> Header(std::string_view name) const;
};

// A fault a test switches on for one request path (exact match, query not included).
struct Fault {
  int status = 0;                     // answer with this status and a short text body
  bool nonJson = false;               // answer 200 with an HTML page
  bool noContentLength = false;       // send the body chunked, without "Content-Length"
  std::optional<size_t> stallAfter{}; // send this many body bytes, then nothing more
  size_t slowBytesPerSecond = 0;      // let the body trickle at about this rate
  bool reset = false;                 // send half the body, then drop the connection
};

// A fixed answer a test puts in place of a route's own.
struct CannedResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

class PortalServer {
 public:
  // `root`: the tour folder the portal serves from.
  explicit PortalServer(std::string root = {});
  ~PortalServer();
  PortalServer(const PortalServer&) = delete;
  PortalServer& operator=(const PortalServer&) = delete;

  // port 0: a free port. False when the port cannot be bound or the server already runs.
  bool Start(int port = 0);
  void Stop();
  bool IsRunning() const;
  int Port() const;
  // "http://127.0.0.1:PORT"
  std::string BaseUrl() const;
  const std::string& Root() const { return root_; }

  // Appends "METHOD PATH STATUS" per answered request (no query, headers or body: they
  // may carry keys and cookies). Empty path: no file.
  bool SetLogFile(const std::string& path);

  std::vector<LoggedRequest> Requests() const;
  void ClearRequests();

  // The tour: GET "/galleries" answers root + "/galleries.json" with "{{CONTENT_URL}}"
  // replaced by ContentUrl(); with "galleryId" (or "sharePublicId") in the query, a
  // document with only that gallery or project (404 when there is none). The request must
  // carry the accepted "X-API-KEY" and "X-QUILLO-APP-ID", else 401. Files are served
  // from root + "/content/" under ContentUrl() (GET and HEAD, with "Content-Length").
  // GET "/logout" answers 200. A POST to a path answers what SetPostResponse put there,
  // else 404.
  std::string ContentUrl() const { return BaseUrl() + "/content/"; }
  // Branding: files under root + "/branding/" are served under BrandingUrl() (GET and
  // HEAD), a profile's as "PROFILE/FILE", a linked tour's as "PROFILE/TOUR/FILE". The
  // gallery document and the account record get "{{BRANDING_URL}}" replaced by it.
  std::string BrandingUrl() const { return BaseUrl() + "/branding/"; }
  static constexpr const char* kDefaultKey = "local-portal-key";
  static constexpr const char* kDefaultAppId = "lumora-cbd-desktop";
  void SetCredentials(std::string key, std::string appId);
  // In place of root + "/galleries.json" (same substitution); empty: back to the file.
  void SetGalleriesDocument(std::string json);

  void SetPostResponse(const std::string& path, CannedResponse response);
  // Back to the path's own route.
  void ClearPostResponse(const std::string& path);
  void SetFault(const std::string& path, Fault fault);
  void ClearFault(const std::string& path);
  void ClearFaults();

  // GET "/resolveShareLinkByCode/CODE" (LinkRoutes.cpp): `status` (302 unless set) with the
  // code's link as "Location" (no "Location" for an empty link); unknown codes 404. Codes
  // also come from root + "/magicCodes.json" ({"CODE": "link"}, "{{PORTAL_URL}}" replaced).
  void SetMagicCode(const std::string& code, std::string link, int status = 302);

  // GET "/geolocation". The default answer is 200 with DefaultGeolocationJson().
  void SetGeolocationResponse(CannedResponse response);
  void ResetGeolocationResponse();
  static std::string DefaultGeolocationJson();

  // Accounts. POST "/generatePairingCodeV2" (field "appInstanceId") hands out a six-digit
  // code valid for PairingCodeLifetime() seconds; POST "/exchangeCredentialsV2" (field
  // "pairingCode") answers 202 while the code waits, 200 with the account's "PublicId"
  // once it was approved (the code is then used up), 410 once it expired and 404 for an
  // unknown code. POST "/restLogin" (the device sign-in form) answers, always with HTTP
  // 200, "StatusCode" 200 with a new "SessionId" and the account's "UserInfo" for a
  // login that a pairing handed out, else 403; the account's "UserStatus" is
  // AccountStatus(). GET "/logout" ends the session its cookie names.
  // POST "/admin/approvePairing" (field "code") approves a waiting code as a person
  // confirming it in the portal would; GET "/admin/pairingCodes" lists the waiting codes,
  // oldest first. Both answer only loopback peers.
  static constexpr const char* kDefaultPublicId = "pub-demo-0001";
  bool ApprovePairingCode(const std::string& code);
  // The codes handed out and not yet used up, oldest first.
  std::vector<std::string> PendingPairingCodes() const;
  void SetPairingCodeLifetime(int seconds);
  int PairingCodeLifetime() const;
  void SetAccountStatus(std::string status);
  // The account's user record (its "PublicId" is what pairing hands out).
  std::string AccountJson() const;
  void SetAccountJson(std::string json);
  // The demo account with a branding profile: its "ProfileInfo" names the files of
  // root + "/branding/" + profileId + "/" that are there (logo.png as the logo, splash.png
  // as the portrait splash, watermark.png, warp.png as the warp icon). False when that
  // folder does not exist or the id is not one plain name.
  bool SetBrandingProfile(const std::string& profileId);
  // Session ids handed out by "/restLogin" and not ended by "/logout".
  std::vector<std::string> ActiveSessions() const;
  // GET "/generate_204", the connectivity probe's address: 204 with no body by default.
  // A scripted answer waits `delayMs` first (a delay past the client's patience stands for
  // no answer); "POST /test/probe?status=N&delay_ms=M" sets it from outside.
  struct ProbeAnswer {
    int status = 204;
    int delayMs = 0;
  };
  void SetProbeAnswer(ProbeAnswer answer);
  ProbeAnswer GetProbeAnswer() const;

 private:
  void RegisterRoutes();
  void RegisterGeolocationRoutes();
  void RegisterProbeRoutes();
  void RegisterTourRoutes();
  void RegisterLinkRoutes();
  std::optional<std::pair<std::string, int>> MagicCodeLink(const std::string& code);
  void RegisterAccountRoutes();
  // The answer a test put in place for a POST path.
  std::optional<CannedResponse> CannedPost(const std::string& path);
  // Forgets the session a "JSESSIONID=..." cookie line names.
  void EndSession(const std::string& cookie);
  // Answers with the body, or as the path's fault says.
  void Answer(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& contentType);
  std::optional<std::string> GalleriesText();
  void Record(const httplib::Request& req);
  void WriteLogLine(const httplib::Request& req, const httplib::Response& res);

  std::string root_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::vector<LoggedRequest> requests_;
  std::optional<CannedResponse> geolocation_;
  ProbeAnswer probe_;
  std::string key_ = kDefaultKey;
  std::string appId_ = kDefaultAppId;
  std::string galleriesDocument_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, CannedResponse> postAnswers_;
  std::map<std::string, std::pair<std::string, int>> magicCodes_;
  struct PairingCode {
    std::string code;
    std::chrono::steady_clock::time_point expires;
    bool approved = false;
  };
  std::vector<PairingCode> pairingCodes_;
  int pairingLifetime_ = 300;
  std::string accountStatus_ = "ACTIVE";
  std::string accountJson_;
  std::vector<std::string> sessions_;
  std::vector<std::string> pairedLogins_;
  unsigned long long counter_ = 0;
  std::atomic<bool> stopping_{false};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile_{nullptr, &std::fclose};
};

}  // namespace tools::portal
