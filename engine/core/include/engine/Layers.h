#pragma once
// The project's layer table: names of the 32 object layers (Object::layer), looked up by
// name. The built-in layers keep their usual indexes; the project's own follow from 8.
// Read-only at run time.
#include <cstdint>
#include <string>

namespace engine {

class LayerMask {
 public:
  // -1 for a name the table does not have.
  static int NameToLayer(const std::string& name);
  // Empty for an unnamed layer.
  static std::string LayerToName(int layer);
  // The mask of the named layers (unknown names add nothing).
  static uint32_t GetMask(std::initializer_list<const char*> names);
};

}  // namespace engine
