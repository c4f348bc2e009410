// Feeds every file of a fuzz target's corpus to that target's entry function, compiled
// with the ordinary toolchain, so the normal (sanitized) test build replays the corpus.
//   fuzz_replay TARGET FILE_OR_FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"

namespace {

int Replay(int (*entry)(const uint8_t*, size_t), const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return 1;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replay %s (%zu bytes)\n", file.c_str(), bytes.size());
  entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  int (*entry)(const uint8_t*, size_t) = nullptr;
  for (const auto& t : fuzz::kTargets)
    if (std::string_view(argv[1]) == t.name) entry = t.entry;
  if (!entry) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  int failures = 0, count = 0;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
      for (const auto& e : std::filesystem::directory_iterator(path))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      failures += Replay(entry, f);
      ++count;
    }
  }
  // An empty corpus would replay nothing and pass: that is a broken setup.
  if (count == 0) {
    std::fprintf(stderr, "no corpus files for %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d corpus files replayed\n", argv[1], count);
  return failures ? 1 : 0;
}
