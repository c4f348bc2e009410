#pragma once
// The GL context of the render thread: made, used and destroyed on that thread only.
#include <GLES3/gl3.h>

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::render::detail {

class GlContext {
 public:
  virtual ~GlContext() = default;
  // Shows the frame (drawn into frameFbo, width x height). Headless: just flushes.
  virtual void Present(GLuint frameFbo, int width, int height) = 0;
  virtual const char* Kind() const = 0;
};

// Surfaceless EGL context, current on the calling thread. nullptr and error when none.
std::unique_ptr<GlContext> CreateHeadlessContext(std::string& error);
// GLES 3 context of an SDL window, current on the calling thread.
std::unique_ptr<GlContext> CreateWindowContext(SDL_Window* window, bool vsync, std::string& error);

// Main thread, before the window exists: the SDL video set-up for a GLES 3 window
// context that native libraries can share through EGL.
SDL_Window* CreateWindow(const std::string& title, int width, int height, std::string& error);
void DestroyWindow(SDL_Window* window);

}  // namespace engine::render::detail
