// Offline packages (".kvx" files on shared storage) as the start-up unpacks them: the
// expiry, the Base64 gallery document and the file blocks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "engine/Paths.h"
#include "viewer/packages/PackageLoader.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = fuzz::DataFolder("package");
  const std::string package = root + "/storage/tour.kvx";
  const std::string output = root + "/data/Packages/";
  fs::remove_all(output);
  {
    std::ofstream out(package, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fuzz::Fail("cannot write the package");
  }
  const auto document = Varnok::PackageLoader::DeserializeFromFile(package, output);

  // Nothing is written beside the packages folder.
  for (const auto& top : {root, root + "/data", root + "/storage"})
    for (const auto& e : fs::directory_iterator(top)) {
      const std::string name = e.path().filename().string();
      fuzz::Check(name == "data" || name == "storage" || name == "Packages" || name == "tour.kvx",
                  "a package wrote outside the packages folder");
    }
  // A refused package leaves nothing behind; an unpacked one is its document, its expiry and
  // its gallery folder, and only files in that folder.
  size_t entries = 0;
  if (fs::exists(output))
    for (const auto& e : fs::recursive_directory_iterator(output)) {
      ++entries;
      const std::string relative = fs::relative(e.path(), output).string();
      fuzz::Check(relative.find(".unpack-") == std::string::npos, "a temporary folder was left behind");
      if (!document) continue;
      const std::string first = relative.substr(0, relative.find('/'));
      fuzz::Check(first == relative ? (e.is_directory() || first.ends_with(".json") || first.ends_with(".expiry"))
                                    : engine::paths::IsSafeName(first),
                  "an unpacked file outside its gallery folder");
    }
  fuzz::Check(document || entries == 0, "a refused package left files behind");
  return 0;
}
