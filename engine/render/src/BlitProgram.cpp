/*
 * Builds a small GL program that copies a texture over the bound framebuffer, and releases it
 * again. The constructor leaves program_ at 0 and the reason in the caller's error text if a
 * compile or link step fails. Constructor, Draw and destructor all issue GL calls, so each needs
 * the same context current. Draw sets the state it depends on and leaves it changed.
 */
#include "BlitProgram.h"

namespace engine::render::detail {
namespace {

// A strip of two triangles made from gl_VertexID: no vertex buffer needed.
constexpr const char* kVertex = R"(#version 300 es
out highp vec2 uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  uv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D source;
in highp vec2 uv;
out vec4 color;
void main() { color = texture(source, uv); }
)";

// Returns 0 with error filled in on failure; on success error is left as it was.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("blit shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

BlitProgram::BlitProgram(std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, error);
  // Skipped after a failed vertex shader, so the first error is the one reported.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragment, error) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    return;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The program still has both attached, so GL only marks them here and frees them along with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = {0};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("blit program: ") + log;
    glDeleteProgram(program);
    return;
  }
  program_ = program;
  samplerLocation_ = glGetUniformLocation(program_, "source");
  // Stays without attributes; binding it keeps arrays enabled elsewhere out of the draw.
  glGenVertexArrays(1, &vertexArray_);
}

BlitProgram::~BlitProgram() {
  if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
  if (program_) glDeleteProgram(program_);
}

void BlitProgram::Draw(GLuint texture, int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(samplerLocation_, 0);
  glBindVertexArray(vertexArray_);
  // Vertices 0 to 3 become corners (0,0), (1,0), (0,1), (1,1); vertex 2, for example, lands at
  // clip position (-1, 1).
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace engine::render::detail
