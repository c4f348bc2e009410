#include "engine/Paths.h"

#include <cstdio>

namespace engine::paths {

bool IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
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
  return out;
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
