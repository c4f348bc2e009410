/*
 * Finds asset files under the platform's assets folder, reads them as text, and builds objects
 * from templates registered by path. Templates live in one process-wide map, and a path nobody
 * registered gives null. The unload request releases nothing and only finishes its operation a
 * frame later.
 */
#include "engine/Assets.h"

#include <filesystem>
#include <map>

#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
std::map<std::string, Resources::Template>& Templates() {
  static std::map<std::string, Resources::Template> t;
  return t;
}
}  // namespace

std::optional<std::string> Resources::ResolvePath(const std::string& path) {
  if (path.find("..") != std::string::npos) return std::nullopt;
  fs::path full = fs::path(platform::AssetsPath()) / path;
  std::error_code ec;
  if (fs::is_regular_file(full, ec)) return full.string();
  fs::path dir = full.parent_path();
  std::string stem = full.filename().string();
  // No exact file: the first regular file whose name without its extension equals the last path
  // part is taken, so "ui/logo" finds "ui/logo.png". Directory order decides between several
  // matches, and a missing folder ends the loop through ec.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().stem().string() == stem) return it->path().string();
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto p = ResolvePath(path);
  if (!p) return std::nullopt;
  return files::ReadAllText(*p);
}

void Resources::RegisterTemplate(const std::string& path, Template builder) { Templates()[path] = std::move(builder); }
bool Resources::HasTemplate(const std::string& path) { return Templates().count(path) > 0; }

std::shared_ptr<Object> Resources::Instantiate(const std::string& path) {
  auto it = Templates().find(path);
  return it == Templates().end() ? nullptr : it->second();
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  auto op = std::make_shared<AsyncOperation>();
  long long frame = Time::frameCount();
  auto weak = std::weak_ptr<AsyncOperation>(op);
  // Nothing is cached that could be released yet; settle at the next frame.
  auto hookId = std::make_shared<int>(0);
  *hookId = Engine::Get().AddHook(HookPhase::Input, [weak, frame, hookId] {
    if (Time::frameCount() <= frame) return;
    if (auto o = weak.lock()) o->SetDone();
    // The id is shared because it is known only after AddHook returns. Removal during the run
    // works since RunHooks walks a copy.
    Engine::Get().RemoveHook(*hookId);
  });
  op->tick = [weak] {
    if (auto o = weak.lock()) o->SetDone();
  };
  return op;
}

}  // namespace engine
