/*
 * Turns cameras, meshes, lines and post-render quads into a packet of plain data and posts it to
 * the render thread. RenderScene and Camera::Render both go through DrawCameras, which gathers the
 * renderers once, then sorts and packs them for each camera. The conversions between screen and
 * world use the same size, eye and viewport helpers as drawing. Cameras enter the registry in
 * Awake and are dropped from it lazily, when the list is next read.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "RendererCore.h"
#include "SceneGpu.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostRender.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine::render {
namespace {

// Incremented before use, so the first camera gets 1. The number breaks ties between cameras of
// equal depth.
uint64_t g_nextOrder = 0;

// Weak references, so being listed doesn't keep a camera alive. The vector is never freed, so it
// stays usable while other statics are destroyed.
std::vector<std::weak_ptr<Camera>>& Registry() {
  static auto* registry = new std::vector<std::weak_ptr<Camera>>();
  return *registry;
}

// One pass both prunes dead entries and collects the live ones; the returned references keep those
// cameras in memory while the caller works.
std::vector<std::shared_ptr<Camera>> LiveCameras() {
  auto& registry = Registry();
  std::vector<std::shared_ptr<Camera>> out;
  registry.erase(std::remove_if(registry.begin(), registry.end(),
                                [&out](const std::weak_ptr<Camera>& w) {
                                  auto c = w.lock();
                                  if (!c || !c->alive()) return true;
                                  out.push_back(std::move(c));
                                  return false;
                                }),
                 registry.end());
  return out;
}

// The renderer attached to the engine wins over the current one; callers handle a null result.
Renderer* DrawingRenderer() { return AttachedRenderer() ? AttachedRenderer() : Renderer::Current(); }

void TargetSize(const Camera& camera, const Renderer* renderer, int& width, int& height) {
  if (camera.targetTexture) {
    width = camera.targetTexture->Width();
    height = camera.targetTexture->Height();
  } else if (renderer) {
    width = renderer->Width();
    height = renderer->Height();
  } else {
    width = Screen::width();
    height = Screen::height();
  }
}

// eye: -1 the whole target, 0 the left half, 1 the right half.
Rect Viewport(const Camera& camera, int width, int height, int eye) {
  Rect area{0, 0, static_cast<float>(width), static_cast<float>(height)};
  if (eye >= 0) {
    // The right eye takes the odd column: a width of 1281 splits into 640 and 641 pixels.
    const float half = std::floor(static_cast<float>(width) / 2.0f);
    area = eye == 0 ? Rect{0, 0, half, area.height} : Rect{half, 0, static_cast<float>(width) - half, area.height};
  }
  const Rect& r = camera.rect;
  // Edges are rounded, not sizes, so neighbouring rects meet without a gap: at width 101, the
  // halves 0 to 0.5 and 0.5 to 1 share the edge at 51 and are 51 and 50 wide.
  const float x0 = std::round(area.x + std::clamp(r.x, 0.0f, 1.0f) * area.width);
  const float y0 = std::round(area.y + std::clamp(r.y, 0.0f, 1.0f) * area.height);
  const float x1 = std::round(area.x + std::clamp(r.x + r.width, 0.0f, 1.0f) * area.width);
  const float y1 = std::round(area.y + std::clamp(r.y + r.height, 0.0f, 1.0f) * area.height);
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// The eyes a camera draws for: {-1} for one view.
std::vector<int> Eyes(const Camera& camera, bool explicitRender) {
  // A texture target gets a single view even while XR is enabled.
  if (camera.targetTexture) return {-1};
  if (!XRSettings::enabled) {
    if (camera.stereoTargetEye == StereoTargetEye::None && explicitRender) return {-1};
    // Without XR each view covers the whole frame, so of a left and right pair only the left
    // camera draws. A camera for no eye draws only through an explicit Render().
    if (camera.stereoTargetEye == StereoTargetEye::Right || camera.stereoTargetEye == StereoTargetEye::None) return {};
    return {-1};
  }
  switch (camera.stereoTargetEye) {
    case StereoTargetEye::Left: return {0};
    case StereoTargetEye::Right: return {1};
    case StereoTargetEye::Both: return {0, 1};
    case StereoTargetEye::None: return {};
  }
  return {};
}

// Lives only during one DrawCameras call, since renderer is a borrowed pointer. materials and
// queues run parallel to the renderer's material list.
struct PreparedRenderer {
  const MeshRenderer* renderer;
  uint32_t mesh;
  int submeshes;
  uint32_t layerBit;
  glm::mat4 model;
  glm::vec3 center;
  std::vector<int> materials;  // packet index per material, -1 when it cannot draw
  std::vector<int> queues;
};

// Bit i is set when switch i's define applies. For a switch with value 0 and whenEqual false, a
// property at 0.5 sets the bit and one at 0 leaves it clear. The mask has room for 32 switches.
uint32_t VariantOf(const Material& material) {
  const Shader& shader = *material.shader();
  uint32_t bits = 0;
  const auto& switches = shader.desc().variants;
  for (size_t i = 0; i < switches.size(); ++i) {
    const bool equal = material.GetFloat(shader.variantIds()[i]) == switches[i].value;
    if (equal == switches[i].whenEqual) bits |= 1u << i;
  }
  return bits;
}

// Copies the values out, so later changes to the material don't affect a packet already queued.
// The shader must not be null. values and textures stay parallel to the shader's properties;
// handle 0 marks a property with no live texture.
detail::MaterialPacket PackMaterial(const Material& material) {
  detail::MaterialPacket p;
  p.shader = material.shader();
  p.variant = VariantOf(material);
  const auto& props = p.shader->desc().properties;
  p.values.reserve(props.size());
  p.textures.assign(props.size(), 0);
  for (size_t i = 0; i < props.size(); ++i) {
    p.values.push_back(material.ShaderValue(static_cast<int>(i)));
    if (props[i].type != ShaderPropertyType::Texture) continue;
    if (const Material::TextureSlot* slot = material.FindSlot(p.shader->propertyIds()[i]))
      if (slot->texture && slot->texture->IsAlive()) p.textures[i] = slot->texture->GpuHandle();
  }
  return p;
}

void DrawCameras(Renderer& renderer, const std::vector<std::shared_ptr<Camera>>& cameras, bool explicitRender = false) {
  if (cameras.empty()) return;
  const auto& core = renderer.Core();
  auto packet = std::make_shared<detail::ScenePacket>();

  // A material shared by several renderers is packed once and referred to by its index in the
  // packet.
  std::unordered_map<const Material*, int> materialIndex;
  auto materialFor = [&](const std::shared_ptr<Material>& material) {
    if (!material || !material->shader()) return -1;
    auto [it, added] = materialIndex.try_emplace(material.get(), static_cast<int>(packet->materials.size()));
    if (added) packet->materials.push_back(PackMaterial(*material));
    return it->second;
  };
  // A layer outside 0 to 31 yields no bit, so no culling mask can match it.
  auto layerBitOf = [](const Object& object) { return object.layer >= 0 && object.layer < 32 ? 1u << object.layer : 0u; };
  std::vector<PreparedRenderer> prepared;
  // Lines are built per camera, turned towards it.
  std::vector<std::shared_ptr<LineRenderer>> lines;
  for (const auto& r : MeshRenderer::All()) {
    if (!r->isActiveAndEnabled() || r->materials.empty()) continue;
    if (auto line = std::dynamic_pointer_cast<LineRenderer>(r)) {
      lines.push_back(std::move(line));
      continue;
    }
    auto object = r->gameObject();
    auto filter = object->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || !filter->mesh->IsAlive()) continue;
    Mesh& mesh = *filter->mesh;
    const uint32_t handle = mesh.GpuHandleFor(core);
    if (!handle) continue;
    // Only changed meshes are sent. The version is marked as uploaded here, when the data is
    // queued, so this packet must then really be posted.
    if (mesh.uploadedVersion != mesh.Version()) {
      auto data = mesh.PackForUpload();
      if (!data) continue;
      packet->uploads.push_back({handle, std::move(data)});
      mesh.uploadedVersion = mesh.Version();
    }
    PreparedRenderer p{r.get(), handle, mesh.subMeshCount(), 0, object->LocalToWorld(), {}, {}, {}};
    p.layerBit = layerBitOf(*object);
    // Sorting distance is measured to the middle of the bounds, which may lie far from the
    // object's origin.
    p.center = glm::vec3(p.model * glm::vec4(mesh.BoundsCenter(), 1.0f));
    for (const auto& material : r->materials) {
      p.materials.push_back(materialFor(material));
      // A missing material still gets a placeholder, keeping the indices aligned with the
      // submeshes; its index of -1 skips it later.
      p.queues.push_back(material ? material->renderQueue() : 0);
    }
    prepared.push_back(std::move(p));
  }
  std::vector<PreparedRenderer> preparedLines;
  preparedLines.reserve(lines.size());

  struct Item {
    int queue;
    int sortingOrder;
    float distance;
    uint64_t order;
    int submesh;
    const PreparedRenderer* r;
    int material;
  };
  std::vector<Item> items;
  for (const auto& camera : cameras) {
    int width = 0, height = 0;
    TargetSize(*camera, &renderer, width, height);
    uint32_t target = 0;
    if (camera->targetTexture) {
      target = camera->targetTexture->GpuHandle();
      // Target 0 means the frame, so without this skip the camera would draw onto the screen
      // instead of its texture.
      if (!target) continue;
    }
    const glm::mat4 view = camera->worldToCameraMatrix();
    const glm::vec3 eyePosition = camera->gameObject()->position();

    preparedLines.clear();
    for (const auto& line : lines) {
      auto object = line->gameObject();
      // Tested before StripFor, so no strip is built for a camera that can't see the line.
      if (!(camera->cullingMask & layerBitOf(*object))) continue;
      auto strip = line->StripFor(camera->order(), eyePosition);
      if (strip->vertices().empty()) continue;
      const uint32_t handle = strip->GpuHandleFor(core);
      if (!handle) continue;
      if (strip->uploadedVersion != strip->Version()) {
        auto data = strip->PackForUpload();
        if (!data) continue;
        packet->uploads.push_back({handle, std::move(data)});
        strip->uploadedVersion = strip->Version();
      }
      // World-space vertices: the identity as the object's matrix; material 0 only.
      PreparedRenderer p{line.get(), handle, 1, layerBitOf(*object), glm::mat4(1.0f), strip->BoundsCenter(), {}, {}};
      p.materials.push_back(materialFor(line->materials.front()));
      p.queues.push_back(line->materials.front() ? line->materials.front()->renderQueue() : 0);
      preparedLines.push_back(std::move(p));
    }

    // Items point into prepared and preparedLines, so they are filled only once both lists are
    // complete for this camera.
    items.clear();
    for (const std::vector<PreparedRenderer>* list : {&prepared, &preparedLines})
      for (const PreparedRenderer& p : *list) {
        if (!(camera->cullingMask & p.layerBit)) continue;
        // Material i draws submesh i and surplus on either side is ignored: three materials on two
        // submeshes give two items.
        const int n = std::min(static_cast<int>(p.materials.size()), p.submeshes);
        const float distance = glm::length(p.center - eyePosition);
        for (int i = 0; i < n; ++i) {
          if (p.materials[static_cast<size_t>(i)] < 0) continue;
          items.push_back({p.queues[static_cast<size_t>(i)], p.renderer->sortingOrder, distance, p.renderer->order(), i,
                           &p, p.materials[static_cast<size_t>(i)]});
        }
      }
    // Within one queue and sorting order, queues above 2500 draw far to near so blending lands on
    // what lies behind; the others draw near to far so the depth test can reject hidden pixels. At
    // queue 3000, distance 5 comes before distance 2. Creation order settles ties.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.queue != b.queue) return a.queue < b.queue;
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      if (a.distance != b.distance) return a.queue > 2500 ? a.distance > b.distance : a.distance < b.distance;
      return a.order < b.order;
    });

    // What the camera object's post-render components draw after its meshes.
    std::vector<detail::OverlayQuad> overlays;
    for (const auto& component : camera->gameObject()->GetComponents<Component>()) {
      auto* post = dynamic_cast<IPostRender*>(component.get());
      if (!post || !component->isActiveAndEnabled()) continue;
      PostRenderContext context;
      post->OnPostRender(context);
      for (const ScreenQuad& q : context.quads()) {
        if (!q.material || !q.material->shader()) continue;
        overlays.push_back({static_cast<int>(packet->materials.size()), q.min, q.max, q.depth, q.uvMin, q.uvMax});
        // Packed anew rather than through materialFor, so a component that changes a shared
        // material in OnPostRender gets its own values.
        packet->materials.push_back(PackMaterial(*q.material));
      }
    }

    // Both eyes share the view matrix, draw list and overlays; only the viewport and the aspect
    // derived from it can differ.
    for (int eye : Eyes(*camera, explicitRender)) {
      const Rect vp = Viewport(*camera, width, height, eye);
      if (vp.width <= 0 || vp.height <= 0) continue;
      detail::CameraPass pass;
      pass.target = target;
      pass.x = static_cast<int>(vp.x);
      pass.y = static_cast<int>(vp.y);
      pass.width = static_cast<int>(vp.width);
      pass.height = static_cast<int>(vp.height);
      pass.clear = camera->clearFlags;
      const Color& bg = camera->backgroundColor;
      pass.clearColor = glm::vec4(bg.r, bg.g, bg.b, bg.a);
      pass.viewProjection = camera->ProjectionMatrix(camera->AspectFor(vp)) * view;
      pass.draws.reserve(items.size());
      for (const Item& item : items) pass.draws.push_back({item.r->mesh, item.submesh, item.material, item.r->model});
      pass.overlays = overlays;
      packet->passes.push_back(std::move(pass));
    }
  }
  // Uploads are posted even without a pass, because their meshes are already marked as uploaded
  // and wouldn't be sent again.
  if (packet->passes.empty() && packet->uploads.empty()) return;
  // The captures share ownership of the core and the packet until the render thread has run; the
  // packet must not be changed after this.
  renderer.Post([core, packet] {
    if (core->HasContextOnRenderThread()) core->Scene().DrawOnRenderThread(*packet);
  });
}

}  // namespace

// Keeps only the material's address, so the material must outlive OnPostRender until DrawCameras
// has packed the quads right after it.
void PostRenderContext::DrawQuad(const Material& material, glm::vec2 min, glm::vec2 max, float depth, glm::vec2 uvMin,
                                 glm::vec2 uvMax) {
  quads_.push_back({&material, min, max, depth, uvMin, uvMax});
}

Camera::Camera() : order_(++g_nextOrder) {}
Camera::~Camera() = default;

// Registration waits for Awake because shared_from_this() needs an owning shared_ptr, which
// doesn't exist yet in the constructor.
void Camera::Awake() { Registry().push_back(std::static_pointer_cast<Camera>(shared_from_this())); }

// With two eyes this is the first eye's area; with none it is the area on the whole target.
Rect Camera::pixelRect() const {
  int width = 0, height = 0;
  TargetSize(*this, targetTexture ? nullptr : DrawingRenderer(), width, height);
  const std::vector<int> eyes = Eyes(*this, false);
  return Viewport(*this, width, height, eyes.empty() ? -1 : eyes.front());
}

// A positive aspect_ overrides the viewport's shape; a viewport of zero height gives 1 instead of
// a division by zero.
float Camera::AspectFor(const Rect& viewport) const {
  if (aspect_ > 0.0f) return aspect_;
  return viewport.height > 0 ? viewport.width / viewport.height : 1.0f;
}

float Camera::aspect() const { return AspectFor(pixelRect()); }

// Built from position and rotation only, so the object's scale doesn't distort the view.
glm::mat4 Camera::worldToCameraMatrix() const {
  auto object = gameObject();
  if (!object) return glm::mat4(1.0f);
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), object->position()) * glm::mat4_cast(object->rotation());
  return glm::inverse(world);
}

// Left-handed, so the camera looks along +z, with depth from -1 to 1 as GL expects. fieldOfView is
// the vertical angle in degrees.
glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClipPlane, farClipPlane);
}

// z in the result is the distance along the view axis, negative behind the camera, where x and y
// come out mirrored. With a rect at x 0 and width 800, an ndc.x of 0.5 gives pixel 600.
glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 cameraSpace = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix(aspect()) * cameraSpace;
  const Rect r = pixelRect();
  // The point lies in the camera's own plane and has no projection; the rect's corner is returned
  // instead of dividing by zero.
  if (clip.w == 0.0f) return {r.x, r.y, cameraSpace.z};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (ndc.y * 0.5f + 0.5f) * r.height, cameraSpace.z};
}

// Unprojects the pixel on the near and far planes and joins the two, so the ray starts on the near
// plane and not at the camera. Pixel 400 of an 800 wide rect at x 0 gives nx 0, the middle.
Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
  const Rect r = pixelRect();
  const float nx = r.width > 0 ? (pixel.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
  const float ny = r.height > 0 ? (pixel.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
  const glm::mat4 inverse = glm::inverse(ProjectionMatrix(aspect()) * worldToCameraMatrix());
  glm::vec4 nearPoint = inverse * glm::vec4(nx, ny, -1.0f, 1.0f);
  glm::vec4 farPoint = inverse * glm::vec4(nx, ny, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

// Works from the given size instead of the current frame's; empty for a camera that draws to a
// texture or for no eye.
std::vector<Rect> Camera::FrameViewports(int frameWidth, int frameHeight) const {
  std::vector<Rect> out;
  if (targetTexture) return out;
  for (int eye : Eyes(*this, false)) out.push_back(Viewport(*this, frameWidth, frameHeight, eye));
  return out;
}

// Draws at once in its own packet, whether or not the camera is enabled; does nothing without a
// renderer.
void Camera::Render() {
  if (Renderer* renderer = DrawingRenderer()) {
    DrawCameras(*renderer, {std::static_pointer_cast<Camera>(shared_from_this())}, true);
  }
}

// Lower depth comes first, so cameras with a higher depth draw over them.
std::vector<std::shared_ptr<Camera>> Camera::AllEnabled() {
  std::vector<std::shared_ptr<Camera>> out;
  for (auto& c : LiveCameras())
    if (c->isActiveAndEnabled()) out.push_back(std::move(c));
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order() < b->order();
  });
  return out;
}

// With several tagged cameras, the first in drawing order wins; disabled ones are not considered.
std::shared_ptr<Camera> Camera::main() {
  for (auto& c : AllEnabled())
    if (c->gameObject()->tag == "MainCamera") return c;
  return nullptr;
}

void RenderScene(Renderer& renderer) { DrawCameras(renderer, Camera::AllEnabled()); }

}  // namespace engine::render
