// Fetches 20 files of 8 MB from the local portal through the file downloader (one after
// another, as the content download loop does, the frame loop running unthrottled) and, in
// the same run, the same files one after another with libcurl's easy interface written
// to disk by a plain callback. Prints both medians and, last, "ratio X.XX" (downloader
// over easy interface).
//
//   bench_download [--quick] [--iterations N]
//
// The files are generated at run time into a temporary folder the portal serves.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "content/sync/AWSDownloader.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/WebRequestWait.h"
#include "portal/PortalServer.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Sorts its own copy, so the caller's samples keep their order. An even count averages the two
// middle values: with 4 samples, indexes 1 and 2. At least one sample is needed, because an empty
// vector would be indexed out of range; main keeps the iteration count at 1 or more for this.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// libcurl expects the number of bytes taken, while fwrite returns whole items, hence the
// multiplication. A short write gives a smaller number than libcurl passed in, which makes it
// abort the transfer, so a full disk ends up as a false result from EasyFetch.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

bool EasyFetch(const std::string& url, const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, out);
  // Without this an HTTP status of 400 or above would still give CURLE_OK, with the error page
  // saved as the file.
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  const CURLcode rc = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  std::fclose(out);
  return rc == CURLE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 3, files = 20;
  size_t size = 8u << 20;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) {
      iterations = 1;
      files = 3;
      size = 1u << 20;
    } else if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc) {
      // atoi gives 0 for text that is not a number; the floor of 1 keeps Median from getting an
      // empty list.
      iterations = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_download [--quick] [--iterations N]\n");
      return 2;
    }
  }
  // The process id keeps runs at the same time out of each other's folders.
  const auto base = std::filesystem::temp_directory_path() / ("bench_download_" + std::to_string(::getpid()));
  const std::string root = (base / "tour").string();
  const std::string out = (base / "out").string();
  engine::files::CreateDirectories(root + "/content/g");
  engine::files::CreateDirectories(out);
  // The fixed seed gives the same file contents in every run.
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(size);
  for (int f = 0; f < files; ++f) {
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    engine::files::WriteAllBytes(root + "/content/g/f" + std::to_string(f) + ".bin", bytes);
  }

  tools::portal::PortalServer portal(root);
  if (!portal.Start()) {
    std::fprintf(stderr, "the portal did not start\n");
    return 1;
  }
  auto& engine = engine::Engine::Get();
  engine.UseManualClock(true);
  engine::http::InstallFramePolling(std::chrono::milliseconds(1));

  std::vector<double> downloader, easy;
  int failures = 0;
  for (int it = 0; it < iterations; ++it) {
    // One sample covers the whole set of files, not a single transfer.
    auto t0 = Clock::now();
    for (int f = 0; f < files; ++f) {
      const std::string name = "f" + std::to_string(f) + ".bin";
      auto request = std::make_shared<Varnok::FileDownloadRequest>(portal.ContentUrl() + "g/" + name, out + "/d_" + name);
      auto task = Varnok::AWSDownloader::DownloadFile(request, engine::CancellationToken::None(), nullptr, false);
      while (!task.IsCompleted()) engine.Step(1.0 / 60);
      try {
        // A failed download is thrown here; it is counted and the loop goes on to the next file.
        task.Result();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "download failed: %s\n", e.what());
        ++failures;
      }
    }
    downloader.push_back(Ms(Clock::now() - t0));

    t0 = Clock::now();
    for (int f = 0; f < files; ++f) {
      const std::string name = "f" + std::to_string(f) + ".bin";
      // The e_ prefix keeps these copies apart from the downloader's d_ copies in the same folder.
      if (!EasyFetch(portal.ContentUrl() + "g/" + name, out + "/e_" + name)) ++failures;
    }
    easy.push_back(Ms(Clock::now() - t0));
  }
  // Checked outside the timed parts, and once, since each iteration writes to the same names. It
  // compares lengths only: with --quick each file must have 1048576 bytes.
  for (int f = 0; f < files; ++f) {
    const std::string name = "/d_f" + std::to_string(f) + ".bin";
    if (engine::files::FileLength(out + name) != static_cast<int64_t>(size)) ++failures;
  }
  portal.Stop();
  std::filesystem::remove_all(base);
  // Any failure withholds the ratio, since a transfer cut short would distort the times.
  if (failures) {
    std::fprintf(stderr, "%d transfers failed\n", failures);
    return 1;
  }
  const double d = Median(downloader), e = Median(easy);
  std::printf("%d files of %zu bytes\ndownloader: median %.1f ms\neasy interface: median %.1f ms\n", files, size, d, e);
  // Above 1 the downloader is the slower one: 300 ms against 200 ms prints 1.50.
  std::printf("ratio %.2f\n", d / e);
  return 0;
}
