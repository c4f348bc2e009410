#pragma once
// Small stateless helpers over vectors, rectangles, links and scene objects.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Varnok {

enum class OrientationMode { Horizontal = 0, Vertical = 1 };

struct Vector3Extensions {
  // (longitude, latitude in degrees, radius) to a point; longitude 0 on +z growing towards
  // +x, latitude growing towards +y.
  static glm::vec3 CylindricalToCartesian(const glm::vec3& coordinates);
  // A point to (longitude in -180..180, latitude) in degrees; `normalize` has no effect.
  static glm::vec2 CartesianToCylindrical(const glm::vec3& point, bool normalize = false);
};

struct Vector2Extensions {
  static float GetDimension(const glm::vec2& v, OrientationMode o) { return o == OrientationMode::Horizontal ? v.x : 1 - v.y; }
  static glm::vec2 SetDimension(const glm::vec2& v, float value, OrientationMode o) {
    return o == OrientationMode::Horizontal ? glm::vec2(value, v.y) : glm::vec2(v.x, 1 - value);
  }
};

struct RectExtensions {
  static float GetDimension(const engine::Rect& r, OrientationMode o) { return o == OrientationMode::Horizontal ? r.width : r.height; }
  static engine::Rect SetDimension(engine::Rect r, float value, OrientationMode o) {
    (o == OrientationMode::Horizontal ? r.width : r.height) = value;
    return r;
  }
};

// Ordered query-string pairs: key -> value, in the order each key first appears.
using QueryDictionary = std::vector<std::pair<std::string, std::string>>;

struct UriExtensions {
  // Throws std::invalid_argument naming "uri" when the link is none.
  static QueryDictionary ParseQueryString(const std::optional<std::string>& uri);
  static std::optional<std::string> Get(const QueryDictionary& d, const std::string& key);
};

struct TransformExtensions {
  // First descendant of that exact name, depth-first pre-order; `transform` itself is not compared.
  static std::shared_ptr<engine::Object> FindDescendant(const std::shared_ptr<engine::Object>& transform,
                                                        const std::string& name);
};

struct SceneObjectExtensions {
  template <class T>
  static std::shared_ptr<T> GetOrAddComponent(const std::shared_ptr<engine::Object>& sceneObject) {
    auto c = sceneObject->GetComponent<T>();
    return c ? c : sceneObject->AddComponent<T>();
  }
};

struct BehaviourExtensions {
  template <class T>
  static std::shared_ptr<T> GetComponentIfNull(const engine::Component& behaviour, const std::shared_ptr<T>& component) {
    if (engine::IsAlive(component)) return component;
    return behaviour.GetComponent<T>();
  }
};

struct PathUtils {
  // Everything before the first "Assets" removed; throws std::out_of_range without one.
  static std::string ToRelative(const std::string& path);
};

struct EnumHelper {
  template <class T>
  static void SetFlag(T& source, T flag, bool isSet) {
    using U = std::underlying_type_t<T>;
    source = isSet ? static_cast<T>(static_cast<U>(source) | static_cast<U>(flag))
                   : static_cast<T>(static_cast<U>(source) & ~static_cast<U>(flag));
  }
};

}  // namespace Varnok
