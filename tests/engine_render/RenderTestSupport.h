#pragma once
// Shared pieces of the render tests: a headless renderer, GL queries on the render thread,
// and a log capture.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/render/Renderer.h"

namespace rendertest {

inline engine::render::RendererConfig Headless(int width, int height) {
  engine::render::RendererConfig config;
  config.headless = true;
  config.width = width;
  config.height = height;
  return config;
}

inline bool IsGlTexture(engine::render::Renderer& renderer, int32_t name) {
  return renderer.RunBlocking([name] { return glIsTexture(static_cast<GLuint>(name)) == GL_TRUE; });
}

inline GLint TexParameter(engine::render::Renderer& renderer, int32_t name, GLenum parameter) {
  return renderer.RunBlocking([name, parameter] {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
  });
}

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, line});
    });
  }
  ~LogCapture() { engine::Log::RemoveListener(id_); }
  bool Contains(engine::LogLevel level, const std::string& part) const {
    std::lock_guard lock(mutex_);
    for (const auto& [l, line] : lines_) {
      if (l == level && line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace rendertest
