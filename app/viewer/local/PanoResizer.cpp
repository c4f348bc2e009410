/*
 * Hands picture scaling to a Java class through a plug-in object and turns its one-line text
 * answer into a response. The blocking call parses the answer on the spot. The asynchronous call
 * stores its request in _requests under the input path, and the engine message that arrives later
 * is matched to it by that same path. Awake has to register the message handler before an answer
 * can be delivered.
 */
#include "viewer/local/PanoResizer.h"

#include <cctype>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"

namespace Varnok::Pano {

namespace {

// Leaves value untouched when it returns false, so Parse can tell an unreadable flag from a false
// one.
bool ParseBool(const std::string& text, bool& value) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true")
    value = true;
  else if (t == "false")
    value = false;
  else
    return false;
  return true;
}

}  // namespace

PanoResizer::OutputParams PanoResizer::OutputParams::Parse(const std::string& text) {
  OutputParams out;
  out.Raw = text;
  // The input path may itself hold "|": it is everything after the second separator.
  const size_t first = text.find('|');
  // With "True|False|/a|b.jpg" the separators are at 4 and 10, so the flags are "True" and "False"
  // and the path is "/a|b.jpg", its own bar kept.
  const size_t second = first == std::string::npos ? std::string::npos : text.find('|', first + 1);
  if (second == std::string::npos) throw std::invalid_argument("Pano resize result needs three fields: " + text);
  if (!ParseBool(text.substr(0, first), out.IsOperationSuccessful) ||
      !ParseBool(text.substr(first + 1, second - first - 1), out.WasScaled))
    throw std::invalid_argument("Pano resize result flag is not a boolean: " + text);
  out.InputPath = text.substr(second + 1);
  return out;
}

std::string AndroidPanoResizerPlugin::ResizePano(const PanoResizeRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  return java.CallStatic<std::string>("ResizePano", r.InputPath, r.OutputPath, r.MaxSize, r.UseFilter);
}

void AndroidPanoResizerPlugin::ResizePanoAsync(const PanoResizeRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  java.CallStatic("ResizePanoAsync", r.InputPath, r.OutputPath, r.MaxSize, r.UseFilter,
                  std::string("OnAsyncPanoResized"));
}

void PanoResizer::Awake() {
  MonoSingleton<PanoResizer>::Awake();
  // A second component that is not the singleton stops here, so it does not take over the message
  // handler.
  if (_instance.get() != this) return;
  // The handler holds a weak pointer: registering it does not keep the component alive, and a
  // message that comes after its end is dropped.
  std::weak_ptr<PanoResizer> weak = std::static_pointer_cast<PanoResizer>(shared_from_this());
  engine::RegisterMessageHandler(shared_from_this(), "OnAsyncPanoResized", [weak](const std::string& t) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnAsyncPanoResized(t);
  });
}

void PanoResizer::InitializeInstance() { _platformPlugin = std::make_unique<AndroidPanoResizerPlugin>(); }

void PanoResizer::OnDestroy() { _platformPlugin.reset(); }

void PanoResizer::Log(const std::string& message) { engine::Log::Debug(message); }

PanoResizeResponse PanoResizer::ResizePano(const PanoResizeRequest& request) {
  auto self = Instance();
  try {
    const auto out = OutputParams::Parse(self->_platformPlugin->ResizePano(request));
    return PanoResizeResponse(out.IsOperationSuccessful, out.WasScaled, request);
  } catch (const std::exception& e) {
    // A failed Java call and an unreadable answer both end here, so the caller gets a failed
    // response instead of an exception.
    engine::Log::Error(std::string("Pano resize failed: ") + e.what());
    return PanoResizeResponse(false, false, request);
  }
}

bool PanoResizer::ResizePanoAsync(PanoResizeRequest request) {
  auto self = Instance();
  if (self->_requests.count(request.InputPath)) {
    engine::Log::Error("A pano resize is already pending for " + request.InputPath);
    return false;
  }
  const std::string key = request.InputPath;
  // Stored before the Java call, so that a result finds its request however soon it comes. If the
  // call throws, the entry is taken out again; otherwise that path would be refused from then on.
  self->_requests.emplace(key, request);
  try {
    self->_platformPlugin->ResizePanoAsync(request);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Pano resize failed: ") + e.what());
    self->_requests.erase(key);
    return false;
  }
  return true;
}

void PanoResizer::OnAsyncPanoResized(const std::string& parameters) {
  OutputParams out;
  try {
    out = OutputParams::Parse(parameters);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return;
  }
  auto it = _requests.find(out.InputPath);
  if (it == _requests.end()) {
    engine::Log::Error("No pano resize pending for " + out.InputPath);
    return;
  }
  // The request leaves the map before its callback runs, so the callback may ask for the same
  // input path again without being refused.
  PanoResizeRequest request = std::move(it->second);
  _requests.erase(it);
  const PanoResizeResponse response(out.IsOperationSuccessful, out.WasScaled, request);
  if (request.OperationFinished) request.OperationFinished(response);
}

}  // namespace Varnok::Pano
