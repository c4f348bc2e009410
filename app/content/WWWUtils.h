#pragma once
// Helpers for addresses handed to the web-request client and for finished requests.

#include <cstdint>
#include <string>

namespace engine::http {
class WebRequest;
}

struct WWWUtils {
  // Escapes the file-name part of a path or file address (the text after the last "/")
  // in form encoding, wherever that text occurs in the path, then writes every "+" as
  // "%20". No failure of its own.
  static void EnsureValidPath(std::string& path);
  // Writes the request's whole body to the file (replacing it, folder created); false on
  // any failure.
  static bool TrySaveFile(const engine::http::WebRequest& request, const std::string& filePath);
  // The status code of the "STATUS" answer header; false (code -1) without one.
  static bool TryGetResponseCode(const engine::http::WebRequest& request, int32_t& code);
  // The code of an HTTP status line ("HTTP/1.1 404 Not Found"): false (-1) with fewer than
  // three parts, false (0) when the second part is no 32-bit number.
  static bool TryParseResponseCode(const std::string& line, int32_t& code);
};
