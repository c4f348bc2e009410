// co.varnokutils.viewerplugin.PanoResizer: ResizePano(input, output, maxSize, useFilter)
// writes a copy of the picture whose longer side is at most maxSize and answers
// "success|scaled|input": "True|True|input" when it was scaled down, "True|False|input"
// when it already fitted (the file is copied as it is), "False|False|input" on failure.
// ResizePanoAsync takes the same values and a callback method name, does the work on a
// worker and sends the answer to the scene object "PanoResizer".
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "android/PictureScaling.h"
#include "android/Plugins.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"
#include "engine/image/Codec.h"
#include "engine/platform/Android.h"
#include "engine/platform/Messages.h"

namespace native::android {
namespace {

using engine::android::JavaValue;
using engine::image::Image;

constexpr const char* kClass = "co.varnokutils.viewerplugin.PanoResizer";

// The size with the longer side at maxSize, the aspect kept (each side at least 1).
void Fit(int width, int height, int maxSize, int& outWidth, int& outHeight) {
  const double k = static_cast<double>(maxSize) / std::max(width, height);
  outWidth = std::max(1, static_cast<int>(std::lround(width * k)));
  outHeight = std::max(1, static_cast<int>(std::lround(height * k)));
}

std::string Resize(const std::string& input, const std::string& output, int maxSize, bool filter) {
  const std::string failed = "False|False|" + input;
  if (maxSize <= 0 || output.empty()) return failed;
  auto bytes = engine::files::ReadAllBytes(input);
  if (!bytes) return failed;
  const bool jpeg = engine::image::DetectFormat(*bytes) == engine::image::FileFormat::Jpeg;
  Image picture;
  int width = 0, height = 0;
  std::string error;
  if (jpeg) {
    // The header first: a picture that fits is copied without decoding.
    if (!JpegSize(*bytes, width, height)) return failed;
  } else {
    auto decoded = engine::image::Decode(*bytes);
    if (!decoded) return failed;
    picture = std::move(decoded.image);
    width = picture.width;
    height = picture.height;
  }
  if (width <= 0 || height <= 0) return failed;
  if (std::max(width, height) <= maxSize) {
    if (!engine::files::WriteAllBytes(output, *bytes)) return failed;
    return "True|False|" + input;
  }
  int outWidth = 0, outHeight = 0;
  Fit(width, height, maxSize, outWidth, outHeight);
  if (jpeg && !DecodeJpegScaled(*bytes, outWidth, outHeight, picture, width, height, error)) return failed;
  error = engine::image::WriteJpegFile(output, Reduce(picture, outWidth, outHeight, filter), 90);
  if (!error.empty()) {
    engine::Log::Warning("PanoResizer: " + error);
    return failed;
  }
  return "True|True|" + input;
}

struct Arguments {
  std::string input, output;
  int maxSize = 0;
  bool filter = false;
};

Arguments Read(const std::vector<JavaValue>& args) {
  auto bad = [](const std::string& what) {
    return engine::android::JavaException("java.lang.IllegalArgumentException: " + what);
  };
  if (args.size() < 4) throw bad("arguments");
  Arguments a;
  auto* input = std::get_if<std::string>(&args[0]);
  auto* output = std::get_if<std::string>(&args[1]);
  auto* size = std::get_if<int32_t>(&args[2]);
  auto* filter = std::get_if<bool>(&args[3]);
  if (!input || !output || !size || !filter) throw bad("argument types");
  a.input = *input;
  a.output = *output;
  a.maxSize = *size;
  a.filter = *filter;
  return a;
}

}  // namespace

void RegisterPanoResizer() {
  using engine::android::JavaBridge;
  JavaBridge::RegisterStaticMethod(kClass, "ResizePano", [](const std::vector<JavaValue>& args) -> JavaValue {
    if (args.size() != 4) throw engine::android::JavaException("java.lang.IllegalArgumentException: arguments");
    auto a = Read(args);
    return Resize(a.input, a.output, a.maxSize, a.filter);
  });
  JavaBridge::RegisterStaticMethod(kClass, "ResizePanoAsync", [](const std::vector<JavaValue>& args) -> JavaValue {
    if (args.size() != 5 || !std::get_if<std::string>(&args[4]))
      throw engine::android::JavaException("java.lang.IllegalArgumentException: callback");
    auto a = Read(args);
    const std::string method = std::get<std::string>(args[4]);
    engine::ThreadPool::Shared().Submit([a, method] {
      engine::SendMessage("PanoResizer", method, Resize(a.input, a.output, a.maxSize, a.filter));
    });
    return {};
  });
}

}  // namespace native::android
