/*
 * Holds a shader together with this material's own property values, keyed by integer property ids.
 * A read takes the stored value first; floats and colours then fall back to the default the shader
 * declares, and at last to a fixed value. ShaderValue uses the same reads to pack one declared
 * property into four floats.
 */
#include "engine/render/Material.h"

#include "engine/Log.h"
#include "engine/render/Texture.h"

namespace engine::render {

// An unknown name is logged and leaves the material without a shader. The getters still work then,
// but find no declared defaults.
Material::Material(const std::string& shaderName) : Material(Shader::Find(shaderName)) {
  if (!shader_) Log::Error("Material: no shader named \"" + shaderName + "\"");
}

Material::Material(std::shared_ptr<const Shader> shader) : shader_(std::move(shader)) {}

Material::Material(const Material& source) = default;

void Material::SetShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }

int Material::MainTexId() {
  // The static makes the name lookup happen once, on the first call.
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

int Material::renderQueue() const {
  // A negative value means no override, so the shader's queue applies, or 2000 without a shader.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : 2000;
}

// The pointer leads into the shader's own description, so it must not be kept beyond that shader's
// lifetime, for instance across SetShader.
const ShaderProperty* Material::Declared(int id) const {
  if (!shader_) return nullptr;
  int index = shader_->PropertyIndex(id);
  return index < 0 ? nullptr : &shader_->desc().properties[static_cast<size_t>(index)];
}

bool Material::HasProperty(int id) const { return Declared(id) != nullptr; }

float Material::GetFloat(int id) const {
  // A stored value wins even if the shader does not declare the property. A declared default
  // counts only when its type matches.
  if (auto it = floats_.find(id); it != floats_.end()) return it->second;
  const ShaderProperty* p = Declared(id);
  return p && p->type == ShaderPropertyType::Float ? p->defaultValue.x : 0.0f;
}

Color Material::GetColor(int id) const {
  if (auto it = colors_.find(id); it != colors_.end()) return it->second;
  const ShaderProperty* p = Declared(id);
  if (p && p->type == ShaderPropertyType::Color) {
    return {p->defaultValue.x, p->defaultValue.y, p->defaultValue.z, p->defaultValue.w};
  }
  return {0, 0, 0, 0};
}

const Material::TextureSlot* Material::FindSlot(int id) const {
  auto it = slots_.find(id);
  return it == slots_.end() ? nullptr : &it->second;
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const TextureSlot* slot = FindSlot(id);
  return slot ? slot->texture : nullptr;
}

glm::vec2 Material::GetTextureOffset(int id) const {
  const TextureSlot* slot = FindSlot(id);
  return slot ? slot->offset : glm::vec2(0.0f);
}

glm::vec2 Material::GetTextureScale(int id) const {
  const TextureSlot* slot = FindSlot(id);
  return slot ? slot->scale : glm::vec2(1.0f);
}

// Needs a shader and an index inside its property list. A float lands in x, and a texture gives
// its scale in xy and its offset in zw, where (1, 1, 0, 0) leaves coordinates unchanged.
glm::vec4 Material::ShaderValue(int index) const {
  const ShaderProperty& p = shader_->desc().properties[static_cast<size_t>(index)];
  const int id = shader_->propertyIds()[static_cast<size_t>(index)];
  switch (p.type) {
    case ShaderPropertyType::Float: return glm::vec4(GetFloat(id), 0, 0, 0);
    case ShaderPropertyType::Color: {
      Color c = GetColor(id);
      return glm::vec4(c.r, c.g, c.b, c.a);
    }
    case ShaderPropertyType::Texture: {
      const TextureSlot* slot = FindSlot(id);
      return slot ? glm::vec4(slot->scale, slot->offset) : glm::vec4(1, 1, 0, 0);
    }
  }
  return glm::vec4(0.0f);
}

}  // namespace engine::render
