#pragma once
// Scene components that put a mesh on screen: a MeshFilter holds the mesh, a MeshRenderer on
// the same object draws it with its materials (material i draws submesh i; extra materials
// or submeshes are not drawn).
//
// A renderer draws for a camera when it is enabled, its object is active in the hierarchy,
// the camera's culling mask has the bit of the object's layer, and its object has a live
// mesh. Order within one camera: ascending render queue of the material, then ascending
// sortingOrder, then (queues above 2500) farthest first by the distance from the camera to
// the mesh's bounds centre, else nearest first; ties keep the renderers' creation order.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::render {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  // The shared material array: the renderer draws with these very objects.
  std::vector<std::shared_ptr<Material>> materials;
  int sortingOrder = 0;

  std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
  void SetMaterial(std::shared_ptr<Material> material) { materials.assign(1, std::move(material)); }

  // Creation order, the last tie-break of the draw order.
  uint64_t order() const { return order_; }

  // Live renderers (enabled or not), in creation order.
  static std::vector<std::shared_ptr<MeshRenderer>> All();

  void Awake() override;

 private:
  uint64_t order_;
};

}  // namespace engine::render
