#pragma once
// A local stand-in for the Google Drive web API (version 2) as the viewer uses it, and for
// the maker's token service, on loopback, for tests and the demo.
//
// Its files live in a folder: every sub-folder is a drive folder (titled by its name,
// parent the root), every file a drive file (title its name, MIME type from its
// extension). Ids are stable across restarts (a hash of the path inside the folder). Files
// made through the API are kept under ".drive/" in the folder, with their metadata in
// ".drive/meta.json", so a person can drop pictures into a "#Brannix" sub-folder and the
// viewer finds them.
//
// Drive: GET /drive/v2/files/ID (ID?alt=media gives the content; it is the downloadUrl),
// GET /drive/v2/files?q=QUERY[&pageToken=T] (clauses joined by " and ": "'ID' in parents",
// "title = 'T'", "mimeType = 'M'", "trashed = false|true"; pages of PageSize items with
// "nextPageToken"), POST /drive/v2/files (metadata), PUT /drive/v2/files/ID (metadata),
// POST .../ID/touch, POST .../ID/copy, DELETE /drive/v2/files/ID (204), POST
// /upload/drive/v2/files?uploadType=resumable (answers 200 with a "Location"), PUT on
// that location (creates the file), PUT /upload/drive/v2/files/ID (replaces the content).
// Every drive request needs "Authorization: Bearer <a valid access token>", else 401 with
// {"error": {"code": 401, "message": "Invalid Credentials"}}.
// Tokens: GET /atforrt?rt=R gives {"access_token", "refresh_token", "expires_in",
// "token_type"} for the valid refresh token, else {"error": "invalid_grant"} (400); GET
// /oauth2/v1/tokeninfo?access_token=T gives {"audience", "scope", "user_id",
// "expires_in", "email"}, else {"error": "invalid_token"} (400).
//
// Faults switch on for the next N requests whose path starts with a prefix: an answer
// with a status and an error body, a 200 with an error body, or a dropped connection.
// Start and Stop belong to the owner's thread; the rest may be called from any thread.
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tools::drive {

struct Fault {
  enum class Kind { None, Status, ErrorBody, Drop };
  Kind kind = Kind::None;
  int status = 500;
  std::string body = R"({"error": {"code": 500, "message": "Backend Error"}})";
  std::string pathPrefix;  // empty: every request
  int remaining = -1;      // -1: until cleared
};

struct Entry {
  std::string id, title, mimeType, description;
  std::vector<std::string> parents;
  bool trashed = false;
  std::string createdDate, modifiedDate;  // RFC 3339
  std::string contentPath;                // empty for folders
  bool fromFolder = false;                // found in the folder (not made through the API)
};

class DriveServer {
 public:
  static constexpr const char* kRootId = "root";

  explicit DriveServer(std::string folder);
  ~DriveServer();
  DriveServer(const DriveServer&) = delete;
  DriveServer& operator=(const DriveServer&) = delete;

  // port 0: a free port. Reads the folder. False when the port cannot be bound.
  bool Start(int port = 0);
  void Stop();
  bool Running() const { return static_cast<bool>(http_); }
  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Tokens: the refresh token the service accepts, the access token taken as valid from the
  // start (empty: none), the lifetime given to new ones, and the account address.
  void SetRefreshToken(std::string token);
  void SetAccessToken(std::string token);
  void SetTokenLifetime(int seconds);
  void SetEmail(std::string email);
  // Access tokens issued by /atforrt so far.
  int TokensIssued() const;
  void SetPageSize(int items);
  void SetFault(Fault fault);
  void ClearFault() { SetFault(Fault{}); }

  // Reads the folder again (files dropped in meanwhile).
  void Rescan();
  std::optional<Entry> Find(const std::string& id) const;
  std::vector<Entry> Entries() const;
  // "METHOD PATH" per request, in order (queries left out).
  std::vector<std::string> Requests() const;
  // The last request's headers of the given path (exact), for tests.
  httplib::Headers LastHeaders(const std::string& method, const std::string& path) const;
  std::string LastBody(const std::string& method, const std::string& path) const;
  std::string LastQuery(const std::string& method, const std::string& path) const;

 private:
  struct Seen {
    httplib::Headers headers;
    std::string body, query;
  };
  bool Authorized(const httplib::Request& req, httplib::Response& res);
  bool ApplyFault(const httplib::Request& req, httplib::Response& res);
  nlohmann::json ToJson(const Entry& e) const;
  void ScanLocked();
  void SaveMetaLocked();
  std::string NewIdLocked();
  void Record(const httplib::Request& req);
  void Routes();

  std::string folder_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> order_;  // ids in listing order
  std::map<std::string, std::string> uploads_;  // upload id -> metadata JSON text
  std::string refreshToken_ = "refresh-1";
  std::vector<std::string> validTokens_;
  int lifetime_ = 3600;
  std::string email_ = "tester@example.com";
  int issued_ = 0;
  int pageSize_ = 100;
  int nextId_ = 1;
  Fault fault_;
  std::vector<std::string> requests_;
  std::map<std::string, Seen> seen_;
};

}  // namespace tools::drive
