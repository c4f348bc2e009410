/*
 * Creates the OpenGL ES 3 context that frames are drawn with, either headless through EGL or on an
 * SDL window, and shows finished frames through one common interface. The headless path opens a
 * display, picks a config, creates a context and makes it current, destroying what it made when a
 * later step fails. The window path needs CreateWindow first and then CreateWindowContext on its
 * result. The context object keeps a bare window pointer, so it has to go before DestroyWindow is
 * called. Failures come back as a null result with a text in error.
 */
#include "GlContext.h"

#include "engine/FrameFit.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine::render::detail {
namespace {

// Matches name only as a whole word of the space-separated list. Searching "EGL_EXT_platform" in
// "EGL_EXT_platform_device" hits at 0, but the next character is '_', so the search moves on and
// ends in false. A null list, which eglQueryString gives on failure, counts as having no
// extensions.
bool HasExtension(const char* list, std::string_view name) {
  if (!list) return false;
  std::string_view all(list);
  size_t pos = 0;
  while ((pos = all.find(name, pos)) != std::string_view::npos) {
    const bool startOk = pos == 0 || all[pos - 1] == ' ';
    const bool endOk = pos + name.size() == all.size() || all[pos + name.size()] == ' ';
    if (startOk && endOk) return true;
    pos += name.size();
  }
  return false;
}

// eglGetError reports the calling thread's latest EGL call and resets the code, so this has to run
// straight after the failed call, before any clean-up through EGL.
std::string EglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

// Owns the context and the optional pbuffer, while the display is only borrowed.
class EglContext final : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context, EGLSurface pbuffer)
      : display_(display), context_(context), pbuffer_(pbuffer) {}
  ~EglContext() override {
    // EGL puts off destroying a context or surface that is still current, so both are unbound
    // first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (pbuffer_ != EGL_NO_SURFACE) eglDestroySurface(display_, pbuffer_);
    eglDestroyContext(display_, context_);
    // The display stays initialised: native libraries may hold contexts of their own on
    // it, and terminating it would destroy those too.
    eglReleaseThread();
  }
  // There is no window to show the frame in. The flush hands the queued commands to the driver but
  // does not wait for them to finish.
  void Present(GLuint, int, int) override { glFlush(); }
  const char* Kind() const override { return "headless EGL"; }

 private:
  EGLDisplay display_;
  EGLContext context_;
  EGLSurface pbuffer_;
};

// Tries the surfaceless platform first, then each EGL device in turn until one initialises. The
// returned display is already initialised. An error text can remain from the surfaceless attempt
// even when a device then works.
EGLDisplay OpenDisplay(std::string& error) {
  // Querying without a display gives the client extensions, which are needed before any display
  // can be chosen.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "EGL has no eglGetPlatformDisplayEXT";
    return EGL_NO_DISPLAY;
  }
  EGLint major = 0, minor = 0;
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
    error = EglError("surfaceless EGL display");
  }
  if (HasExtension(clientExtensions, "EGL_EXT_platform_device")) {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLint count = 0;
    // The first call passes no array and only asks for the number of devices. The second one fills
    // the array and sets count to the number actually written, which bounds the loop.
    if (queryDevices && queryDevices(0, nullptr, &count) && count > 0) {
      std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
      queryDevices(count, devices.data(), &count);
      for (EGLint i = 0; i < count; ++i) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<size_t>(i)], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
      }
    }
    error = EglError("EGL device display");
  }
  if (error.empty()) error = "EGL offers neither a surfaceless nor a device platform";
  return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<GlContext> CreateHeadlessContext(std::string& error) {
  EGLDisplay display = OpenDisplay(error);
  if (display == EGL_NO_DISPLAY) return nullptr;
  // Drops the text a failed surfaceless attempt may have left behind before a device display was
  // found.
  error.clear();
  // The bound API is per-thread state that eglCreateContext reads, so it is set before the context
  // is made.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error = EglError("eglBindAPI");
    return nullptr;
  }
  // The colour sizes are minimums, not exact values. The pbuffer bit keeps the config usable for
  // the 1x1 surface below.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,        8,                  EGL_GREEN_SIZE,   8,
                                  EGL_BLUE_SIZE,       8,                  EGL_ALPHA_SIZE,   8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
  // results are checked.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
    error = EglError("eglChooseConfig (GLES 3, pbuffer)");
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error = EglError("eglCreateContext (GLES 3)");
    return nullptr;
  }
  EGLSurface pbuffer = EGL_NO_SURFACE;
  // Without this extension a context cannot be made current with no surface, so a 1x1 pbuffer is
  // bound in its place. Its size does not limit drawing into framebuffer objects.
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    pbuffer = eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (pbuffer == EGL_NO_SURFACE) {
      error = EglError("eglCreatePbufferSurface");
      eglDestroyContext(display, context);
      return nullptr;
    }
  }
  if (!eglMakeCurrent(display, pbuffer, pbuffer, context)) {
    error = EglError("eglMakeCurrent");
    if (pbuffer != EGL_NO_SURFACE) eglDestroySurface(display, pbuffer);
    eglDestroyContext(display, context);
    return nullptr;
  }
  return std::make_unique<EglContext>(display, context, pbuffer);
}

namespace {

// Owns the GL context but not the window, which has to outlive this object because both the
// destructor and Present use it.
class SdlContext final : public GlContext {
 public:
  SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~SdlContext() override {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  void Present(GLuint frameFbo, int width, int height) override {
    int drawableW = 0, drawableH = 0;
    // The drawable size is in pixels and can differ from the window size on high-density displays.
    // It is read for every frame, so a resize takes effect at the next one.
    SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
    // The frame at its own aspect, black bars around it (the pointer maps through the same fit).
    const FrameFit fit = FitFrame(width, height, drawableW, drawableH);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor left on by earlier drawing would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableW, drawableH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
    // Turns the distance from the top into one from the bottom: with a drawable 1200 high, fit.y
    // 100 and fit.height 900, bottom is 1200 - 100 - 900 = 200.
    const int bottom = drawableH - fit.y - fit.height;  // GL rows start at the bottom
    glBlitFramebuffer(0, 0, width, height, fit.x, bottom, fit.x + fit.width, bottom + fit.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    // Binds both the read and the draw target, so later drawing goes to the frame again and not to
    // the window.
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    SDL_GL_SwapWindow(window_);
  }
  const char* Kind() const override { return "SDL window"; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<GlContext> CreateWindowContext(SDL_Window* window, bool vsync, std::string& error) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    error = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
    SDL_GL_DeleteContext(context);
    return nullptr;
  }
  // The swap interval applies to the current context, so it is set after SDL_GL_MakeCurrent. The
  // result is not checked: a driver that refuses it still leaves a usable context.
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  return std::make_unique<SdlContext>(window, context);
}

// The order matters: hints come before the video start-up, and GL attributes before the window is
// created. On success the video subsystem stays up until DestroyWindow; each failure after the
// start-up shuts it down again.
SDL_Window* CreateWindow(const std::string& title, int width, int height, std::string& error) {
  // EGL under X11 as well, so that a native library can share the context through EGL.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // A desktop session names its display; without one (and no driver asked for) SDL's probing
  // only prints the window systems' own complaints before it falls back to nothing.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL can fall back to drivers that draw into memory: a window there is
  // one nobody sees, so it counts as no window.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    error = std::string("no display (SDL fell back to its \"") + driver + "\" video driver, which shows nothing)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window) {
    error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return window;
}

// Balances the SDL_InitSubSystem of a successful CreateWindow. A null window returns early, since
// a failed CreateWindow holds no subsystem reference to give back.
void DestroyWindow(SDL_Window* window) {
  if (!window) return;
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine::render::detail
