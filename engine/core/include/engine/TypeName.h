/*
 * Turns compiler type information into a bare class name, which TypeName gets by passing typeid(T)
 * to SimpleTypeName.
 */
#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace engine {
// The simple (unqualified, template-free) name of a type: "ContentManager".
inline std::string SimpleTypeName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && d ? d : t.name();
  std::free(d);
  auto angle = full.find('<');
  // Template arguments go first: "a::Box<b::Item>" becomes "a::Box", then "Box"; searching for
  // "::" first would find the one inside the brackets.
  if (angle != std::string::npos) full = full.substr(0, angle);
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}
template <class T>
std::string TypeName() {
  return SimpleTypeName(typeid(T));
}
}  // namespace engine
