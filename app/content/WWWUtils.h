#pragma once
// Helpers for addresses handed to the web-request client.

#include <string>

struct WWWUtils {
  // Escapes the file-name part of a path or file address (the text after the last "/")
  // in form encoding, wherever that text occurs in the path, then writes every "+" as
  // "%20". No failure of its own.
  static void EnsureValidPath(std::string& path);
};
