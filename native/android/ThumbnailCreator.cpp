// co.varnokutils.viewerplugin.ThumbnailCreator: CreateThumbnail(input, output, width, height,
// useFilter) writes a JPEG thumbnail of the picture and answers "True|input|ratio" (the
// picture's width over its height) or "False|input|message". CreateThumbnailAsync takes
// the same values and a callback method name, does the work on a worker and sends the
// answer to the scene object "ThumbnailPlugin".
//
// JPEG pictures are decoded by TurboJPEG at the smallest scale that still covers the
// thumbnail, so a large pano is never decoded whole; other pictures are decoded whole.
// The scaled picture is reduced to the thumbnail size by averaging (useFilter) or by
// taking the nearest pixel.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "android/Plugins.h"
#include "android/PictureScaling.h"
#include "engine/Files.h"
#include "engine/ThreadPool.h"
#include "engine/image/Codec.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"

namespace native::android {
namespace {

using engine::android::JavaValue;
using engine::image::Image;

constexpr const char* kClass = "co.varnokutils.viewerplugin.ThumbnailCreator";

std::string Ratio(double ratio) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", ratio);
  return text;
}

std::string Create(const std::string& input, const std::string& output, int width, int height, bool filter) {
  auto fail = [&](const std::string& message) { return "False|" + input + "|" + message; };
  if (width <= 0 || height <= 0) return fail("invalid thumbnail size");
  auto bytes = engine::files::ReadAllBytes(input);
  if (!bytes) return fail("cannot read the picture");
  Image picture;
  int fullWidth = 0, fullHeight = 0;
  std::string error;
  if (engine::image::DetectFormat(*bytes) == engine::image::FileFormat::Jpeg) {
    if (!DecodeJpegScaled(*bytes, width, height, picture, fullWidth, fullHeight, error)) return fail(error);
  } else {
    auto decoded = engine::image::Decode(*bytes);
    if (!decoded) return fail(decoded.error);
    picture = std::move(decoded.image);
    fullWidth = picture.width;
    fullHeight = picture.height;
  }
  if (picture.Empty() || fullHeight <= 0) return fail("empty picture");
  error = engine::image::WriteJpegFile(output, Reduce(picture, width, height, filter), 85);
  if (!error.empty()) return fail(error);
  return "True|" + input + "|" + Ratio(static_cast<double>(fullWidth) / fullHeight);
}

struct Arguments {
  std::string input, output;
  int width = 0, height = 0;
  bool filter = false;
};

Arguments Read(const std::vector<JavaValue>& args, size_t count) {
  if (args.size() != count) throw engine::android::JavaException("java.lang.IllegalArgumentException: arguments");
  Arguments a;
  auto text = [&](size_t i) {
    auto* s = std::get_if<std::string>(&args[i]);
    if (!s) throw engine::android::JavaException("java.lang.IllegalArgumentException: argument " + std::to_string(i));
    return *s;
  };
  auto number = [&](size_t i) {
    auto* n = std::get_if<int32_t>(&args[i]);
    if (!n) throw engine::android::JavaException("java.lang.IllegalArgumentException: argument " + std::to_string(i));
    return *n;
  };
  a.input = text(0);
  a.output = text(1);
  a.width = number(2);
  a.height = number(3);
  auto* f = std::get_if<bool>(&args[4]);
  if (!f) throw engine::android::JavaException("java.lang.IllegalArgumentException: argument 4");
  a.filter = *f;
  return a;
}

}  // namespace

void RegisterThumbnailCreator() {
  using engine::android::JavaBridge;
  JavaBridge::RegisterStaticMethod(kClass, "CreateThumbnail", [](const std::vector<JavaValue>& args) -> JavaValue {
    auto a = Read(args, 5);
    return Create(a.input, a.output, a.width, a.height, a.filter);
  });
  JavaBridge::RegisterStaticMethod(kClass, "CreateThumbnailAsync", [](const std::vector<JavaValue>& args) -> JavaValue {
    auto a = Read(std::vector<JavaValue>(args.begin(), args.begin() + std::min<size_t>(args.size(), 5)), 5);
    if (args.size() != 6 || !std::get_if<std::string>(&args[5]))
      throw engine::android::JavaException("java.lang.IllegalArgumentException: callback");
    const std::string method = std::get<std::string>(args[5]);
    engine::ThreadPool::Shared().Submit([a, method] {
      engine::SendMessage("ThumbnailPlugin", method, Create(a.input, a.output, a.width, a.height, a.filter));
    });
    return {};
  });
}

}  // namespace native::android
