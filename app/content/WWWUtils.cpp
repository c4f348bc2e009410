/*
 * Prepares file addresses for web requests, stores finished request bodies on disk and reads
 * status codes out of answer headers. The saving and status helpers turn every exception into
 * false, so callers test the result and need no handler. The status lookup passes the header's
 * text on to the line parser, which alone decides what counts as a code.
 */
#include "content/WWWUtils.h"

#include <charconv>
#include <vector>

#include "engine/Files.h"
#include "foundation/Utils/DirectoryUtils.h"
#include "engine/Paths.h"
#include "engine/WebRequest.h"

void WWWUtils::EnsureValidPath(std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in "/" has an empty name; searching for that would match without advancing and
  // never finish.
  if (!fileName.empty()) {
    const std::string escaped = engine::http::EscapeForm(fileName);
    std::string out;
    size_t from = 0;
    // The search resumes behind each match in the old text, so escaped output is never escaped
    // again.
    for (size_t at; (at = path.find(fileName, from)) != std::string::npos; from = at + fileName.size()) {
      out.append(path, from, at - from);
      out += escaped;
    }
    out.append(path, from, std::string::npos);
    path = std::move(out);
  }
  std::string spaced;
  for (char c : path) {
    // A "+" inside the file name is already "%2B" here.
    if (c == '+') {
      spaced += "%20";
    } else {
      spaced += c;
    }
  }
  path = std::move(spaced);
}

bool WWWUtils::TrySaveFile(const engine::http::WebRequest& request, const std::string& filePath) {
  try {
    const std::string folder = engine::paths::Directory(filePath);
    if (!folder.empty()) Varnok::DirectoryUtils::EnsureDirectoryExistance(folder);
    return engine::files::WriteAllBytes(filePath, request.Data());
  } catch (...) {
    return false;
  }
}

bool WWWUtils::TryGetResponseCode(const engine::http::WebRequest& request, int32_t& code) {
  code = -1;
  try {
    auto status = request.GetResponseHeader("STATUS");
    if (!status) return false;
    return TryParseResponseCode(*status, code);
  } catch (...) {
    return false;
  }
}

bool WWWUtils::TryParseResponseCode(const std::string& line, int32_t& code) {
  code = -1;
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    // Two blanks in a row produce an empty part, which still counts.
    size_t blank = line.find(' ', from);
    parts.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
    if (blank == std::string::npos) break;
    from = blank + 1;
  }
  if (parts.size() < 3) return false;
  const std::string& number = parts[1];
  int32_t value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // The end pointer check refuses trailing text such as "404x", which from_chars alone would read
  // as 404.
  if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size()) {
    code = 0;
    return false;
  }
  code = value;
  return true;
}
