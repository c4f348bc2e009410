#include "engine/Paths.h"

#include <openssl/evp.h>

#include <cstdio>

#include "engine/Limits.h"

namespace engine::paths {
namespace {

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) size = 0;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace

bool IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > limits::kNameBytes) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

std::optional<std::string> Join(std::string_view folder, std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string JoinOrThrow(std::string_view folder, std::string_view name) {
  auto joined = Join(folder, name);
  if (!joined) throw UnsafePathError("refused an unsafe file name under " + std::string(folder));
  return *joined;
}

std::string SafeFolderName(std::string_view name) {
  std::string out;
  auto escape = [&out](char c) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
    out += buf;
  };
  if (name.empty()) return "%";  // '%' alone never comes out of an escape
  if (name == "." || name == "..") {
    for (char c : name) escape(c);
    return out;
  }
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0' || c == '%') escape(c);
    else out += c;
  }
  if (out.size() <= limits::kNameBytes) return out;
  // Too long for the file system: a prefix and a hash of the whole name. "%~" never comes
  // out of an escape, so these cannot meet a short name; two long ones meet only when
  // 128 bits of SHA-256 do.
  const std::string suffix = "%~" + Sha256Hex(name).substr(0, 32);
  size_t keep = limits::kNameBytes - suffix.size();
  // Cut neither inside an escape nor inside a UTF-8 sequence.
  if (keep >= 1 && out[keep - 1] == '%') keep -= 1;
  else if (keep >= 2 && out[keep - 2] == '%') keep -= 2;
  while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
  return out.substr(0, keep) + suffix;
}

std::string FileName(std::string_view path) {
  auto pos = path.find_last_of('/');
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string Directory(std::string_view path) {
  auto pos = path.find_last_of('/');
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos));
}

std::string WithoutExtension(std::string_view path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
  return std::string(path.substr(0, dot));
}

}  // namespace engine::paths
