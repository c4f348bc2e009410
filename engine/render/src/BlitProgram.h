#pragma once
// Draws one texture over the whole bound framebuffer: texture coordinate (0, 0) at the
// bottom left, (1, 1) at the top right. Render thread only.
#include <GLES3/gl3.h>

#include <string>

namespace engine::render::detail {

class BlitProgram {
 public:
  // Compiles the shaders; error is set and Valid() false when that fails.
  explicit BlitProgram(std::string& error);
  ~BlitProgram();
  BlitProgram(const BlitProgram&) = delete;
  BlitProgram& operator=(const BlitProgram&) = delete;
  bool Valid() const { return program_ != 0; }
  void Draw(GLuint texture, int width, int height);

 private:
  GLuint program_ = 0;
  GLuint vertexArray_ = 0;
  GLint samplerLocation_ = -1;
};

}  // namespace engine::render::detail
