/*
 * Holds the built-in shaders, the registry that finds them by name, and the table that turns
 * property names into small integer ids. The GLSL bodies are incomplete by themselves: attributes,
 * uniforms and TransformTex come from the prelude that SceneGpu puts in front, generated from the
 * same ShaderDesc. Building a Shader resolves its property and switch names to ids, so later
 * lookups compare integers. The registry fills itself with the built-in shaders on first use, and
 * registering a name again returns the shader already there.
 */
#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>

#include "engine/Log.h"

namespace engine::render {
namespace {

// ids and names are inverse to each other: names[id] is the text whose entry in ids is id. Slot 0
// is taken from the start, so real ids begin at 1.
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};
};
PropertyTable& Properties() {
  static PropertyTable* table = new PropertyTable();  // used from static destructors' era too
  return *table;
}

// Passes the uv on untransformed, because each texture has its own scale and offset and the
// fragment stage applies them.
constexpr const char* kPlainVertex = R"(
out vec2 v_UV;
void main() {
  v_UV = a_UV;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
)";

// Moves each vertex along its normal by the red channel of the depth map: depth 0.5 with an amount
// of 0.2 shifts it by 0.1 times the normal. The mip level is given explicitly because the vertex
// stage has no derivatives to choose one from.
constexpr const char* kDisplacedVertex = R"(
out vec2 v_UV;
void main() {
  float depth = textureLod(_DepthMap, TransformTex(a_UV, _DepthMap_ST), 0.0).r;
#ifdef SECONDARY
  depth = mix(depth, textureLod(_DepthSecondaryTex, TransformTex(a_UV, _DepthSecondaryTex_ST), 0.0).r, _BlendFactor);
#endif
  vec3 position = a_Position + a_Normal * (depth * _DisplacementAmount);
  v_UV = a_UV;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(position, 1.0));
}
)";

// Variants skip the texture that the blend factor makes invisible, and the alpha product
// at a full alpha override: the software rasteriser pays for it in every pixel.
constexpr const char* kTwoSlotFragment = R"(
in vec2 v_UV;
out vec4 o_Color;
void main() {
#ifdef ONLY_SECONDARY
  vec3 c = texture(_SecondaryTex, TransformTex(v_UV, _SecondaryTex_ST)).rgb;
#else
  vec3 c = texture(_MainTex, TransformTex(v_UV, _MainTex_ST)).rgb;
#ifdef SECONDARY
  c = mix(c, texture(_SecondaryTex, TransformTex(v_UV, _SecondaryTex_ST)).rgb, _BlendFactor);
#endif
#endif
#ifdef FULL_ALPHA
  o_Color = vec4(c, 1.0) * _Color;
#else
  o_Color = vec4(c * _Color.rgb, _AlphaOverride * _Color.a);
#endif
}
)";

constexpr const char* kTextureFragment = R"(
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, TransformTex(v_UV, _MainTex_ST)) * _Color; }
)";

// The number travels in x, the component that SetMaterialValues reads for floats. The texture
// default only fills the field.
ShaderProperty Float(const char* name, float value) {
  return {name, ShaderPropertyType::Float, glm::vec4(value, 0, 0, 0), DefaultTexture::White};
}
ShaderProperty Colour(const char* name, glm::vec4 value) {
  return {name, ShaderPropertyType::Color, value, DefaultTexture::White};
}
ShaderProperty Tex(const char* name, DefaultTexture fallback) {
  return {name, ShaderPropertyType::Texture, glm::vec4(0.0f), fallback};
}

// Both versions share the fragment stage and the first five properties. The displaced one appends
// its own at the end, so the shared properties keep their indices.
ShaderDesc TwoSlot(std::string name, bool displaced) {
  ShaderDesc d;
  d.name = std::move(name);
  d.vertexBody = displaced ? kDisplacedVertex : kPlainVertex;
  d.fragmentBody = kTwoSlotFragment;
  d.properties = {Tex("_MainTex", DefaultTexture::White), Tex("_SecondaryTex", DefaultTexture::White),
                  Float("_BlendFactor", 0.0f), Float("_AlphaOverride", 1.0f), Colour("_Color", glm::vec4(1.0f))};
  if (displaced) {
    // Black gives a depth of 0, so a material without a depth map leaves the mesh undisplaced.
    // White would push it out by the full amount.
    d.properties.push_back(Tex("_DepthMap", DefaultTexture::Black));
    d.properties.push_back(Tex("_DepthSecondaryTex", DefaultTexture::Black));
    d.properties.push_back(Float("_DisplacementAmount", 0.0f));
  }
  // The order fixes the mask bits: SECONDARY is bit 0, ONLY_SECONDARY bit 1 and FULL_ALPHA bit 2.
  // In the fragment stage ONLY_SECONDARY is tested first, so it wins when SECONDARY is defined
  // too.
  d.variants = {{"SECONDARY", "_BlendFactor", 0.0f, false},
                {"ONLY_SECONDARY", "_BlendFactor", 1.0f, true},
                {"FULL_ALPHA", "_AlphaOverride", 1.0f, true}};
  d.renderQueue = RenderQueue::Transparent;
  d.blend = BlendMode::Alpha;
  // Still depth tested, but a blended surface leaves no depth behind that would hide what is drawn
  // after it.
  d.depthWrite = false;
  return d;
}

ShaderDesc UnlitTexture() {
  ShaderDesc d;
  d.name = "Unlit/Texture";
  d.vertexBody = kPlainVertex;
  d.fragmentBody = kTextureFragment;
  d.properties = {Tex("_MainTex", DefaultTexture::White), Colour("_Color", glm::vec4(1.0f))};
  d.renderQueue = RenderQueue::Transparent;
  d.blend = BlendMode::Alpha;
  d.depthWrite = false;
  return d;
}

constexpr const char* kColorFragment = R"(
out vec4 o_Color;
void main() { o_Color = _Color; }
)";

// Drawn whatever the depth buffer holds, and from both sides.
ShaderDesc UnlitTransparentColor() {
  ShaderDesc d;
  d.name = "Unlit/TransparentColor";
  d.vertexBody = kPlainVertex;
  d.fragmentBody = kColorFragment;
  d.properties = {Colour("_Color", glm::vec4(1.0f))};
  d.renderQueue = 3000;
  d.blend = BlendMode::Alpha;
  d.depthWrite = false;
  d.depthTest = DepthTest::Always;
  d.cull = CullMode::Off;
  return d;
}

constexpr const char* kVertexColorVertex = R"(
out vec4 v_Color;
void main() {
  v_Color = a_Color;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
)";

// Overlay quads supply a constant white vertex colour, so there the result is just _Color.
constexpr const char* kVertexColorFragment = R"(
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color * _Color; }
)";

ShaderDesc UnlitVertexColor() {
  ShaderDesc d;
  d.name = "Unlit/VertexColor";
  d.vertexBody = kVertexColorVertex;
  d.fragmentBody = kVertexColorFragment;
  d.properties = {Colour("_Color", glm::vec4(1.0f))};
  d.renderQueue = RenderQueue::Transparent;
  d.blend = BlendMode::Alpha;
  d.depthWrite = false;
  d.cull = CullMode::Off;
  return d;
}

struct Registry {
  std::unordered_map<std::string, std::shared_ptr<const Shader>> shaders;
  Registry() {
    for (ShaderDesc d : {TwoSlot("Unlit/TwoSlotBlend", false), TwoSlot("Unlit/TwoSlotBlendDisplaced", true),
                         UnlitTexture(), UnlitTransparentColor(), UnlitVertexColor()}) {
      // d is the loop's own copy, so it can be moved from. Its name is gone afterwards, which is
      // why the key is read from the shader.
      auto shader = std::make_shared<const Shader>(std::move(d));
      shaders[shader->name()] = shader;
    }
  }
};
Registry& Shaders() {
  static Registry* registry = new Registry();  // programs keyed by these pointers outlive everything
  return *registry;
}

}  // namespace

// ids_ runs parallel to the properties, so a position found in one is valid in the other. The
// limit of 32 comes from the variant mask, a uint32_t with one bit per switch.
Shader::Shader(ShaderDesc desc) : desc_(std::move(desc)) {
  for (const ShaderProperty& p : desc_.properties) ids_.push_back(PropertyToID(p.name));
  for (const ShaderVariantSwitch& v : desc_.variants) variantIds_.push_back(PropertyToID(v.floatProperty));
  if (desc_.variants.size() > 32) throw std::invalid_argument("a shader has at most 32 variant switches");
}

// Returns null for an unknown name.
std::shared_ptr<const Shader> Shader::Find(const std::string& name) {
  auto& shaders = Shaders().shaders;
  auto it = shaders.find(name);
  return it == shaders.end() ? nullptr : it->second;
}

std::shared_ptr<const Shader> Shader::Register(ShaderDesc desc) {
  auto& shaders = Shaders().shaders;
  auto it = shaders.find(desc.name);
  // The first registration wins and the new description is dropped. Keeping the old object also
  // keeps its address valid for programs cached under it.
  if (it != shaders.end()) {
    Log::Error("shader \"" + desc.name + "\" is registered already");
    return it->second;
  }
  auto shader = std::make_shared<const Shader>(std::move(desc));
  shaders[shader->name()] = shader;
  return shader;
}

// Gives the same id for the same name for the life of the process. A new name takes the current
// size of names, so the first gets 1 and the second 2; the lock keeps both containers in step.
int Shader::PropertyToID(const std::string& name) {
  auto& t = Properties();
  std::lock_guard lock(t.mutex);
  auto [it, added] = t.ids.try_emplace(name, static_cast<int>(t.names.size()));
  if (added) t.names.push_back(name);
  return it->second;
}

std::string Shader::PropertyName(int id) {
  auto& t = Properties();
  std::lock_guard lock(t.mutex);
  // Id 0, negative ids and ids not handed out yet give an empty string.
  return id > 0 && id < static_cast<int>(t.names.size()) ? t.names[static_cast<size_t>(id)] : std::string();
}

// Returns the position in the property list, which also indexes a material's values and textures,
// or -1 if this shader lacks the property.
int Shader::PropertyIndex(int id) const {
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  return -1;
}

}  // namespace engine::render
