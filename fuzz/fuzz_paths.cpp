// Names from outside turned into paths: portal ids, file names, user names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/Limits.h"
#include "engine/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // Two names from one input, split at the first newline, to check that they stay apart.
  const size_t cut = all.find('\n');
  const std::string_view a = all.substr(0, cut), b = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);

  for (std::string_view name : {a, b}) {
    const bool safe = engine::paths::IsSafeName(name);
    fuzz::Check(!safe || name.size() <= engine::limits::kNameBytes, "an over-long name is safe");
    auto joined = engine::paths::Join("/data/cache", name);
    fuzz::Check(joined.has_value() == safe, "Join disagrees with IsSafeName");
    if (joined) fuzz::Check(*joined == "/data/cache/" + std::string(name), "Join changed the name");

    const std::string folder = engine::paths::SafeFolderName(name);
    fuzz::Check(engine::paths::IsSafeName(folder), "a safe folder name is unsafe");
    if (safe && name.find('%') == std::string_view::npos)
      fuzz::Check(folder == name, "a safe name did not map to itself");
  }
  if (cut != std::string_view::npos && a != b)
    fuzz::Check(engine::paths::SafeFolderName(a) != engine::paths::SafeFolderName(b), "two names share a folder");
  return 0;
}
