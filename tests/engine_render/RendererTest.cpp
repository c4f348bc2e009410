/*
 * Checks when a headless renderer starts its thread, in what order queued work, texture releases
 * and plugin events run there, and what shutdown leaves behind. The test thread queues work, then
 * waits with Flush or RunBlocking before it looks at the results. Plugin callbacks are plain
 * functions, so what they see travels through globals: the watched name is set before the event is
 * issued, and TakeEvents empties the record. Textures are made without naming a renderer and still
 * reach the live one.
 */
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

using engine::LogLevel;
using engine::render::Renderer;
using engine::render::Texture2D;
using engine::render::TextureFormat;
using rendertest::Headless;
using rendertest::LogCapture;

namespace {

// What a native library's render-event callback saw.
struct EventRecord {
  int id;
  std::thread::id thread;
  bool contextCurrent;
  // Also false when no name is watched, so it proves a release only while g_watchedName is set.
  bool watchedNameIsTexture;
};

// Guards g_events, which the render thread fills and the test thread empties.
std::mutex g_eventsMutex;
std::vector<EventRecord> g_events;
// Written without the lock, so it changes only before the event is issued and after Flush has
// returned.
GLuint g_watchedName = 0;

void OnRenderEvent(int eventId) {
  std::lock_guard lock(g_eventsMutex);
  // glIsTexture needs a current context; with no watched name the test for 0 skips the GL call.
  g_events.push_back({eventId, std::this_thread::get_id(), eglGetCurrentContext() != EGL_NO_CONTEXT,
                      g_watchedName != 0 && glIsTexture(g_watchedName) == GL_TRUE});
}

std::vector<EventRecord> TakeEvents() {
  std::lock_guard lock(g_eventsMutex);
  // Swapping in an empty vector hands over the records and resets them in one step under the lock.
  return std::exchange(g_events, {});
}

}  // namespace

TEST(Renderer, PureLogicUseNeverStartsTheRenderThread) {
  Renderer renderer(Headless(8, 8));
  auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGB24, false);
  std::vector<uint8_t> pixels(4 * 4 * 3, 7);
  EXPECT_TRUE(texture->SetPixelData(pixels));
  // Ending a frame with nothing to draw must not start the thread either.
  renderer.EndFrame();
  texture->Destroy();
  EXPECT_TRUE(texture->IsAlive());
  renderer.EndFrame();
  EXPECT_FALSE(texture->IsAlive());
  EXPECT_FALSE(renderer.IsStarted());

  auto uploaded = std::make_shared<Texture2D>(4, 4, TextureFormat::RGB24, false);
  // Uploading is the first step here that needs GL, so it starts the thread by itself.
  uploaded->Apply();
  EXPECT_TRUE(renderer.IsStarted());
  uploaded->DestroyImmediate();
}

TEST(Renderer, PluginEventsRunAfterEndFrameInOrderOnTheRenderThread) {
  Renderer renderer(Headless(8, 8));
  ASSERT_TRUE(renderer.Start());
  // Drops records an earlier test in the same process may have left.
  TakeEvents();
  const std::thread::id renderThread = renderer.RunBlocking([] { return std::this_thread::get_id(); });
  // If work ran on the calling thread, the thread comparison below would prove nothing.
  ASSERT_NE(renderThread, std::this_thread::get_id());

  renderer.IssuePluginEvent(OnRenderEvent, 42);
  renderer.IssuePluginEvent(OnRenderEvent, 1);
  renderer.IssuePluginEvent(OnRenderEvent, 2);
  // Without this wait, an empty record could just mean that the render thread had not got there
  // yet.
  renderer.Flush();
  EXPECT_TRUE(TakeEvents().empty()) << "events wait for the end of the frame";

  renderer.EndFrame();
  // Repeats an id from the first frame: it must arrive as a fourth event, after 42, 1, 2, and not
  // be merged.
  renderer.IssuePluginEvent(OnRenderEvent, 1);
  renderer.EndFrame();
  renderer.Flush();
  auto events = TakeEvents();
  ASSERT_EQ(events.size(), 4u);
  const int expected[] = {42, 1, 2, 1};
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].id, expected[i]);
    EXPECT_EQ(events[i].thread, renderThread);
    EXPECT_TRUE(events[i].contextCurrent);
  }
}

TEST(Renderer, FrameReleasesDestroyedTexturesBeforeItsPluginEvents) {
  Renderer renderer(Headless(8, 8));
  auto texture = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  texture->Apply();
  const int32_t name = texture->NativeHandle();
  ASSERT_NE(name, 0);
  TakeEvents();
  g_watchedName = static_cast<GLuint>(name);

  texture->Destroy();
  renderer.IssuePluginEvent(OnRenderEvent, 2);
  EXPECT_TRUE(texture->IsAlive());
  EXPECT_TRUE(rendertest::IsGlTexture(renderer, name)) << "Destroy waits for the end of the frame";

  renderer.EndFrame();
  renderer.Flush();
  // Cleared so that later tests do not ask about a name that is gone.
  g_watchedName = 0;
  EXPECT_FALSE(texture->IsAlive());
  auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].watchedNameIsTexture);
  EXPECT_EQ(renderer.LiveHandleCount(), 0u);
}

TEST(Renderer, QueuedWorkRunsInOrderAndSurvivesAThrowingItem) {
  Renderer renderer(Headless(8, 8));
  LogCapture log;
  std::vector<int> order;  // written only on the render thread
  for (int i = 0; i < 50; ++i) {
    // Queued just before item 10, so items 10 to 49 show that the thread went on after the
    // exception.
    if (i == 10) renderer.Post([] { throw std::runtime_error("bad item"); });
    renderer.Post([&order, i] { order.push_back(i); });
  }
  // Once this returns, the render thread has finished with order, so it can be read here without a
  // lock.
  renderer.Flush();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad item"));

  EXPECT_EQ(renderer.RunBlocking([] { return 6 * 7; }), 42);
  // A caller is waiting here, so the exception reaches it; one from Post is only logged.
  EXPECT_THROW(renderer.RunBlocking([]() -> int { throw std::logic_error("from render thread"); }), std::logic_error);
  EXPECT_TRUE(renderer.RunBlocking([&renderer] { return renderer.IsRenderThread(); }));
  EXPECT_FALSE(renderer.IsRenderThread());
}

TEST(Renderer, EndFrameKeepsTheMainThreadAtMostOneFrameAhead) {
  Renderer renderer(Headless(8, 8));
  ASSERT_TRUE(renderer.Start());
  for (uint64_t frame = 1; frame <= 5; ++frame) {
    // Slow render-thread work must hold the main thread back, not pile up.
    renderer.Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    renderer.EndFrame();
    // After EndFrame number 3, at least 2 frames must have been presented.
    EXPECT_GE(renderer.PresentedFrames() + 1, frame);
  }
  renderer.Flush();
  EXPECT_EQ(renderer.PresentedFrames(), 5u);
}

TEST(Renderer, ShutdownReleasesAndReportsLeakedHandles) {
  // Declared before the renderer, so it is still capturing when the renderer goes.
  LogCapture log;
  auto renderer = std::make_unique<Renderer>(Headless(8, 8));
  auto leaked = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24, false);
  leaked->SetName("forgotten-tile");
  leaked->Apply();
  auto released = std::make_shared<Texture2D>(2, 2, TextureFormat::RGB24, false);
  released->SetName("released-tile");
  released->Apply();
  released->DestroyImmediate();
  renderer->Flush();
  EXPECT_EQ(renderer->LiveHandleCount(), 1u);

  renderer->Shutdown();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "1 GPU texture handle(s) never released: forgotten-tile"));
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "released-tile"));
  EXPECT_EQ(renderer->LiveHandleCount(), 0u);

  // After shutdown Post reports refusal by its result, while RunBlocking has no value to return
  // and throws.
  EXPECT_FALSE(renderer->Post([] {}));
  EXPECT_THROW(renderer->RunBlocking([] { return 1; }), std::runtime_error);
  renderer.reset();
  // The texture outlives its renderer: it loses its GPU side, nothing more.
  EXPECT_EQ(leaked->NativeHandle(), 0);
  // With no renderer left there is no frame end to wait for, so the texture dies at once.
  leaked->Destroy();
  EXPECT_FALSE(leaked->IsAlive());
}
