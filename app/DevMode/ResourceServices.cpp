#include "DevMode/ResourceServices.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Files.h"
#include "engine/Platform.h"

namespace Varnok {
namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string Config::StoragePath() {
  std::string path = engine::platform::PersistentDataPath() + "/Storage/";
  engine::files::CreateDirectories(path);
  return path;
}

std::string Config::ModelStoragePath() {
  std::string path = StoragePath() + "Models/";
  engine::files::CreateDirectories(path);
  return path;
}

void RetrieveResourceRequest::SetResourceStoragePathModifier(std::string modifier) {
  if (!modifier.empty() && !IsSeparator(modifier.back())) modifier += '/';
  _modifier = std::move(modifier);
}

std::string RetrieveResourceRequest::GetStoragePath() const {
  switch (resource.Type) {
    case ResourceType::Unknown:
      return Config::StoragePath() + _modifier;
    case ResourceType::Model:
    case ResourceType::ModelData:
      return Config::ModelStoragePath() + _modifier;
  }
  throw std::invalid_argument("Storage location not defined for resource type " +
                              std::to_string(static_cast<int32_t>(resource.Type)));
}

void LocalResourceRetriever::GetResource(RetrieveResourceRequest& request) {
  const std::string base = request.GetStoragePath();
  std::optional<std::string> relative = request.resource.Path;
  PathHelper::ConvertToRelativePath(relative);
  std::string rel = relative.value_or("");
  rel.erase(0, std::min(rel.size(), rel.find_first_not_of("/\\")));
  // The parts: folders then the file name.
  std::vector<std::string> parts;
  std::string part;
  for (char c : rel) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);

  RetrieveResourceResult result;
  result.RetriveResourceRequest = &request;
  // Candidates: all folders, then without the innermost folder, ..., then the file alone.
  for (size_t keep = parts.empty() ? 0 : parts.size() - 1;; --keep) {
    if (parts.empty()) break;
    std::string candidate = base;
    for (size_t i = 0; i < keep; ++i) candidate += parts[i] + "/";
    candidate += parts.back();
    if (engine::files::FileExists(candidate)) {
      result.resource = Resource(candidate, request.resource.Type);
      result.IsOperationSuccessful = true;
      break;
    }
    if (keep == 0) break;
  }
  if (request.OnResourceRetrievedCallback) request.OnResourceRetrievedCallback(result);
}

void ResourceMediator::RequestResource(RetrieveResourceRequest& request) {
  request.resource = ReforgeServiceResource(request.resource);
  auto kept = request.OnResourceRetrievedCallback;
  bool found = false;
  RetrieveResourceResult local;
  request.OnResourceRetrievedCallback = [&](const RetrieveResourceResult& r) {
    found = r.IsOperationSuccessful;
    local = r;
  };
  _local->GetResource(request);
  if (found) {
    request.OnResourceRetrievedCallback = kept;
    if (kept) kept(local);
    return;
  }
  RetrieveResourceRequest* pending = &request;
  request.OnResourceRetrievedCallback = [this, kept, pending](const RetrieveResourceResult& r) {
    if (kept) kept(r);
    _queue.erase(std::remove(_queue.begin(), _queue.end(), pending), _queue.end());
    isRequestInProcess = false;
  };
  _queue.push_back(&request);
  Dispatch();
}

void ResourceMediator::Dispatch() {
  if (isRequestInProcess || _queue.empty() || !_remote || !_remote->CanGetResource()) return;
  isRequestInProcess = true;
  _remote->GetResource(*_queue.front());
}

void PathHelper::ConvertToRelativePath(std::optional<std::string>& path) {
  if (path && path->size() > 3 && (*path)[1] == ':') path->erase(0, 3);
}

std::vector<std::string> PathHelper::GetRelativeStoragePathsFromFullPath(const std::vector<std::string>& fullPaths) {
  const size_t n = Config::StoragePath().size();
  std::vector<std::string> out;
  for (auto& p : fullPaths) out.push_back(p.size() >= n ? p.substr(n) : std::string());
  return out;
}

}  // namespace Varnok
