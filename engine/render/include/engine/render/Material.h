#pragma once
// A material: a shader and the values of its named properties (floats, colours, textures
// with a per-slot offset and scale), plus a render queue.
//
// Contract:
// - Main thread only. Values are read when a camera draws, so a change shows in the next
//   drawn frame; nothing is sent to the GPU by the setters.
// - Copying (the copy constructor) copies the shader, every value, every texture reference
//   with its offset and scale, the render queue override and the name. The copy and the
//   source change independently afterwards.
// - Any property may be set, declared by the shader or not; reading one that was never set
//   gives the shader's default when the shader declares it, else zero (a null texture,
//   offset (0, 0), scale (1, 1)).
// - renderQueue: the shader's queue until set; drawing goes by ascending queue.
// - Textures are held by reference; a destroyed texture draws as the property's default.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/render/Shader.h"

namespace engine::render {

class Texture;

class Material {
 public:
  // An unknown shader name logs an error; the material then draws nothing.
  explicit Material(const std::string& shaderName);
  explicit Material(std::shared_ptr<const Shader> shader);
  Material(const Material& source);
  Material& operator=(const Material&) = delete;

  const std::shared_ptr<const Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<const Shader> shader);
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int renderQueue() const;
  // -1 goes back to the shader's queue.
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  bool HasProperty(int id) const;
  bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }

  void SetFloat(int id, float value) { floats_[id] = value; }
  void SetFloat(const std::string& name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  float GetFloat(int id) const;
  float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }

  void SetColor(int id, Color value) { colors_[id] = value; }
  void SetColor(const std::string& name, Color value) { SetColor(Shader::PropertyToID(name), value); }
  Color GetColor(int id) const;
  Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
  // "_Color".
  Color color() const { return GetColor(ColorId()); }
  void SetColor(Color value) { SetColor(ColorId(), value); }

  void SetTexture(int id, std::shared_ptr<Texture> texture) { slots_[id].texture = std::move(texture); }
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    SetTexture(Shader::PropertyToID(name), std::move(texture));
  }
  std::shared_ptr<Texture> GetTexture(int id) const;
  std::shared_ptr<Texture> GetTexture(const std::string& name) const { return GetTexture(Shader::PropertyToID(name)); }
  void SetTextureOffset(int id, glm::vec2 offset) { slots_[id].offset = offset; }
  void SetTextureOffset(const std::string& name, glm::vec2 offset) {
    SetTextureOffset(Shader::PropertyToID(name), offset);
  }
  glm::vec2 GetTextureOffset(int id) const;
  glm::vec2 GetTextureOffset(const std::string& name) const { return GetTextureOffset(Shader::PropertyToID(name)); }
  void SetTextureScale(int id, glm::vec2 scale) { slots_[id].scale = scale; }
  void SetTextureScale(const std::string& name, glm::vec2 scale) { SetTextureScale(Shader::PropertyToID(name), scale); }
  glm::vec2 GetTextureScale(int id) const;
  glm::vec2 GetTextureScale(const std::string& name) const { return GetTextureScale(Shader::PropertyToID(name)); }
  // "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTexId(), std::move(texture)); }
  glm::vec2 mainTextureOffset() const { return GetTextureOffset(MainTexId()); }
  void SetMainTextureOffset(glm::vec2 offset) { SetTextureOffset(MainTexId(), offset); }
  glm::vec2 mainTextureScale() const { return GetTextureScale(MainTexId()); }
  void SetMainTextureScale(glm::vec2 scale) { SetTextureScale(MainTexId(), scale); }

  static int MainTexId();
  static int ColorId();

  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
  };
  // The slot of a texture property, or nullptr when nothing was set on it.
  const TextureSlot* FindSlot(int id) const;
  // Value of a float or colour property as the shader reads it (float in x), for drawing.
  glm::vec4 ShaderValue(int index) const;

 private:
  const ShaderProperty* Declared(int id) const;

  std::shared_ptr<const Shader> shader_;
  std::string name_;
  int renderQueue_ = -1;
  std::unordered_map<int, float> floats_;
  std::unordered_map<int, Color> colors_;
  std::unordered_map<int, TextureSlot> slots_;
};

}  // namespace engine::render
