/*
 * Serves a folder through a Drive-like HTTP API: a request to one of its routes is recorded, may
 * be answered by a fault, is checked for a token on the drive routes, and then reaches its
 * handler. Entries sit in entries_ with their listing order in order_, and the two must change
 * together. A scan fills both from the folder and then from meta.json. One non-recursive mutex_
 * guards this state; methods whose names end in Locked expect the caller to hold it. Handlers run
 * on the server's threads, so lookups hand out copies.
 */
#include "drive/DriveServer.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "toolserver/LocalServer.h"

namespace tools::drive {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Now3339() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second: a count of 1700000000123 leaves 123, printed as
  // ".123Z".
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  // gmtime_r fills a local tm, where gmtime would share one buffer between the server's threads.
  gmtime_r(&t, &utc);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
  return out;
}

// The file clock may count from another epoch than the system clock, so the file's age is carried
// over instead of its raw value. A file written 60 s ago gives a difference of -60 s, hence the
// system time minus 60 s. Milliseconds are written as 000.
std::string Time3339(fs::file_time_type ft) {
  const auto sys = std::chrono::system_clock::now() +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(ft - fs::file_time_type::clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return buf;
}

std::string MimeFor(const fs::path& p) {
  std::string ext = p.extension().string();
  // Lower-casing first makes "A.JPG" an image/jpeg too. The cast to unsigned char matters because
  // tolower is undefined for negative char values.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".txt") return "text/plain";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

// Hashes byte by byte with wrapping 64-bit arithmetic, so the same relative path gives the same id
// in every run. Changing a constant changes the ids of all scanned entries. The leading "f" keeps
// them apart from the "n" ids of NewIdLocked; with 16 hex digits the text fits the buffer.
std::string StableId(const std::string& relative) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : relative) h = (h ^ c) * 1099511628211ull;
  char buf[24];
  std::snprintf(buf, sizeof buf, "f%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// nullopt means the file could not be opened, while an empty file gives an empty string. The
// download handler relies on the difference: the first is a 404, the second a valid empty answer.
std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAll(const std::string& path, const std::string& data) {
  std::error_code ec;
  // The .drive folder need not exist before the first write, so the parent is created here. An
  // error is left to show up when the stream fails to open.
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  return static_cast<bool>(out);
}

// Puts the code in both the status line and the body. It returns void, which lets handlers leave
// with "return Error(...)".
void Error(httplib::Response& res, int code, const std::string& message) {
  res.status = code;
  res.set_content(json{{"error", {{"code", code}, {"message", message}}}}.dump(), "application/json");
}

// One query clause "a = 'b'" or "'x' in parents"; unknown clauses match nothing.
struct Clause {
  std::string field, value;
};

// Reads a quoted string starting at `at` and leaves `at` just past the closing quote. A backslash
// takes the next character as it is, so 'it\'s' gives it's. Without an opening or a closing quote
// the result is nullopt.
std::optional<std::string> Literal(const std::string& text, size_t& at) {
  if (at >= text.size() || text[at] != '\'') return std::nullopt;
  std::string out;
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size()) {
      out += text[++at];
    } else if (text[at] == '\'') {
      ++at;
      return out;
    } else {
      out += text[at];
    }
  }
  return std::nullopt;
}

// Turns "'root' in parents and trashed = false" into {parents, root} and {trashed, false}. A blank
// query gives an empty list, which matches every entry; nullopt means the query is malformed and
// becomes a 400 in the list handler.
std::optional<std::vector<Clause>> ParseQuery(const std::string& q) {
  std::vector<Clause> clauses;
  size_t at = 0;
  auto skip = [&] {
    while (at < q.size() && q[at] == ' ') ++at;
  };
  // Skips spaces, then moves past w only if it stands there; on a mismatch only the spaces are
  // consumed.
  auto word = [&](const std::string& w) {
    skip();
    if (q.compare(at, w.size(), w) != 0) return false;
    at += w.size();
    return true;
  };
  skip();
  if (at == q.size()) return clauses;
  while (true) {
    skip();
    // A clause that begins with a quote has its value on the left; the others begin with a field
    // name.
    if (at < q.size() && q[at] == '\'') {
      auto v = Literal(q, at);
      if (!v || !word("in") || !word("parents")) return std::nullopt;
      clauses.push_back({"parents", *v});
    } else {
      size_t start = at;
      while (at < q.size() && std::isalpha(static_cast<unsigned char>(q[at]))) ++at;
      std::string field = q.substr(start, at - start);
      if (!word("=")) return std::nullopt;
      skip();
      if (field == "trashed") {
        if (word("false")) clauses.push_back({"trashed", "false"});
        else if (word("true")) clauses.push_back({"trashed", "true"});
        else return std::nullopt;
      } else {
        auto v = Literal(q, at);
        // A field other than these, or an unterminated literal, refuses the whole query rather
        // than just its clause.
        if (!v || (field != "title" && field != "mimeType")) return std::nullopt;
        clauses.push_back({field, *v});
      }
    }
    skip();
    if (at == q.size()) return clauses;
    if (!word("and")) return std::nullopt;
  }
}

// All clauses must hold. Without a trashed clause, trashed entries match as well.
bool Matches(const Entry& e, const std::vector<Clause>& clauses) {
  for (const auto& c : clauses) {
    if (c.field == "parents" && std::find(e.parents.begin(), e.parents.end(), c.value) == e.parents.end()) return false;
    if (c.field == "title" && e.title != c.value) return false;
    if (c.field == "mimeType" && e.mimeType != c.value) return false;
    if (c.field == "trashed" && e.trashed != (c.value == "true")) return false;
  }
  return true;
}

// Changes only the fields that are present with the expected type, so a partial update keeps the
// rest. An "id" in the body is ignored, since ids are given by the server.
void ApplyMetadata(Entry& e, const json& j) {
  if (!j.is_object()) return;
  // contains comes first because operator[] on a const json must not be given a missing key.
  if (j.contains("title") && j["title"].is_string()) e.title = j["title"];
  if (j.contains("mimeType") && j["mimeType"].is_string()) e.mimeType = j["mimeType"];
  if (j.contains("description") && j["description"].is_string()) e.description = j["description"];
  if (j.contains("parents") && j["parents"].is_array()) {
    // The new list replaces the old one as a whole. It may end up empty, which is why the create
    // and upload handlers fall back to the root.
    e.parents.clear();
    for (const auto& p : j["parents"])
      if (p.is_object() && p.contains("id") && p["id"].is_string()) e.parents.push_back(p["id"]);
  }
}

}  // namespace

DriveServer::DriveServer(std::string folder) : folder_(std::move(folder)) {}
// Destroying a joinable std::thread would terminate the process, so the accept thread is ended
// here if the owner has not done so.
DriveServer::~DriveServer() { Stop(); }

void DriveServer::SetRefreshToken(std::string token) {
  std::lock_guard lock(mutex_);
  refreshToken_ = std::move(token);
}
void DriveServer::SetAccessToken(std::string token) {
  std::lock_guard lock(mutex_);
  // Adds to the accepted tokens; earlier ones stay valid.
  validTokens_.push_back(std::move(token));
}
void DriveServer::SetTokenLifetime(int seconds) {
  std::lock_guard lock(mutex_);
  lifetime_ = seconds;
}
void DriveServer::SetEmail(std::string email) {
  std::lock_guard lock(mutex_);
  email_ = std::move(email);
}
int DriveServer::TokensIssued() const {
  std::lock_guard lock(mutex_);
  return issued_;
}
void DriveServer::SetPageSize(int items) {
  std::lock_guard lock(mutex_);
  // At least 1: with a page size of 0 a listing would return no items and a nextPageToken equal to
  // its own start, and a client following it would never finish.
  pageSize_ = std::max(1, items);
}
void DriveServer::SetFault(Fault fault) {
  std::lock_guard lock(mutex_);
  // Replaces the whole fault, its remaining count included. ClearFault passes a default one, whose
  // kind None switches faults off.
  fault_ = std::move(fault);
}

void DriveServer::Rescan() {
  std::lock_guard lock(mutex_);
  ScanLocked();
}

std::optional<Entry> DriveServer::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

// Follows order_ rather than the map, so the result has the same order as an unfiltered listing.
std::vector<Entry> DriveServer::Entries() const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> out;
  for (const auto& id : order_)
    if (auto it = entries_.find(id); it != entries_.end()) out.push_back(it->second);
  return out;
}

std::vector<std::string> DriveServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

httplib::Headers DriveServer::LastHeaders(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = seen_.find(method + " " + path);
  return it == seen_.end() ? httplib::Headers{} : it->second.headers;
}
std::string DriveServer::LastBody(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = seen_.find(method + " " + path);
  return it == seen_.end() ? std::string() : it->second.body;
}
std::string DriveServer::LastQuery(const std::string& method, const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = seen_.find(method + " " + path);
  return it == seen_.end() ? std::string() : it->second.query;
}

// Rebuilds both containers from disk. The caller holds mutex_, so requests never see the
// half-filled state.
void DriveServer::ScanLocked() {
  // Entries from the folder are read again; those made through the API come from the
  // metadata file.
  entries_.clear();
  order_.clear();
  std::error_code ec;
  fs::create_directories(folder_, ec);
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(folder_, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".drive") {
      // Contents stored under .drive belong to entries from meta.json; descending into it would
      // list them a second time as dropped-in files.
      it.disable_recursion_pending();
      continue;
    }
    paths.push_back(it->path());
  }
  // Directory iteration has no specified order. Sorting gives a repeatable listing, which page
  // tokens depend on as they are offsets.
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    Entry e;
    const std::string rel = fs::relative(p, folder_, ec).generic_string();
    e.id = StableId(rel);
    e.title = p.filename().string();
    const auto parent = fs::relative(p.parent_path(), folder_, ec).generic_string();
    // For "#Brannix/a.jpg" the parent is "#Brannix", whose hash is the very id that folder's own
    // entry gets. An item at the top has the parent ".", which maps to the root id.
    e.parents = {parent == "." ? std::string(kRootId) : StableId(parent)};
    e.modifiedDate = e.createdDate = Time3339(fs::last_write_time(p, ec));
    e.fromFolder = true;
    if (fs::is_directory(p, ec)) {
      e.mimeType = "application/vnd.google-apps.folder";
    } else {
      e.mimeType = MimeFor(p);
      // Only files get a contentPath; an empty one is how the handlers recognise an entry without
      // content.
      e.contentPath = p.string();
    }
    order_.push_back(e.id);
    entries_[e.id] = e;
  }
  if (auto text = ReadAll(folder_ + "/.drive/meta.json")) {
    // With exceptions off, broken JSON gives a discarded value. That is not an object, so the
    // metadata is then passed over and the folder's entries remain.
    auto j = json::parse(*text, nullptr, false);
    if (j.is_object()) {
      // The counter resumes where it was saved, so that ids of existing files are not handed out
      // again after a restart.
      nextId_ = j.value("nextId", 1);
      for (const auto& m : j.value("files", json::array())) {
        Entry e;
        e.id = m.value("id", "");
        e.title = m.value("title", "");
        e.mimeType = m.value("mimeType", "");
        e.description = m.value("description", "");
        e.parents = m.value("parents", std::vector<std::string>{});
        e.trashed = m.value("trashed", false);
        e.createdDate = m.value("createdDate", "");
        e.modifiedDate = m.value("modifiedDate", "");
        e.contentPath = m.value("contentPath", "");
        if (e.id.empty()) continue;
        order_.push_back(e.id);
        entries_[e.id] = e;
      }
    }
  }
}

void DriveServer::SaveMetaLocked() {
  json files = json::array();
  for (const auto& id : order_) {
    const auto& e = entries_[id];
    // Scanned entries are derived from the folder each time and need no record here.
    if (e.fromFolder) continue;
    files.push_back({{"id", e.id}, {"title", e.title}, {"mimeType", e.mimeType}, {"description", e.description},
                     {"parents", e.parents}, {"trashed", e.trashed}, {"createdDate", e.createdDate},
                     {"modifiedDate", e.modifiedDate}, {"contentPath", e.contentPath}});
  }
  WriteAll(folder_ + "/.drive/meta.json", json{{"nextId", nextId_}, {"files", files}}.dump(1));
}

// With nextId_ at 1 this gives "n1" and leaves 2. The new counter reaches the disk with the next
// SaveMetaLocked, which the handlers call after adding the entry.
std::string DriveServer::NewIdLocked() { return "n" + std::to_string(nextId_++); }

// Folders get neither fileSize nor downloadUrl, as their contentPath is empty.
json DriveServer::ToJson(const Entry& e) const {
  json parents = json::array();
  for (const auto& p : e.parents) parents.push_back({{"kind", "drive#parentReference"}, {"id", p}});
  json j{{"kind", "drive#file"},    {"id", e.id},
         {"title", e.title},        {"mimeType", e.mimeType},
         {"explicitlyTrashed", e.trashed}, {"createdDate", e.createdDate},
         {"modifiedDate", e.modifiedDate}, {"parents", parents}};
  if (!e.description.empty()) j["description"] = e.description;
  if (!e.contentPath.empty()) {
    std::error_code ec;
    // The size goes out as a string, not as a JSON number.
    j["fileSize"] = std::to_string(fs::file_size(e.contentPath, ec));
    j["downloadUrl"] = BaseUrl() + "/drive/v2/files/" + e.id + "?alt=media";
  }
  return j;
}

// Takes and releases the lock by itself, since the handler that follows locks the same mutex. A
// later request with the same method and path replaces the one kept in seen_, while requests_
// keeps both.
void DriveServer::Record(const httplib::Request& req) {
  std::lock_guard lock(mutex_);
  requests_.push_back(req.method + " " + req.path);
  std::string query;
  // Rebuilt from the parsed parameters, so it can differ from the raw query text in escaping.
  for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
  seen_[req.method + " " + req.path] = Seen{req.headers, req.body, query};
}

// True means the answer is already set and the handler must not run. With remaining at 2, two
// matching requests fail and the third passes; -1 is never counted down. Requests outside the
// prefix do not use up the count.
bool DriveServer::ApplyFault(const httplib::Request& req, httplib::Response& res) {
  Fault f;
  {
    std::lock_guard lock(mutex_);
    if (fault_.kind == Fault::Kind::None || fault_.remaining == 0) return false;
    if (!fault_.pathPrefix.empty() && req.path.rfind(fault_.pathPrefix, 0) != 0) return false;
    if (fault_.remaining > 0) --fault_.remaining;
    // The copy lets the answer be built after the lock is released.
    f = fault_;
  }
  switch (f.kind) {
    case Fault::Kind::Status:
      res.status = f.status;
      res.set_content(f.body, "application/json");
      break;
    case Fault::Kind::ErrorBody:
      res.status = 200;
      res.set_content(f.body, "application/json");
      break;
    case Fault::Kind::Drop:
      // Headers promise a body that never comes: the client sees a broken transfer.
      res.set_content_provider(1024, "application/json",
                               [](size_t, size_t, httplib::DataSink&) { return false; });
      break;
    case Fault::Kind::None:
      break;
  }
  return true;
}

// On failure the 401 is already written, so the caller only has to return. The scheme must be
// spelled exactly "Bearer " and the token must equal an accepted one in full.
bool DriveServer::Authorized(const httplib::Request& req, httplib::Response& res) {
  const std::string auth = req.get_header_value("Authorization");
  std::lock_guard lock(mutex_);
  const std::string prefix = "Bearer ";
  if (auth.rfind(prefix, 0) == 0) {
    const std::string token = auth.substr(prefix.size());
    if (std::find(validTokens_.begin(), validTokens_.end(), token) != validTokens_.end()) return true;
  }
  Error(res, 401, "Invalid Credentials");
  return false;
}

// Must run before the accept loop starts. The handlers capture this, so the HTTP server must be
// gone before the object is; Stop, called from the destructor, sees to that.
void DriveServer::Routes() {
  auto& s = *http_;
  // Recording comes first, so that requests answered by a fault or a 401 show up in Requests()
  // too.
  auto guard = [this](auto handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      if (ApplyFault(req, res)) return;
      handler(req, res);
    };
  };
  // Adds the token check inside guard, so a fault wins over a 401.
  auto drive = [this, guard](auto handler) {
    return guard([this, handler](const httplib::Request& req, httplib::Response& res) {
      if (!Authorized(req, res)) return;
      handler(req, res);
    });
  };

  // Uses guard alone, because a client asking for its first access token has none to show.
  s.Get("/atforrt", guard([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (!req.has_param("rt") || req.get_param_value("rt") != refreshToken_) {
      res.status = 400;
      res.set_content(R"({"error": "invalid_grant"})", "application/json");
      return;
    }
    // The first token is "access-1". Earlier tokens remain accepted, and expires_in only reports
    // lifetime_: nothing here drops a token once that time has passed.
    const std::string token = "access-" + std::to_string(++issued_);
    validTokens_.push_back(token);
    res.set_content(json{{"access_token", token}, {"refresh_token", refreshToken_}, {"expires_in", lifetime_},
                         {"token_type", "Bearer"}}
                        .dump(),
                    "application/json");
  }));
  s.Get("/oauth2/v1/tokeninfo", guard([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    const std::string token = req.get_param_value("access_token");
    if (std::find(validTokens_.begin(), validTokens_.end(), token) == validTokens_.end()) {
      res.status = 400;
      res.set_content(R"({"error": "invalid_token"})", "application/json");
      return;
    }
    res.set_content(json{{"audience", "viewer.apps.example"}, {"scope", "https://www.googleapis.com/auth/drive"},
                         {"user_id", "1001"}, {"expires_in", lifetime_}, {"email", email_}}
                        .dump(),
                    "application/json");
  }));

  s.Get("/drive/v2/files", drive([this](const httplib::Request& req, httplib::Response& res) {
    auto clauses = ParseQuery(req.get_param_value("q"));
    if (!clauses) return Error(res, 400, "Invalid query");
    std::lock_guard lock(mutex_);
    std::vector<std::string> hits;
    for (const auto& id : order_)
      if (Matches(entries_[id], *clauses)) hits.push_back(id);
    size_t start = 0;
    // The token is the offset of the next page in the list of hits. With 250 hits and pages of
    // 100, the answers carry "100", then "200", then no token. Text that is not a number reads as
    // 0, the first page.
    if (req.has_param("pageToken")) start = std::strtoul(req.get_param_value("pageToken").c_str(), nullptr, 10);
    json items = json::array();
    for (size_t i = start; i < hits.size() && i < start + pageSize_; ++i) items.push_back(ToJson(entries_[hits[i]]));
    json answer{{"kind", "drive#fileList"}, {"items", items}};
    if (start + pageSize_ < hits.size()) answer["nextPageToken"] = std::to_string(start + pageSize_);
    res.set_content(answer.dump(), "application/json");
  }));
  // The pattern admits no further slash, so paths ending in /touch or /copy do not land here.
  s.Get(R"(/drive/v2/files/([^/]+))", drive([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    if (req.get_param_value("alt") == "media") {
      auto data = it->second.contentPath.empty() ? std::nullopt : ReadAll(it->second.contentPath);
      if (!data) return Error(res, 404, "No content");
      res.set_content(*data, it->second.mimeType);
      return;
    }
    res.set_content(ToJson(it->second).dump(), "application/json");
  }));
  s.Post("/drive/v2/files", drive([this](const httplib::Request& req, httplib::Response& res) {
    auto j = json::parse(req.body, nullptr, false);
    if (!j.is_object()) return Error(res, 400, "Parse Error");
    std::lock_guard lock(mutex_);
    Entry e;
    e.id = NewIdLocked();
    ApplyMetadata(e, j);
    // Covers both a body without parents and one whose list held no usable id.
    if (e.parents.empty()) e.parents = {kRootId};
    e.createdDate = e.modifiedDate = Now3339();
    // Anything but a folder gets an empty content file at once, so a download before the first
    // upload answers with empty content and not a 404.
    if (e.mimeType != "application/vnd.google-apps.folder") {
      e.contentPath = folder_ + "/.drive/" + e.id;
      WriteAll(e.contentPath, "");
    }
    entries_[e.id] = e;
    order_.push_back(e.id);
    SaveMetaLocked();
    res.set_content(ToJson(e).dump(), "application/json");
  }));
  s.Put(R"(/drive/v2/files/([^/]+))", drive([this](const httplib::Request& req, httplib::Response& res) {
    auto j = json::parse(req.body, nullptr, false);
    if (!j.is_object()) return Error(res, 400, "Parse Error");
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    ApplyMetadata(it->second, j);
    it->second.modifiedDate = Now3339();
    it->second.fromFolder = false;
    SaveMetaLocked();
    res.set_content(ToJson(it->second).dump(), "application/json");
  }));
  s.Post(R"(/drive/v2/files/([^/]+)/touch)", drive([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    it->second.modifiedDate = Now3339();
    res.set_content(ToJson(it->second).dump(), "application/json");
  }));
  s.Post(R"(/drive/v2/files/([^/]+)/copy)", drive([this](const httplib::Request& req, httplib::Response& res) {
    auto j = json::parse(req.body, nullptr, false);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    // The copy starts with the source's title, description and parents; the body may override
    // them. A body that is not an object changes nothing, so an empty one is accepted.
    Entry e = it->second;
    e.id = NewIdLocked();
    e.fromFolder = false;
    ApplyMetadata(e, j);
    e.createdDate = e.modifiedDate = Now3339();
    if (!it->second.contentPath.empty()) {
      // The copy needs a file of its own: with a shared path, deleting or overwriting one would
      // affect the other.
      e.contentPath = folder_ + "/.drive/" + e.id;
      WriteAll(e.contentPath, ReadAll(it->second.contentPath).value_or(""));
    }
    entries_[e.id] = e;
    order_.push_back(e.id);
    SaveMetaLocked();
    res.set_content(ToJson(e).dump(), "application/json");
  }));
  s.Delete(R"(/drive/v2/files/([^/]+))", drive([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    std::error_code ec;
    // Removes the file from disk as well, or the next scan would list a dropped-in file again.
    if (!it->second.contentPath.empty()) fs::remove(it->second.contentPath, ec);
    entries_.erase(it);
    // The id is taken from the request because the iterator is no longer valid after the erase.
    std::erase(order_, std::string(req.matches[1]));
    SaveMetaLocked();
    res.status = 204;
  }));
  // First half of an upload: the metadata waits in uploads_, and no entry exists until the content
  // is put to the returned location.
  s.Post("/upload/drive/v2/files", drive([this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("uploadType") != "resumable") return Error(res, 400, "Unsupported upload type");
    auto j = json::parse(req.body, nullptr, false);
    if (!j.is_object()) return Error(res, 400, "Parse Error");
    std::lock_guard lock(mutex_);
    // Upload and file ids share one counter: with nextId_ at 5 the upload is "u5" and the file it
    // creates next is "n6".
    const std::string uploadId = "u" + std::to_string(nextId_++);
    uploads_[uploadId] = j.dump();
    res.set_header("Location", BaseUrl() + "/upload/drive/v2/files?uploadType=resumable&upload_id=" + uploadId);
    res.set_content("", "text/plain");
  }));
  s.Put("/upload/drive/v2/files", drive([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto up = uploads_.find(req.get_param_value("upload_id"));
    if (up == uploads_.end()) return Error(res, 404, "No such upload");
    Entry e;
    e.id = NewIdLocked();
    // The stored text came from dump() on a parsed object, so it parses again without the error
    // check used for request bodies.
    ApplyMetadata(e, json::parse(up->second));
    // Erased once used, so a second PUT to the same location gets a 404. The metadata has to be
    // read before this.
    uploads_.erase(up);
    if (e.parents.empty()) e.parents = {kRootId};
    e.createdDate = e.modifiedDate = Now3339();
    e.contentPath = folder_ + "/.drive/" + e.id;
    WriteAll(e.contentPath, req.body);
    entries_[e.id] = e;
    order_.push_back(e.id);
    SaveMetaLocked();
    res.set_content(ToJson(e).dump(), "application/json");
  }));
  s.Put(R"(/upload/drive/v2/files/([^/]+))", drive([this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(req.matches[1]);
    if (it == entries_.end()) return Error(res, 404, "File not found: " + std::string(req.matches[1]));
    if (it->second.contentPath.empty()) return Error(res, 400, "A folder has no content");
    // For a file found in the folder this overwrites that file itself, not a copy under .drive.
    WriteAll(it->second.contentPath, req.body);
    it->second.modifiedDate = Now3339();
    res.set_content(ToJson(it->second).dump(), "application/json");
  }));
}

bool DriveServer::Start(int port) {
  // A second Start without a Stop is refused and leaves the running server as it is.
  if (http_) return false;
  {
    std::lock_guard lock(mutex_);
    // Scanning before the port is bound means the first request already finds the entries.
    ScanLocked();
  }
  http_ = std::make_unique<httplib::Server>();
  // One request per connection, so an idle client does not keep a connection open between
  // requests.
  http_->set_keep_alive_max_count(1);
  // 256 shifted by 20 bits is 268435456 bytes, the largest request body accepted.
  http_->set_payload_max_length(256ull << 20);
  // Has to come before the bind, since the option takes effect on the socket that is being bound.
  tools::AllowAddressReuse(*http_);
  Routes();
  const int bound = tools::BindLoopback(*http_, port);
  if (bound <= 0) {
    // Makes Running() false again and allows another Start, perhaps with a different port.
    http_.reset();
    return false;
  }
  port_ = bound;
  return tools::RunAcceptLoop(*http_, thread_);
}

// Does nothing when not started, so calling it again is harmless. It takes no lock: handlers still
// finishing need mutex_, and holding it during the join could block for good.
void DriveServer::Stop() {
  if (!http_) return;
  http_->stop();
  // The thread runs inside *http_, so it must end before the server is destroyed.
  if (thread_.joinable()) thread_.join();
  http_.reset();
}

}  // namespace tools::drive
