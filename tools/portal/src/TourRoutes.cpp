// The tour the portal serves: the gallery document, the galleries' files, sign-out and
// form posts, with the per-path faults tests switch on.
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "portal/PortalServer.h"

namespace tools::portal {

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty match is found everywhere and
// the loop would never end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// One plain name per path segment: no "..", ".", empty segments or backslashes.
bool IsSafeRelative(const std::string& path) {
  if (path.empty()) return false;
  std::stringstream in(path);
  std::string segment;
  while (std::getline(in, segment, '/'))
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos) return false;
  // getline yields no empty segment after a final slash: "a/b/" gives just "a" and "b", so the
  // trailing slash is checked here.
  return path.back() != '/';
}

// The gallery or project with that id, anywhere in the document.
std::optional<nlohmann::ordered_json> FindItem(const nlohmann::ordered_json& node, const std::string& id,
                                               bool& isProject) {
  // Depth first: an item is compared before its own children, and galleries at each level before
  // projects. With duplicate ids the first one met wins, and isProject is written only on a match.
  for (const char* list : {"Galleries", "Projects"}) {
    if (!node.contains(list) || !node[list].is_array()) continue;
    for (const auto& item : node[list]) {
      if (item.value("Id", std::string()) == id) {
        isProject = std::string(list) == "Projects";
        return item;
      }
      if (auto found = FindItem(item, id, isProject)) return found;
    }
  }
  return std::nullopt;
}

constexpr size_t kChunk = 64 * 1024;

}  // namespace

void PortalServer::SetCredentials(std::string key, std::string appId) {
  std::lock_guard lock(mutex_);
  key_ = std::move(key);
  appId_ = std::move(appId);
}

// An empty text makes GalleriesText go back to reading galleries.json.
void PortalServer::SetGalleriesDocument(std::string json) {
  std::lock_guard lock(mutex_);
  galleriesDocument_ = std::move(json);
}

// The key is compared with the request's exact path, without its query: a fault on "/galleries"
// leaves "//galleries" alone. A second fault for the same path replaces the first.
void PortalServer::SetFault(const std::string& path, Fault fault) {
  std::lock_guard lock(mutex_);
  faults_[path] = fault;
}

void PortalServer::ClearFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  faults_.erase(path);
}

void PortalServer::SetPostResponse(const std::string& path, CannedResponse response) {
  std::lock_guard lock(mutex_);
  postAnswers_[path] = std::move(response);
}

void PortalServer::ClearPostResponse(const std::string& path) {
  std::lock_guard lock(mutex_);
  postAnswers_.erase(path);
}

void PortalServer::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<std::string> PortalServer::GalleriesText() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = galleriesDocument_;
  }
  // The file is read anew for each request, so an edited galleries.json shows at the next one. The
  // lock is released before this read.
  if (text.empty()) {
    auto file = ReadFile(root_ + "/galleries.json");
    if (!file) return std::nullopt;
    text = std::move(*file);
  }
  ReplaceAll(text, "{{CONTENT_URL}}", ContentUrl());
  ReplaceAll(text, "{{BRANDING_URL}}", BrandingUrl());
  return text;
}

// Sends the body as it is, or spoiled by the path's fault. Where a fault sets several things,
// status wins over nonJson, which wins over noContentLength; the rest combine in the last
// provider. Replies a handler sends without calling this, such as its 401 and 404, are not touched
// by faults.
void PortalServer::Answer(const httplib::Request& req, httplib::Response& res, std::string body,
                          const std::string& contentType) {
  std::optional<Fault> fault;
  {
    std::lock_guard lock(mutex_);
    if (auto it = faults_.find(req.path); it != faults_.end()) fault = it->second;
  }
  if (!fault) {
    res.set_content(std::move(body), contentType.c_str());
    return;
  }
  if (fault->status) {
    res.status = fault->status;
    res.set_content("fault " + std::to_string(fault->status), "text/plain");
    return;
  }
  if (fault->nonJson) {
    res.status = 200;
    res.set_content("<html><body>Down for maintenance</body></html>", "text/html");
    return;
  }
  // The providers run after this method has returned, so they share ownership of the body.
  auto data = std::make_shared<std::string>(std::move(body));
  if (fault->noContentLength) {
    res.set_chunked_content_provider(contentType.c_str(), [data](size_t offset, httplib::DataSink& sink) {
      // A body of 100000 bytes goes out as 65536 and then 34464, when done() ends it; an empty
      // body ends at the first call.
      const size_t n = std::min(kChunk, data->size() - offset);
      if (n > 0) sink.write(data->data() + offset, n);
      if (offset + n >= data->size()) sink.done();
      return true;
    });
    return;
  }
  // The announced length stays the full size. For 1000 bytes, reset stops at 500 whatever
  // stallAfter says; with neither set the limit is 1000, which is not reached while bytes are
  // still owed.
  const size_t stallAt = fault->reset ? data->size() / 2 : fault->stallAfter.value_or(data->size());
  const bool reset = fault->reset;
  const size_t slow = fault->slowBytesPerSecond;
  res.set_content_provider(data->size(), contentType.c_str(),
                           [this, data, stallAt, reset, slow](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset >= stallAt) {
                               if (reset) return false;  // the connection closes mid-body
                               // Holds the connection open without sending until Stop sets
                               // stopping_ or the client goes away.
                               while (!stopping_ && sink.is_writable())
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               return false;
                             }
                             // Cut so that a piece ends exactly at the stall point and the next
                             // call takes the branch above.
                             size_t n = std::min(length, stallAt - offset);
                             if (slow == 0) n = std::min(n, kChunk);
                             if (slow > 0) {
                               // Ten pieces a second: 5000 bytes per second gives 500 every 100
                               // ms. A rate under 10 divides to 0 and is raised to 1, as a piece
                               // of no bytes would make no progress.
                               n = std::max<size_t>(1, std::min(n, slow / 10));
                               std::this_thread::sleep_for(std::chrono::milliseconds(100));
                               if (stopping_) return false;
                             }
                             return sink.write(data->data() + offset, n);
                           });
}

void PortalServer::RegisterTourRoutes() {
  // "//galleries" too: a gateway address that ends in "/" asks for that.
  http_->Get("/+galleries", [this](const httplib::Request& req, httplib::Response& res) {
    {
      // This lock ends with its block because GalleriesText and Answer lock mutex_ themselves.
      std::lock_guard lock(mutex_);
      if (req.get_header_value("X-API-KEY") != key_ || req.get_header_value("X-QUILLO-APP-ID") != appId_) {
        res.status = 401;
        res.set_content(R"({"Message":"Unauthorized","StatusCode":401})", "application/json");
        return;
      }
    }
    auto text = GalleriesText();
    if (!text) {
      res.status = 404;
      res.set_content(R"({"Message":"No tour","StatusCode":404})", "application/json");
      return;
    }
    std::string id = req.get_param_value("galleryId");
    if (id.empty()) id = req.get_param_value("sharePublicId");
    if (!id.empty()) {
      // Parsing happens only when an id is asked for, so a malformed document is otherwise sent as
      // it stands; here it counts as not found instead of throwing.
      auto document = nlohmann::ordered_json::parse(*text, nullptr, false);
      bool isProject = false;
      auto item = document.is_discarded() ? std::nullopt : FindItem(document, id, isProject);
      if (!item) {
        res.status = 404;
        res.set_content(R"({"Message":"Not found","StatusCode":404})", "application/json");
        return;
      }
      nlohmann::ordered_json answer;
      answer["StatusCode"] = 200;
      // Both lists are present in the answer, one of them empty, and the item keeps its nested
      // children.
      answer["Galleries"] = isProject ? nlohmann::ordered_json::array() : nlohmann::ordered_json::array({*item});
      answer["Projects"] = isProject ? nlohmann::ordered_json::array({*item}) : nlohmann::ordered_json::array();
      if (document.contains("UserInfo")) answer["UserInfo"] = document["UserInfo"];
      text = answer.dump();
    }
    Answer(req, res, std::move(*text), "application/json");
  });

  http_->Get("/content/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string relative = req.matches[1];
    auto body = IsSafeRelative(relative) ? ReadFile(root_ + "/content/" + relative) : std::nullopt;
    if (!body) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
      return;
    }
    Answer(req, res, std::move(*body), "application/octet-stream");
  });

  http_->Get("/branding/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string relative = req.matches[1];
    auto body = IsSafeRelative(relative) ? ReadFile(root_ + "/branding/" + relative) : std::nullopt;
    if (!body) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
      return;
    }
    Answer(req, res, std::move(*body), "application/octet-stream");
  });

  http_->Get("/logout", [this](const httplib::Request& req, httplib::Response& res) {
    // Called ahead of Answer, so a fault on this path spoils the reply but does not skip
    // EndSession.
    EndSession(req.get_header_value("COOKIE"));
    Answer(req, res, "{}", "application/json");
  });

  // Form posts answer only where a test put an answer; other paths stay unknown (404).
  http_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<CannedResponse> answer;
    {
      std::lock_guard lock(mutex_);
      if (auto it = postAnswers_.find(req.path); it != postAnswers_.end()) answer = it->second;
    }
    if (!answer) {
      res.status = 404;
      return;
    }
    // Set before Answer, where a fault's status or its nonJson page (200) replaces it; the
    // chunked, slow and stalling faults keep it.
    res.status = answer->status;
    Answer(req, res, answer->body, answer->contentType);
  });
}

}  // namespace tools::portal
