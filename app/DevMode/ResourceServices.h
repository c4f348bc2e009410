#pragma once
// Test-only resource lookup: a retriever that finds a resource's file under the local
// storage folder (dropping folders from the deepest outwards until the file is found), and
// an abstract mediator that tries local first and queues the rest for a remote retriever.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Varnok {

struct Config {
  // The persistent data folder + "/Storage/" and its "Models/" folder, created on first use.
  static std::string StoragePath();
  static std::string ModelStoragePath();
  static constexpr const char* ModelThumbnailExtension = ".png";
};

enum class ResourceType : int32_t { Unknown = 0, Model = 1, ModelData = 2 };

struct Resource {
  Resource(std::string resourcePath, ResourceType resourceType) : Path(std::move(resourcePath)), Type(resourceType) {}
  std::string Path;
  ResourceType Type;
};

class RetrieveResourceRequest;

struct RetrieveResourceResult {
  std::optional<Resource> resource;  // the found file, none when not found
  bool IsOperationSuccessful = false;
  RetrieveResourceRequest* RetriveResourceRequest = nullptr;
};

class RetrieveResourceRequest {
 public:
  explicit RetrieveResourceRequest(Resource resource) : resource(std::move(resource)) {}
  Resource resource;
  std::function<void()> OnResourceRetrievalStart;
  std::function<void(float)> OnResourceRetrievalProgress;
  std::function<void(const RetrieveResourceResult&)> OnResourceRetrievedCallback;

  const std::string& ResourceStoragePathModifier() const { return _modifier; }
  // A value not ending in a separator gets "/".
  void SetResourceStoragePathModifier(std::string modifier);
  // Throws std::invalid_argument for a type without a storage folder.
  std::string GetStoragePath() const;

 private:
  std::string _modifier;
};

class IResourceRetriever {
 public:
  virtual ~IResourceRetriever() = default;
  virtual void GetResource(RetrieveResourceRequest& request) = 0;
  virtual bool CanGetResource() = 0;
};

class LocalResourceRetriever : public IResourceRetriever {
 public:
  void GetResource(RetrieveResourceRequest& request) override;
  bool CanGetResource() override { return true; }
};

class ResourceMediator {
 public:
  ResourceMediator(std::shared_ptr<IResourceRetriever> local, std::shared_ptr<IResourceRetriever> remote)
      : _local(std::move(local)), _remote(std::move(remote)) {}
  virtual ~ResourceMediator() = default;
  // `request` must outlive its answer.
  void RequestResource(RetrieveResourceRequest& request);
  size_t QueuedCount() const { return _queue.size(); }

 protected:
  virtual Resource ReforgeServiceResource(const Resource& resource) = 0;

 private:
  void Dispatch();
  std::shared_ptr<IResourceRetriever> _local, _remote;
  std::deque<RetrieveResourceRequest*> _queue;
  bool isRequestInProcess = false;
};

struct PathHelper {
  static void ConvertToRelativePath(std::optional<std::string>& path);
  static std::vector<std::string> GetRelativeStoragePathsFromFullPath(const std::vector<std::string>& fullPaths);
};

}  // namespace Varnok
