/*
 * Asks the Java class for thumbnails and turns its result text into a ThumbnailResponse. A
 * synchronous request is parsed from the returned text. An asynchronous one is filed under its
 * input path, and its result comes back as an engine message that is matched to that path, parsed
 * and handed to the waiting callbacks. thumbnailRequests and requestTimes share the path as key:
 * both gain an entry when a path starts to wait, and Answer removes both. Update answers the paths
 * whose time has run out.
 */
#include "viewer/local/ThumbnailPlugin.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"
#include "viewer/content_model/PanoHelper.h"

namespace Varnok::Pano {

namespace {

// Empty fields are kept: "a||b" gives three, and a text without a bar gives one. After the last
// bar find returns npos, so the count npos - start is huge and substr cuts it at the end of the
// text.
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

// Returns whether the text is a boolean, not which one; value is left alone when it is not. The
// unsigned char cast is needed because tolower is undefined for negative char values.
bool ParseBool(const std::string& text, bool& value) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") value = true;
  else if (t == "false") value = false;
  else return false;
  return true;
}

}  // namespace

ThumbnailPlugin::OutputParams ThumbnailPlugin::OutputParams::Parse(const std::string& text,
                                                                   const std::string* echoedPath) {
  OutputParams out;
  out.Raw = text;
  engine::Log::Debug(text);
  auto fields = Split(text);
  // Rejoins a path that Split cut apart. With the echoed path "a|b.jpg", the text
  // "True|a|b.jpg|1.5" first gives four fields; the bar is at 4, the path fills 5 to 11 and a bar
  // follows at 12, so the ratio is read from 13. The rest stays one field, so an error text may
  // hold bars as well.
  if (echoedPath && fields.size() >= 3) {
    const size_t bar = text.find('|');
    if (text.compare(bar + 1, echoedPath->size(), *echoedPath) == 0 && text.size() > bar + 1 + echoedPath->size() &&
        text[bar + 1 + echoedPath->size()] == '|')
      fields = {fields[0], *echoedPath, text.substr(bar + 2 + echoedPath->size())};
  }
  for (size_t i = 0; i < fields.size(); ++i) engine::Log::Debug("Param " + std::to_string(i) + ": " + fields[i]);
  if (fields.size() < 3) throw std::invalid_argument("Thumbnail result needs three fields: " + text);
  bool success = false;
  const bool parsed = ParseBool(fields[0], success);
  // An unreadable success word counts as a failed operation and does not throw; the ratio then
  // stays 0 and the type Unknown.
  out.IsOperationSuccessful = parsed && success;
  engine::Log::Debug(std::string("Parsing success: ") + (parsed ? "True" : "False"));
  out.InputImagePath = fields[1];
  if (out.IsOperationSuccessful) {
    const std::string& r = fields[2];
    char* end = nullptr;
    const float ratio = std::strtof(r.c_str(), &end);
    // strtof stops at the first character it cannot use, so "1.5x" is caught by the end pointer.
    // For an empty text the start is also the end, hence the separate test.
    if (r.empty() || end != r.c_str() + r.size()) throw std::invalid_argument("Thumbnail ratio is not a number: " + r);
    out.PanoRatio = ratio;
    out.PanoType = PanoHelper::GetPanoTypeBasedOnImageRatio(ratio);
  } else {
    engine::Log::Debug(fields[2]);
  }
  char ratioText[32];
  // to_chars writes no terminating zero, so the string is built up to printed.ptr.
  const auto printed = std::to_chars(ratioText, ratioText + sizeof ratioText, out.PanoRatio);
  engine::Log::Debug("Created pano type: " + engine::json::EnumName(out.PanoType) +
                    ", ratio was: " + std::string(ratioText, printed.ptr));
  return out;
}

std::string AndroidThumbnailPlugin::CreateThumbnail(const ThumbnailRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  return java.CallStatic<std::string>("CreateThumbnail", r.InputImagePath, r.OutputThumbnailPath, r.ThumbnailWidth,
                                      r.ThumbnailHeight, r.UseFilter);
}

void AndroidThumbnailPlugin::CreateThumbnailAsync(const ThumbnailRequest& r) {
  engine::android::AndroidJavaClass java(JavaClass);
  // The last argument names the message that carries the result; it must equal the name registered
  // in Awake, or the result would not reach the handler.
  java.CallStatic("CreateThumbnailAsync", r.InputImagePath, r.OutputThumbnailPath, r.ThumbnailWidth, r.ThumbnailHeight,
                  r.UseFilter, std::string("OnAsyncThumbnailOperationFinished"));
}

void ThumbnailPlugin::Awake() {
  MonoSingleton<ThumbnailPlugin>::Awake();
  if (_instance.get() != this) return;
  // The handler holds only a weak pointer, so it does not keep the component alive, and a message
  // arriving after its end is dropped.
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
  // operator[] makes an empty list for a new path, so a size of 1 after the push means that no
  // call is in flight for it.
  auto& pending = self->thumbnailRequests[request.InputImagePath];
  pending.push_back(request);
  if (pending.size() > 1) return;  // joins the request in flight
  self->requestTimes[request.InputImagePath] = engine::Time::unscaledTime();
  try {
    self->platformPlugin->CreateThumbnailAsync(request);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Thumbnail failed: ") + e.what());
    // The error is fed back as a result text, so the requests filed under the path are answered,
    // and its entries removed, in the usual way.
    self->OnAsyncThumbnailOperationFinished("False|" + request.InputImagePath + "|" + e.what());
  }
}

// The longest pending path the result echoes after its first field.
ThumbnailPlugin::Pending::iterator ThumbnailPlugin::PendingFor(const std::string& result) {
  const size_t bar = result.find('|');
  auto found = thumbnailRequests.end();
  if (bar == std::string::npos) return found;
  for (auto it = thumbnailRequests.begin(); it != thumbnailRequests.end(); ++it) {
    const auto& path = it->first;
    const size_t end = bar + 1 + path.size();
    // The size test comes first so that result[end] exists. With "a" and "a|b" both pending,
    // "True|a|b|1.5" matches both, and the longer one wins.
    if (result.size() > end && result[end] == '|' && result.compare(bar + 1, path.size(), path) == 0 &&
        (found == thumbnailRequests.end() || path.size() > found->first.size()))
      found = it;
  }
  return found;
}

void ThumbnailPlugin::Answer(Pending::iterator pending, const ThumbnailResponse& response) {
  // The list is moved out and both entries are erased before the callbacks run, so a callback may
  // request the same path again and start a new call. requestTimes goes first because its key is
  // read from the entry that the next line destroys.
  auto requests = std::move(pending->second);
  requestTimes.erase(pending->first);
  thumbnailRequests.erase(pending);
  for (auto& r : requests)
    if (r.E_OnOperationFinished) r.E_OnOperationFinished(response);
}

void ThumbnailPlugin::OnAsyncThumbnailOperationFinished(const std::string& parameters) {
  auto it = PendingFor(parameters);
  if (it == thumbnailRequests.end()) {
    engine::Log::Error("No thumbnail request pending for the result " + parameters);
    return;
  }
  try {
    const auto out = OutputParams::Parse(parameters, &it->first);
    Answer(it, ThumbnailResponse(out.PanoType, out.IsOperationSuccessful));
  } catch (const std::exception& e) {
    // Its requests would otherwise wait for ever.
    engine::Log::Error(e.what());
    Answer(it, ThumbnailResponse(PanoType::Unknown, false));
  }
}

void ThumbnailPlugin::Update() {
  const double now = engine::Time::unscaledTime();
  for (auto it = requestTimes.begin(); it != requestTimes.end();) {
    // Path and time are copied, since the entry they come from is erased below. Each path that has
    // timed out leaves requestTimes in either branch, so starting again from the first comes to an
    // end.
    const auto [path, since] = *it++;
    if (now - since < resultTimeoutSeconds) continue;
    engine::Log::Error("No thumbnail result came for " + path);
    // `it` may be erased by Answer: start again from the first.
    if (auto pending = thumbnailRequests.find(path); pending != thumbnailRequests.end())
      Answer(pending, ThumbnailResponse(PanoType::Unknown, false));
    else
      requestTimes.erase(path);
    it = requestTimes.begin();
  }
}

}  // namespace Varnok::Pano
