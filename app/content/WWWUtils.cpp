#include "content/WWWUtils.h"

#include "engine/WebRequest.h"

void WWWUtils::EnsureValidPath(std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!fileName.empty()) {
    const std::string escaped = engine::http::EscapeForm(fileName);
    std::string out;
    size_t from = 0;
    for (size_t at; (at = path.find(fileName, from)) != std::string::npos; from = at + fileName.size()) {
      out.append(path, from, at - from);
      out += escaped;
    }
    out.append(path, from, std::string::npos);
    path = std::move(out);
  }
  std::string spaced;
  for (char c : path) {
    if (c == '+') {
      spaced += "%20";
    } else {
      spaced += c;
    }
  }
  path = std::move(spaced);
}
