// A scripted stand-in for a native texture library ("texplugin" entry points), loaded in
// its place by the driver tests. Every query answers from a script: queued answers first,
// then a standing value. Hand-overs, events, clean-ups and removals are logged. On event 1
// it makes one small GL texture per tile (tile i filled with FakeTileColour(i)).
#include <GLES3/gl3.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Answer {
  std::deque<float> queued;
  float standing = 0;
  float Next() {
    if (queued.empty()) return standing;
    float v = queued.front();
    queued.pop_front();
    return v;
  }
};

struct Fake {
  std::mutex mutex;
  std::map<std::string, Answer> answers;
  std::vector<std::string> log;
  std::string joined;
  int cols = 1, rows = 1;
  std::vector<GLuint> textures;
  std::vector<GLuint> deleted;

  Fake() { Reset(); }
  void Reset() {
    answers.clear();
    answers["accept"].standing = 1;
    answers["ready"].standing = 1;
    answers["loaded"].standing = 0;
    answers["memory"].standing = 0;
    answers["progress"].standing = 0;
    answers["removed"].standing = 1;
    answers["tileWidth"].standing = 4;
    answers["tileHeight"].standing = 4;
    log.clear();
    textures.clear();
    deleted.clear();
  }
  float Ask(const char* key) {
    std::lock_guard lock(mutex);
    return answers[key].Next();
  }
  void Log(std::string entry) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(entry));
  }
};

Fake& F() {
  static auto* fake = new Fake();
  return *fake;
}

void OnRenderEvent(int eventId) {
  auto& f = F();
  f.Log("event " + std::to_string(eventId));
  if (eventId != 1) return;
  std::lock_guard lock(f.mutex);
  const int w = static_cast<int>(f.answers["tileWidth"].standing), h = static_cast<int>(f.answers["tileHeight"].standing);
  const int count = f.cols * f.rows;
  if (w <= 0 || h <= 0 || w > 64 || h > 64) return;  // sizes a test only reports
  f.textures.assign(static_cast<size_t>(count), 0);
  glGenTextures(count, f.textures.data());
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 3));
    for (size_t p = 0; p < pixels.size(); p += 3) {
      pixels[p] = static_cast<uint8_t>(20 * i);
      pixels[p + 1] = static_cast<uint8_t>(255 - 20 * i);
      pixels[p + 2] = 7;
    }
    glBindTexture(GL_TEXTURE_2D, f.textures[static_cast<size_t>(i)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glFinish();
}

}  // namespace

// ---- the library's entry points ----

using RenderEventFunc = void (*)(int);
FAKE_EXPORT RenderEventFunc GetRenderEventFunc() { return &OnRenderEvent; }
FAKE_EXPORT void setDebugMode(int32_t enable) { F().Log("debug " + std::to_string(enable)); }
FAKE_EXPORT int32_t setTextureToLoad(const char* path, int32_t useMipmaps, int32_t filterMode, int32_t cols,
                                     int32_t rows) {
  auto& f = F();
  const bool accept = f.Ask("accept") != 0;
  f.Log(std::string(accept ? "load " : "refused ") + path + " " + std::to_string(useMipmaps) + " " +
        std::to_string(filterMode) + " " + std::to_string(cols) + "x" + std::to_string(rows));
  if (accept) {
    std::lock_guard lock(f.mutex);
    f.cols = cols;
    f.rows = rows;
  }
  return accept ? 1 : 0;
}
FAKE_EXPORT int32_t isTextureLoaded() { return F().Ask("loaded") != 0; }
FAKE_EXPORT int32_t getMemoryErrorFlagSet() { return F().Ask("memory") != 0; }
FAKE_EXPORT float getProgress() { return F().Ask("progress"); }
FAKE_EXPORT int32_t isReady() { return F().Ask("ready") != 0; }
FAKE_EXPORT int32_t getPreparedBitmapTileWidth() { return static_cast<int32_t>(F().Ask("tileWidth")); }
FAKE_EXPORT int32_t getPreparedBitmapTileHeight() { return static_cast<int32_t>(F().Ask("tileHeight")); }
FAKE_EXPORT int32_t getTextureHandle(int32_t texId) {
  auto& f = F();
  std::lock_guard lock(f.mutex);
  if (texId < 0 || texId >= static_cast<int32_t>(f.textures.size())) return 0;
  return static_cast<int32_t>(f.textures[static_cast<size_t>(texId)]);
}
FAKE_EXPORT void cleanPreparedBitmap() { F().Log("clean"); }
FAKE_EXPORT void setTextureToRemove(int32_t texID) { F().Log("remove " + std::to_string(texID)); }
FAKE_EXPORT int32_t WasTextureRemoved() { return F().Ask("removed") != 0; }

// ---- the test's controls ----

FAKE_EXPORT void fake_Reset() {
  auto& f = F();
  std::lock_guard lock(f.mutex);
  f.Reset();
}
// The standing answer of a query: accept, ready, loaded, memory, progress, removed,
// tileWidth, tileHeight.
FAKE_EXPORT void fake_Set(const char* key, float value) {
  auto& f = F();
  std::lock_guard lock(f.mutex);
  f.answers[key].standing = value;
}
// One answer given before the standing one (in the order queued).
FAKE_EXPORT void fake_Queue(const char* key, float value) {
  auto& f = F();
  std::lock_guard lock(f.mutex);
  f.answers[key].queued.push_back(value);
}
// The log so far, one entry a line.
FAKE_EXPORT const char* fake_Log() {
  auto& f = F();
  std::lock_guard lock(f.mutex);
  f.joined.clear();
  for (auto& e : f.log) f.joined += e + "\n";
  return f.joined.c_str();
}
