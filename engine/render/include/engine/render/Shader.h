#pragma once
// Shaders by name, and the table that turns property names into ids.
//
// A shader is registered once under its name with GLSL ES 3.00 bodies and the properties
// materials may set. The renderer compiles one GL program per shader (and per variant, see
// below) on first use and caches its uniform locations; materials only carry values.
//
// Sources: each stage gets a generated prelude before the body:
//   #version 300 es, precision highp float, the variant defines,
//   vertex inputs a_Position (vec3), a_Normal (vec3), a_UV (vec2), a_Color (vec4),
//   uniforms u_ObjectToWorld and u_MatrixVP (mat4),
//   one uniform per property: float -> float NAME; color -> vec4 NAME;
//   texture -> highp sampler2D NAME plus vec4 NAME_ST (scale in xy, offset in zw),
//   and vec2 TransformTex(vec2 uv, vec4 st) = uv * st.xy + st.zw.
// A texture property without a texture samples the property's default (white or black).
//
// Variants: a switch defines a name in both stages when a float property of the material
// differs from a value (or equals it), so a shader can skip work that a value makes
// pointless (a second texture at blend factor 0). Each combination is its own program.
//
// Built-in shaders (registered on first lookup):
// - "Unlit/TwoSlotBlend": colour = mix(_MainTex, _SecondaryTex, _BlendFactor) * _Color,
//   alpha = _AlphaOverride * _Color.a (the pictures' own alpha is ignored); alpha blended,
//   depth tested, no depth writes, back faces culled, queue 3000.
// - "Unlit/TwoSlotBlendDisplaced": the same, and each vertex moves along its normal by
//   _DisplacementAmount x the red channel of _DepthMap at the vertex (mixed towards
//   _DepthSecondaryTex by _BlendFactor). Depth textures default to black (no displacement).
//   The inside-out sphere's normals point inwards, so a bright depth pixel comes closer.
// - "Unlit/Texture": colour = _MainTex * _Color with the texture's alpha; alpha blended,
//   queue 3000.
// - "Unlit/TransparentColor": colour = _Color, alpha blended, no depth test or writes, no
//   culling, queue 3000 (full-screen covers).
// - "Unlit/VertexColor": colour = a_Color * _Color; alpha blended, depth tested, no depth
//   writes, no culling, queue 3000 (lines and beams).
//
// Threads: PropertyToID is thread-safe; registration and lookup are for the main thread.
// Registered shaders are immutable and live until the process ends.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

// Draw order of materials: lower queues draw first.
namespace RenderQueue {
constexpr int Transparent = 3000;  // the built-in shaders' queue
}  // namespace RenderQueue

enum class ShaderPropertyType { Float, Color, Texture };
enum class DefaultTexture { White, Black };
enum class BlendMode { Off, Alpha };
enum class CullMode { Off, Back, Front };
enum class DepthTest { LessEqual, Always };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  // Float: x. Color: rgba.
  glm::vec4 defaultValue{0.0f};
  DefaultTexture defaultTexture = DefaultTexture::White;
};

struct ShaderVariantSwitch {
  std::string define;
  std::string floatProperty;
  float value = 0.0f;
  // false: defined when the property differs from value; true: when it equals it.
  bool whenEqual = false;
};

struct ShaderDesc {
  std::string name;
  std::string vertexBody;
  std::string fragmentBody;
  std::vector<ShaderProperty> properties;
  std::vector<ShaderVariantSwitch> variants;
  int renderQueue = 2000;
  BlendMode blend = BlendMode::Off;
  bool depthWrite = true;
  DepthTest depthTest = DepthTest::LessEqual;
  CullMode cull = CullMode::Back;
};

class Shader {
 public:
  // The shader registered under name (built-ins included); nullptr when unknown.
  static std::shared_ptr<const Shader> Find(const std::string& name);
  // Registers a shader. A name that is taken keeps its shader; the error is logged and
  // that shader returned.
  static std::shared_ptr<const Shader> Register(ShaderDesc desc);
  // A stable id per property name (never 0), the same for every shader and material.
  static int PropertyToID(const std::string& name);
  static std::string PropertyName(int id);

  const std::string& name() const { return desc_.name; }
  int renderQueue() const { return desc_.renderQueue; }
  const ShaderDesc& desc() const { return desc_; }
  // Declared property ids, in declaration order (parallel to desc().properties).
  const std::vector<int>& propertyIds() const { return ids_; }
  // Index into desc().properties, or -1.
  int PropertyIndex(int id) const;
  // Float property ids of the variant switches, parallel to desc().variants.
  const std::vector<int>& variantIds() const { return variantIds_; }

  explicit Shader(ShaderDesc desc);

 private:
  ShaderDesc desc_;
  std::vector<int> ids_;
  std::vector<int> variantIds_;
};

}  // namespace engine::render
