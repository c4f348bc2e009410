#pragma once
// App assets loaded by path, relative to the assets folder, with or without extension
// ("Settings/AppSettings" finds "Settings/AppSettings.json"). Prefabs/templates are builders
// registered under their path.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/AsyncOperation.h"

namespace engine {

class Object;

class Resources {
 public:
  // Text of the asset at `path`: the exact file, else the first file whose name without
  // extension matches. Empty optional when there is none.
  static std::optional<std::string> LoadText(const std::string& path);
  static std::optional<std::string> ResolvePath(const std::string& path);

  using Template = std::function<std::shared_ptr<Object>()>;
  static void RegisterTemplate(const std::string& path, Template builder);
  // A new object tree made by the template registered under `path`; none when unknown.
  static std::shared_ptr<Object> Instantiate(const std::string& path);
  static bool HasTemplate(const std::string& path);

  // Releases assets nothing uses; done at the next frame.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace engine
