#include "viewer/local/ThumbnailPlugin.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"
#include "viewer/content_model/PanoHelper.h"

namespace Varnok::Pano {

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t at = text.find('|', start);
    fields.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return fields;
}

bool ParseBool(const std::string& text, bool& value) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") value = true;
  else if (t == "false") value = false;
  else return false;
  return true;
}

}  // namespace

ThumbnailPlugin::OutputParams ThumbnailPlugin::OutputParams::Parse(const std::string& text) {
  OutputParams out;
  out.Raw = text;
  engine::Log::Debug(text);
  const auto fields = Split(text);
  for (size_t i = 0; i < fields.size(); ++i) engine::Log::Debug("Param " + std::to_string(i) + ": " + fields[i]);
  if (fields.size() < 3) throw std::invalid_argument("Thumbnail result needs three fields: " + text);
  bool success = false;
  const bool parsed = ParseBool(fields[0], success);
  out.IsOperationSuccessful = parsed && success;
  engine::Log::Debug(std::string("Parsing success: ") + (parsed ? "True" : "False"));
  out.InputImagePath = fields[1];
  if (out.IsOperationSuccessful) {
    const std::string& r = fields[2];
    char* end = nullptr;
    const float ratio = std::strtof(r.c_str(), &end);
    if (r.empty() || end != r.c_str() + r.size()) throw std::invalid_argument("Thumbnail ratio is not a number: " + r);
    out.PanoRatio = ratio;
    out.PanoType = PanoHelper::GetPanoTypeBasedOnImageRatio(ratio);
  } else {
    engine::Log::Debug(fields[2]);
  }
  engine::Log::Debug("Created pano type: " + std::to_string(static_cast<int>(out.PanoType)) +
                    ", ratio was: " + std::to_string(out.PanoRatio));
  return out;
}

std::string AndroidThumbnailPlugin::CreateThumbnail(const ThumbnailRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  return java.CallStatic<std::string>("CreateThumbnail", r.InputImagePath, r.OutputThumbnailPath, r.ThumbnailWidth,
                                      r.ThumbnailHeight, r.UseFilter);
}

void AndroidThumbnailPlugin::CreateThumbnailAsync(const ThumbnailRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  java.CallStatic("CreateThumbnailAsync", r.InputImagePath, r.OutputThumbnailPath, r.ThumbnailWidth, r.ThumbnailHeight,
                  r.UseFilter, std::string("OnAsyncThumbnailOperationFinished"));
}

void ThumbnailPlugin::Awake() {
  MonoSingleton<ThumbnailPlugin>::Awake();
  if (_instance.get() != this) return;
  std::weak_ptr<ThumbnailPlugin> weak = std::static_pointer_cast<ThumbnailPlugin>(shared_from_this());
  engine::RegisterMessageHandler(shared_from_this(), "OnAsyncThumbnailOperationFinished", [weak](const std::string& t) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnAsyncThumbnailOperationFinished(t);
  });
}

void ThumbnailPlugin::InitializeInstance() { platformPlugin = std::make_unique<AndroidThumbnailPlugin>(); }

void ThumbnailPlugin::OnDestroy() { platformPlugin.reset(); }

ThumbnailResponse ThumbnailPlugin::CreateThumbnail(const ThumbnailRequest& request) {
  auto self = Instance();
  try {
    auto out = OutputParams::Parse(self->platformPlugin->CreateThumbnail(request));
    return ThumbnailResponse(out.PanoType, out.IsOperationSuccessful);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Thumbnail failed: ") + e.what());
    return ThumbnailResponse(PanoType::Unknown, false);
  }
}

void ThumbnailPlugin::CreateThumbnailAsync(ThumbnailRequest request) {
  auto self = Instance();
  auto& pending = self->thumbnailRequests[request.InputImagePath];
  pending.push_back(request);
  if (pending.size() > 1) return;  // joins the request in flight
  try {
    self->platformPlugin->CreateThumbnailAsync(request);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Thumbnail failed: ") + e.what());
    self->OnAsyncThumbnailOperationFinished("False|" + request.InputImagePath + "|" + e.what());
  }
}

void ThumbnailPlugin::OnAsyncThumbnailOperationFinished(const std::string& parameters) {
  OutputParams out;
  try {
    out = OutputParams::Parse(parameters);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return;
  }
  auto it = thumbnailRequests.find(out.InputImagePath);
  if (it == thumbnailRequests.end()) {
    engine::Log::Error("No thumbnail request pending for " + out.InputImagePath);
    return;
  }
  auto requests = std::move(it->second);
  thumbnailRequests.erase(it);
  const ThumbnailResponse response(out.PanoType, out.IsOperationSuccessful);
  for (auto& r : requests)
    if (r.E_OnOperationFinished) r.E_OnOperationFinished(response);
}

}  // namespace Varnok::Pano
