#pragma once
// Numbers in log texts: the shortest text that reads back as the same value ("12.5", "-10").
#include <charconv>
#include <string>

template <class F>
std::string NumberText(F value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}
