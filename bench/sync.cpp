// The first synchronisation of a served tour: from an empty device, the sync loop fetches
// the gallery document and the download loops fetch every thumbnail and file (about 100 MB
// in 30 files) from the local portal, the frame loop running unthrottled; in the same run
// the same files are fetched one after another with libcurl's easy interface. Prints both
// medians and, last, "ratio X.XX" (first sync over easy interface).
//
//   bench_sync [--quick] [--iterations N]
//
// The tour is generated at run time into a temporary folder the portal serves.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "DevMode/DebugCredentials.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/WebRequestWait.h"
#include "foundation/Directories.h"
#include "portal/PortalServer.h"
#include "scenes/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Takes its argument by value, so sorting leaves the caller's samples in run order. An even count
// averages the two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives 2.5. At least one
// sample is required, since n == 0 would index outside the vector.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// libcurl ends the transfer with a write error when the returned byte count differs from what it
// handed over. fwrite counts items, hence the multiplication by size; a full disk therefore
// surfaces as a failed EasyFetch.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// Creates and destroys its own handle for one file, so no connection is reused between calls and
// the cost of connecting is part of the measured baseline.
bool EasyFetch(const std::string& url, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, out);
  // Without this an HTTP status of 400 or above would still return CURLE_OK, with the error page
  // saved as if it were the file.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  const CURLcode rc = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  std::fclose(out);
  return rc == CURLE_OK;
}

// The same relative path is appended to the served content folder, the device's gallery cache and
// the portal's content URL, so one list drives generation, the arrival check and the plain
// fetches.
struct File {
  std::string relative;  // gallery id + "/" + name
  size_t size;
};

}  // namespace

int main(int argc, char** argv) {
  int iterations = 3, galleries = 3, panosPerGallery = 9;
  // The full tour is 3 x (60,000 + 9 x 3,600,000) = 97,380,000 bytes in 30 files; --quick gives 2
  // x (60,000 + 2 x 300,000) = 1,320,000 bytes in 6.
  size_t panoSize = 3'600'000;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) {
      iterations = 1;
      galleries = 2;
      panosPerGallery = 2;
      panoSize = 300'000;
    } else if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      // atoi gives 0 for text that is no number; the floor of 1 keeps Median from getting an empty
      // vector. Options apply in order, so a later --quick sets the count back to 1.
      iterations = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_sync [--quick] [--iterations N]\n");
      return 2;
    }
  }
  const auto base = std::filesystem::temp_directory_path() / ("bench_sync_" + std::to_string(::getpid()));
  const std::string root = (base / "tour").string();
  const std::string easyOut = (base / "easy").string();
  engine::files::CreateDirectories(easyOut);

  // The tour: each gallery a thumbnail and its panos.
  std::mt19937 random(11);
  std::vector<File> files;
  nlohmann::ordered_json document = {{"StatusCode", 200}, {"Galleries", nlohmann::ordered_json::array()}};
  for (int g = 0; g < galleries; ++g) {
    const std::string id = "g" + std::to_string(g);
    engine::files::CreateDirectories(root + "/content/" + id);
    nlohmann::ordered_json gallery = {{"Id", id},
                                      {"Name", "Gallery " + id},
                                      {"ContentUrl", "{{CONTENT_URL}}"},
                                      {"Timestamp", "t1"},
                                      {"ThumbnailContent", {{"Id", "thumb.jpg"}, {"Mime", "image/jpeg"}, {"Timestamp", "t1"}}},
                                      {"Panos", nlohmann::ordered_json::array()}};
    // This path has to agree with the gallery Id and the content Id in the document, because
    // complete() looks for exactly this name in the cache.
    files.push_back({id + "/thumb.jpg", 60'000});
    for (int p = 0; p < panosPerGallery; ++p) {
      const std::string name = "pano" + std::to_string(p) + ".jpg";
      gallery["Panos"].push_back({{"Id", id + "-p" + std::to_string(p)},
                                  {"Name", "Pano " + std::to_string(p)},
                                  {"Type", "SphericalMonoStandard"},
                                  {"Content", {{"Id", name}, {"Mime", "image/jpeg"}, {"Timestamp", "t1"}}}});
      files.push_back({id + "/" + name, panoSize});
    }
    // push_back copies the gallery, so it must come after the loop that fills Panos.
    document["Galleries"].push_back(gallery);
  }
  size_t total = 0;
  for (const auto& f : files) {
    std::vector<uint8_t> bytes(f.size);
    // The generator's seed is fixed, so runs with the same options serve identical bytes. They are
    // noise, not real JPEG data; the arrival check goes by length alone.
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    engine::files::WriteAllBytes(root + "/content/" + f.relative, bytes);
    total += f.size;
  }
  engine::files::WriteAllText(root + "/galleries.json", document.dump());

  tools::portal::PortalServer portal(root);
  if (!portal.Start()) {
    std::fprintf(stderr, "the portal did not start\n");
    return 1;
  }
  auto& engine = engine::Engine::Get();
  scenes::ConnectSeams();
  Varnok::DebugCredentials::Exists = true;
  Varnok::DebugCredentials::GatewayUrl = portal.BaseUrl();
  Varnok::DebugCredentials::GatewayKey = tools::portal::PortalServer::kDefaultKey;
  Varnok::DebugCredentials::GatewayAppId = tools::portal::PortalServer::kDefaultAppId;

  using Loader = Varnok::RemoteContentLoaderV2;
  std::vector<double> sync, easy;
  int failures = 0;
  for (int it = 0; it < iterations; ++it) {
    // A new, empty device each time.
    const std::string data = (base / ("device" + std::to_string(it))).string();
    engine::files::CreateDirectories(data);
    engine.Reset();
    engine.UseManualClock(true);
    // The new folder's path is set before preferences, directories and loader are refreshed; the
    // other way round they would be refreshed while the previous device's path was still in force.
    engine::platform::SetPersistentDataPath(data);
    engine::PlayerPrefs::Reload();
    Varnok::Directories::Reinitialize();
    Loader::Reset();
    engine::http::InstallFramePolling(std::chrono::milliseconds(1));
    const std::string cache = Varnok::Directories::USER_GALLERIES();
    // A file that has arrived stays, so each frame asks only about the first one missing:
    // the check must not load the frames it measures.
    size_t arrived = 0;
    // Walks the list in order and stops at the first file that is absent or not yet at its full
    // length. With files 0 and 1 present and 2 missing, arrived stays at 2 and the next frame
    // starts there; a later file that lands early is counted once the walk reaches it.
    auto complete = [&] {
      while (arrived < files.size() &&
             engine::files::FileLength(cache + files[arrived].relative) == static_cast<int64_t>(files[arrived].size))
        ++arrived;
      return arrived == files.size();
    };

    // Preparing the device is outside the measurement, while LoadCachedData on the empty cache is
    // inside it.
    auto t0 = Clock::now();
    Loader::LoadCachedData();
    Loader::StartSync();
    const auto limit = t0 + std::chrono::minutes(5);
    while (!complete() && Clock::now() < limit) engine.Step(1.0 / 60);
    // A sync that hits the five-minute limit is still recorded, but it counts as a failure, and
    // then no medians are printed.
    sync.push_back(Ms(Clock::now() - t0));
    if (!complete()) ++failures;
    bool aborted = false;
    // Frames go on until the abort callback has run, so the sync has reported its end before the
    // plain fetches are timed. The callback writes to a local of this iteration, which the wait
    // keeps alive.
    Loader::AbortSync([&] { aborted = true; }, false);
    while (!aborted) engine.Step(1.0 / 60);

    t0 = Clock::now();
    for (const auto& f : files) {
      std::string flat = f.relative;
      // Turns g0/pano1.jpg into g0_pano1.jpg, so one output folder is enough. Later iterations
      // overwrite the same names.
      std::replace(flat.begin(), flat.end(), '/', '_');
      if (!EasyFetch(portal.ContentUrl() + f.relative, easyOut + "/" + flat)) ++failures;
    }
    easy.push_back(Ms(Clock::now() - t0));
  }
  engine.Reset();
  portal.Stop();
  // Removed last, once the engine is reset and the portal that serves from this folder has
  // stopped.
  std::filesystem::remove_all(base);
  if (failures) {
    std::fprintf(stderr, "%d transfers failed\n", failures);
    return 1;
  }
  const double s = Median(sync), e = Median(easy);
  std::printf("%zu files, %zu bytes\nfirst sync: median %.1f ms\neasy interface: median %.1f ms\n", files.size(), total,
              s, e);
  // Above 1 the first sync was the slower one: medians of 1200 ms and 800 ms print 1.50.
  std::printf("ratio %.2f\n", s / e);
  return 0;
}
