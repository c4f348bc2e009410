#pragma once
// Scaled-down copies of pano pictures, made by the maker's Android class
// "co.varnokutils.viewerplugin.PanoResizer" (the longer side at most MaxSize).
//
// The result text is "success|scaled|input path", both flags "True" or "False" in any
// letter case. One asynchronous request per input path may be pending; a second is
// refused. A result that breaks the form, or names no pending request, is logged as an
// error and answers nothing. PanoResizer is a singleton scene component named
// "PanoResizer", which receives the asynchronous results as engine messages. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/singletons/SingletonBasis.h"

namespace Varnok::Pano {

struct PanoResizeResponse;

struct PanoResizeRequest {
  PanoResizeRequest(std::string input, std::string output, std::function<void(const PanoResizeResponse&)> onFinished,
                    int maxSize, bool useFilter)
      : InputPath(std::move(input)), OutputPath(std::move(output)), MaxSize(maxSize), UseFilter(useFilter),
        OperationFinished(std::move(onFinished)) {}
  std::string InputPath;
  std::string OutputPath;
  int MaxSize = 0;
  bool UseFilter = false;
  std::function<void(const PanoResizeResponse&)> OperationFinished;
};

struct PanoResizeResponse {
  PanoResizeResponse(bool success, bool scaled, PanoResizeRequest request)
      : IsOperationSuccessful(success), WasScaled(scaled), Request(std::move(request)) {}
  bool IsOperationSuccessful = false;
  bool WasScaled = false;
  PanoResizeRequest Request;
};

class IPanoResizerPlugin {
 public:
  virtual ~IPanoResizerPlugin() = default;
  virtual std::string ResizePano(const PanoResizeRequest& request) = 0;
  virtual void ResizePanoAsync(const PanoResizeRequest& request) = 0;
};

class AndroidPanoResizerPlugin : public IPanoResizerPlugin {
 public:
  static constexpr const char* JavaClass = "co.varnokutils.viewerplugin.PanoResizer";
  std::string ResizePano(const PanoResizeRequest& request) override;
  void ResizePanoAsync(const PanoResizeRequest& request) override;
};

class PanoResizer : public MonoSingleton<PanoResizer> {
 public:
  struct OutputParams {
    bool IsOperationSuccessful = false;
    bool WasScaled = false;
    std::string InputPath;
    std::string Raw;
    // Throws std::invalid_argument for fewer than three fields or a flag that is no boolean.
    static OutputParams Parse(const std::string& text);
    const std::string& ToString() const { return Raw; }
  };

  // A result that cannot be read gives a failed response.
  static PanoResizeResponse ResizePano(const PanoResizeRequest& request);
  // False (logged) when a request for that input path is still pending.
  static bool ResizePanoAsync(PanoResizeRequest request);
  void OnAsyncPanoResized(const std::string& parameters);
  static void Log(const std::string& message);
  size_t PendingCount() const { return _requests.size(); }

  void Awake() override;
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  std::map<std::string, PanoResizeRequest> _requests;
  std::unique_ptr<IPanoResizerPlugin> _platformPlugin;
};

}  // namespace Varnok::Pano
