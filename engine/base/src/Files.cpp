/*
 * Reads, replaces, lists and deletes files, reporting failure through return values instead of
 * filesystem exceptions. Both write functions go through WriteAtomic, and ReadAllBytes builds on
 * ReadAllText.
 */
#include "engine/Files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace engine::files {

bool Exists(const std::string& p) { std::error_code ec; return fs::exists(p, ec); }
bool FileExists(const std::string& p) { std::error_code ec; return fs::is_regular_file(p, ec); }
bool DirectoryExists(const std::string& p) { std::error_code ec; return fs::is_directory(p, ec); }

bool CreateDirectories(const std::string& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  // Asks for the folder itself, because create_directories returns false when it already existed.
  return fs::is_directory(p, ec);
}

std::optional<std::string> ReadAllText(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file sets the fail bit on `ss`, not on `in`, so it still reads as an empty string.
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& p) {
  auto text = ReadAllText(p);
  if (!text) return std::nullopt;
  return std::vector<uint8_t>(text->begin(), text->end());
}

namespace {
bool WriteAtomic(const std::string& path, const char* data, size_t size) {
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep simultaneous writers apart. The temporary shares the target's
  // folder, so the rename stays on one file system.
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(size));
    // Brings out write errors, such as a full disk, before the old file is replaced; the block's
    // end then closes the file.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}
}  // namespace

bool WriteAllText(const std::string& p, const std::string& text) { return WriteAtomic(p, text.data(), text.size()); }
bool WriteAllBytes(const std::string& p, const std::vector<uint8_t>& b) {
  return WriteAtomic(p, reinterpret_cast<const char*>(b.data()), b.size());
}

bool Delete(const std::string& p) { std::error_code ec; return fs::remove(p, ec); }
bool DeleteRecursive(const std::string& p) { std::error_code ec; return fs::remove_all(p, ec) > 0; }

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list; an error while advancing ends it early.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  }
  // Directory iteration has no defined order.
  std::sort(out.begin(), out.end());
  return out;
}

int64_t FileLength(const std::string& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  // -1 marks failure, since 0 is a valid length.
  return ec ? -1 : static_cast<int64_t>(n);
}

}  // namespace engine::files
