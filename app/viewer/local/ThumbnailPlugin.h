#pragma once
// Thumbnails of pictures on the device, made by the maker's Android class
// "co.varnokutils.viewerplugin.ThumbnailCreator", which also measures the picture: its
// width-to-height ratio gives the pano type.
//
// The result text is "success|input path|ratio or error". A second asynchronous request
// for a picture still pending joins the first: every request is answered by the one
// result. The path is echoed as passed in and may itself hold "|": an asynchronous result
// belongs to the pending picture whose path it echoes. A result for a pending picture that
// breaks the form, and one that has not come within resultTimeoutSeconds, answer its
// requests with a failure; a result naming no pending picture answers nothing.
// ThumbnailPlugin is a singleton scene component named "ThumbnailPlugin", which receives
// the asynchronous results as engine messages. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/singletons/SingletonBasis.h"
#include "viewer/content_model/ContentEnums.h"

namespace Varnok::Pano {

struct ThumbnailResponse {
  ThumbnailResponse(Varnok::Pano::PanoType panoType, bool success) : PanoType(panoType), IsOperationSuccessful(success) {}
  Varnok::Pano::PanoType PanoType = Varnok::Pano::PanoType::Unknown;
  bool IsOperationSuccessful = false;
};

struct ThumbnailRequest {
  ThumbnailRequest(std::string input, std::string output, std::function<void(const ThumbnailResponse&)> onFinished,
                   int width, int height, bool useFilter)
      : InputImagePath(std::move(input)), OutputThumbnailPath(std::move(output)), ThumbnailWidth(width),
        ThumbnailHeight(height), UseFilter(useFilter), E_OnOperationFinished(std::move(onFinished)) {}
  std::string InputImagePath;
  std::string OutputThumbnailPath;
  int ThumbnailWidth = 0;
  int ThumbnailHeight = 0;
  bool UseFilter = false;
  std::function<void(const ThumbnailResponse&)> E_OnOperationFinished;
};

class IThumbnailPlugin {
 public:
  virtual ~IThumbnailPlugin() = default;
  virtual std::string CreateThumbnail(const ThumbnailRequest& request) = 0;
  virtual void CreateThumbnailAsync(const ThumbnailRequest& request) = 0;
};

class AndroidThumbnailPlugin : public IThumbnailPlugin {
 public:
  static constexpr const char* JavaClass = "co.varnokutils.viewerplugin.ThumbnailCreator";
  std::string CreateThumbnail(const ThumbnailRequest& request) override;
  void CreateThumbnailAsync(const ThumbnailRequest& request) override;
};

class ThumbnailPlugin : public MonoSingleton<ThumbnailPlugin> {
 public:
  struct OutputParams {
    bool IsOperationSuccessful = false;
    std::string InputImagePath;
    float PanoRatio = 0;
    Varnok::Pano::PanoType PanoType = Varnok::Pano::PanoType::Unknown;
    std::string Raw;
    // Throws std::invalid_argument for a text without three fields or an unparsable ratio.
    // echoedPath: the picture the text is known to echo, read whole even when it holds "|".
    static OutputParams Parse(const std::string& text, const std::string* echoedPath = nullptr);
    const std::string& ToString() const { return Raw; }
  };

  static ThumbnailResponse CreateThumbnail(const ThumbnailRequest& request);
  static void CreateThumbnailAsync(ThumbnailRequest request);
  void OnAsyncThumbnailOperationFinished(const std::string& parameters);
  size_t PendingCount() const { return thumbnailRequests.size(); }
  // How long a pending picture waits for the plug-in's answer (engine time).
  double resultTimeoutSeconds = 60;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  using Pending = std::map<std::string, std::vector<ThumbnailRequest>>;
  Pending::iterator PendingFor(const std::string& result);
  void Answer(Pending::iterator pending, const ThumbnailResponse& response);

  Pending thumbnailRequests;
  std::map<std::string, double> requestTimes;
  std::unique_ptr<IThumbnailPlugin> platformPlugin;
};

}  // namespace Varnok::Pano
