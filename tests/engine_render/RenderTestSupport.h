#pragma once
// Shared pieces of the render tests: a headless renderer, GL queries on the render thread,
// and a log capture.
#include "support/LogCapture.h"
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

using LogCapture = testsupport::LogCapture;

}  // namespace rendertest
