// kvx --out FILE (--portal URL | --tour DIR) [--gallery ID] [--key KEY] [--app-id ID] [--days N]
// Makes an offline package (".kvx") of one gallery, with the viewer's own package writer.
//   --portal URL: the gallery document comes from the portal's "/galleries" (with
//     "galleryId" when --gallery is given), sent with the portal key and app id, and every
//     file of the gallery is fetched from the document's addresses first.
//   --tour DIR: a tour folder as the local portal serves it ("galleries.json" and the
//     galleries' files under "content/"); --gallery picks the gallery, else the first.
// The package carries the document's first gallery and expires after --days (default 365).
// Exit status 0 when the package was written, 1 when it was not, 2 for bad options.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>

#include "records/Remote/RemoteData.h"
#include "records/Remote/RemoteGallery.h"
#include "viewer/packages/PackageLoader.h"
#include "content/portal/PortalAPI.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kvx --out FILE (--portal URL | --tour DIR) [--gallery ID] [--key KEY] [--app-id ID] "
               "[--days N]\n");
  return 2;
}

size_t ToString(char* data, size_t size, size_t count, void* to) {
  static_cast<std::string*>(to)->append(data, size * count);
  return size * count;
}
size_t ToFile(char* data, size_t size, size_t count, void* to) {
  auto* out = static_cast<std::ofstream*>(to);
  out->write(data, static_cast<std::streamsize>(size * count));
  return *out ? size * count : 0;
}

// GET into `body` or a file; false (said on stderr) for no answer or a status other than 200.
bool Get(const std::string& url, const std::vector<std::string>& headers, std::string* body, const std::string* file) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  std::ofstream out;
  if (file) out.open(*file, std::ios::binary | std::ios::trunc);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, file ? &ToFile : &ToString);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file ? static_cast<void*>(&out) : static_cast<void*>(body));
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  if (file) out.close();
  if (code != CURLE_OK || status != 200) {
    // The address is not repeated: a share link can carry codes.
    std::fprintf(stderr, "kvx: fetch failed (%s, status %ld)\n", curl_easy_strerror(code), status);
    return false;
  }
  return !file || static_cast<bool>(out);
}

std::optional<nlohmann::ordered_json> FindGallery(const nlohmann::ordered_json& node, const std::string& id) {
  for (const char* list : {"Galleries", "Projects"}) {
    if (!node.contains(list) || !node[list].is_array()) continue;
    for (const auto& item : node[list]) {
      if (std::string(list) == "Galleries" && item.value("Id", std::string()) == id) return item;
      if (auto found = FindGallery(item, id)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, portal, tour, gallery, key = "local-portal-key", appId = "lumora-cbd-desktop";
  int days = 365;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--out") out = value;
    else if (arg == "--portal") portal = value;
    else if (arg == "--tour") tour = value;
    else if (arg == "--gallery") gallery = value;
    else if (arg == "--key") key = value;
    else if (arg == "--app-id") appId = value;
    else if (arg == "--days") {
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || v < -36500 || v > 36500) return Usage();
      days = static_cast<int>(v);
    } else {
      return Usage();
    }
  }
  if (out.empty() || portal.empty() == tour.empty()) return Usage();

  std::error_code ec;
  const fs::path work = fs::temp_directory_path() / ("kvx-" + std::to_string(::getpid()));
  fs::remove_all(work, ec);
  fs::create_directories(work / "cache");
  const std::string cache = (work / "cache").string() + "/";
  const std::string documentPath = (work / "document.json").string();
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code e;
      fs::remove_all(dir, e);
    }
  } cleanup{work};

  std::string text;
  std::string galleries = cache;
  if (!portal.empty()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    while (!portal.empty() && portal.back() == '/') portal.pop_back();
    std::string url = portal + "/galleries";
    if (!gallery.empty()) {
      char* escaped = curl_easy_escape(nullptr, gallery.c_str(), static_cast<int>(gallery.size()));
      url += std::string("?galleryId=") + escaped;
      curl_free(escaped);
    }
    using Varnok::PortalAPI;
    const std::vector<std::string> headers = {std::string(PortalAPI::gatewayKeyHeaderTag) + ": " + key,
                                              std::string(PortalAPI::gatewayAppIdHeaderTag) + ": " + appId,
                                              std::string(PortalAPI::nativeHeaderTag) + ": true"};
    if (!Get(url, headers, &text, nullptr)) return 1;
    RemoteData document;
    try {
      engine::json::FromText(text, document);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kvx: the portal's answer is no gallery document: %s\n", e.what());
      return 1;
    }
    if (Items(document.Galleries).empty()) {
      std::fprintf(stderr, "kvx: the document holds no gallery\n");
      return 1;
    }
    const auto list = Items(document.Galleries).front()->GetDownloadList(cache);
    std::vector<std::shared_ptr<Varnok::FileDownloadRequest>> files;
    if (list.ThumbnailDownloadRequest) files.push_back(list.ThumbnailDownloadRequest);
    for (const auto& [k, request] : list.FilesMissing) files.push_back(request);
    for (const auto& request : files) {
      fs::create_directories(fs::path(request->OutputPath).parent_path(), ec);
      if (!Get(request->Url, {}, nullptr, &request->OutputPath)) return 1;
    }
  } else {
    const auto source = engine::files::ReadAllText(tour + "/galleries.json");
    if (!source) {
      std::fprintf(stderr, "kvx: no galleries.json in the tour folder\n");
      return 1;
    }
    text = *source;
    galleries = tour + "/content/";
    if (!gallery.empty()) {
      nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
      const auto found = doc.is_discarded() ? std::nullopt : FindGallery(doc, gallery);
      if (!found) {
        std::fprintf(stderr, "kvx: the tour has no such gallery\n");
        return 1;
      }
      nlohmann::ordered_json one = {{"StatusCode", 200}, {"Galleries", nlohmann::ordered_json::array({*found})}};
      text = one.dump(2);
    }
  }
  if (!engine::files::WriteAllText(documentPath, text)) return 1;
  const auto expiry = std::chrono::system_clock::now() + std::chrono::hours(24) * days;
  if (!Varnok::PackageLoader::PackGallery(documentPath, galleries, out, expiry)) return 1;
  std::printf("kvx: wrote %s\n", out.c_str());
  return 0;
}
