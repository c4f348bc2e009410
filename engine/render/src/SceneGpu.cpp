/*
 * Turns scene packets into OpenGL ES calls and keeps the GL objects they need. Mesh handles,
 * labels and deferred releases sit behind a mutex; the buffers, programs and default textures are
 * touched only by the drawing, release and shutdown code. A frame first uploads its changed
 * meshes, then runs its camera passes in order, each one binding a target, clearing, drawing
 * meshes and finally overlay quads. Programs are built the first time a draw asks for a shader and
 * variant, and a failed build is remembered so that its draws are skipped.
 */
#include "SceneGpu.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "RendererCore.h"
#include "engine/Log.h"

namespace engine::render::detail {
namespace {

// These must match the layout locations that Prelude writes into the vertex stage, because the
// vertex arrays are set up without asking any program where its attributes are.
constexpr GLuint kPositionAttribute = 0, kNormalAttribute = 1, kUvAttribute = 2, kColorAttribute = 3;

// Builds the text placed before a shader body. Bit i of the variant mask defines the i-th switch,
// so mask 5 (bits 0 and 2) defines the first and third. Both stages receive the same uniform
// declarations and default precision, as the linker requires of uniforms they share. The version
// line has to stay first in the source.
std::string Prelude(const Shader& shader, uint32_t variant, bool vertex) {
  const ShaderDesc& desc = shader.desc();
  std::string s = "#version 300 es\nprecision highp float;\n";
  for (size_t i = 0; i < desc.variants.size(); ++i) {
    if (variant & (1u << i)) s += "#define " + desc.variants[i].define + "\n";
  }
  if (vertex) {
    s += "layout(location = 0) in vec3 a_Position;\n"
         "layout(location = 1) in vec3 a_Normal;\n"
         "layout(location = 2) in vec2 a_UV;\n"
         "layout(location = 3) in vec4 a_Color;\n";
  }
  s += "uniform mat4 u_ObjectToWorld;\nuniform mat4 u_MatrixVP;\n";
  for (const ShaderProperty& p : desc.properties) {
    switch (p.type) {
      case ShaderPropertyType::Float: s += "uniform float " + p.name + ";\n"; break;
      case ShaderPropertyType::Color: s += "uniform vec4 " + p.name + ";\n"; break;
      case ShaderPropertyType::Texture:
        // A texture property becomes two uniforms: the sampler and a vec4 with the suffix _ST,
        // scale in xy and offset in zw. TransformTex applies it: uv (0.5, 0.5) with (2, 2, 0.1, 0)
        // gives (1.1, 1.0).
        s += "uniform highp sampler2D " + p.name + ";\nuniform vec4 " + p.name + "_ST;\n";
        break;
    }
  }
  s += "vec2 TransformTex(vec2 uv, vec4 st) { return uv * st.xy + st.zw; }\n";
  return s;
}

// Returns 0 on failure, with the stage and the driver's log in error; the log is cut to fit the
// 1024-byte buffer. On success the caller owns the shader object and error is left untouched.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Makes no GL calls: the GL objects are plain integer names here, and ShutdownOnRenderThread is
// what deletes them.
SceneGpu::~SceneGpu() = default;

// Handles count up from 1 and are not recycled, which leaves 0 free to mean no mesh. No GL object
// exists yet; the first upload creates the buffers.
uint32_t SceneGpu::NewMesh(std::string label) {
  std::lock_guard lock(mutex_);
  uint32_t handle = nextMesh_++;
  liveMeshes_[handle] = std::move(label);
  return handle;
}

// Only records the request. The mesh still counts as live, and uploads for it still run, until
// QueueMeshRelease is called with the handle.
void SceneGpu::DeferMeshRelease(uint32_t handle) {
  std::lock_guard lock(mutex_);
  deferred_.push_back(handle);
}

// The handle leaves the live table before the task is posted. An upload that runs after that finds
// no entry and does nothing, and one already past its check finishes on the render thread before
// the release task deletes its buffers. In the opposite order an upload could recreate buffers
// that nothing frees.
void SceneGpu::QueueMeshRelease(uint32_t handle) {
  {
    std::lock_guard lock(mutex_);
    liveMeshes_.erase(handle);
  }
  // The task captures this, so the object has to outlive the tasks it has posted.
  core_.Post([this, handle] { ReleaseMeshOnRenderThread(handle); });
}

std::vector<uint32_t> SceneGpu::TakeDeferredReleases() {
  std::lock_guard lock(mutex_);
  // Hands over the whole list and leaves an empty one, so each request is returned once.
  return std::exchange(deferred_, {});
}

size_t SceneGpu::LiveMeshCount() const {
  std::lock_guard lock(mutex_);
  return liveMeshes_.size();
}

void SceneGpu::ReleaseMeshOnRenderThread(uint32_t handle) {
  ENGINE_ASSERT_RENDER_THREAD(core_);
  auto it = meshes_.find(handle);
  // A normal case: a mesh released before its first upload ran never got an entry in this table.
  if (it == meshes_.end()) return;
  glDeleteVertexArrays(1, &it->second.vertexArray);
  glDeleteBuffers(1, &it->second.vertexBuffer);
  glDeleteBuffers(1, &it->second.indexBuffer);
  meshes_.erase(it);
}

// Without a context the GL names are simply dropped, but the tables are cleared either way.
// Deferred handles not yet queued are still in the live table, so they are reported as well.
void SceneGpu::ShutdownOnRenderThread(bool hasContext) {
  std::vector<std::string> leaked;
  {
    // Labels are copied under the lock, so the message is built and logged after the mutex is
    // free.
    std::lock_guard lock(mutex_);
    for (auto& [handle, label] : liveMeshes_) leaked.push_back(label.empty() ? "(unnamed)" : label);
    liveMeshes_.clear();
    deferred_.clear();
  }
  if (!leaked.empty()) {
    std::string names;
    // At most ten names are listed: with 12 leaked meshes the message gives the count 12, ten
    // names and then an ellipsis.
    for (size_t i = 0; i < leaked.size() && i < 10; ++i) names += (i ? ", " : "") + leaked[i];
    if (leaked.size() > 10) names += ", ...";
    Log::Warning("renderer: " + std::to_string(leaked.size()) + " mesh(es) never released: " + names);
  }
  if (hasContext) {
    for (auto& [handle, mesh] : meshes_) {
      glDeleteVertexArrays(1, &mesh.vertexArray);
      glDeleteBuffers(1, &mesh.vertexBuffer);
      glDeleteBuffers(1, &mesh.indexBuffer);
    }
    for (auto& [key, program] : programs_) {
      // Entries of failed builds hold program 0 and have nothing to delete.
      if (program.program) glDeleteProgram(program.program);
    }
    if (overlayArray_) glDeleteVertexArrays(1, &overlayArray_);
    if (overlayBuffer_) glDeleteBuffers(1, &overlayBuffer_);
    if (white_) glDeleteTextures(1, &white_);
    if (black_) glDeleteTextures(1, &black_);
  }
  meshes_.clear();
  programs_.clear();
  white_ = black_ = 0;
}

void SceneGpu::UploadOnRenderThread(const MeshUpload& upload) {
  {
    // A mesh released before its upload ran stays released.
    std::lock_guard lock(mutex_);
    if (!liveMeshes_.count(upload.handle)) return;
  }
  // Creates a zeroed entry on the first upload; the zero vertex array below then tells a new mesh
  // from one being refilled.
  GpuMesh& mesh = meshes_[upload.handle];
  if (!mesh.vertexArray) {
    glGenVertexArrays(1, &mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    // The vertex array records this index buffer binding, so the refill branch below gets it back
    // by binding the array. GL_ARRAY_BUFFER is not part of that state and must be bound again
    // there.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    // 12 floats make 48 bytes per vertex; position, normal, uv and colour start at bytes 0, 12, 24
    // and 32. A change to the layout in MeshGpuData has to be repeated in these offsets.
    constexpr GLsizei stride = MeshGpuData::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormalAttribute);
    glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUvAttribute);
    glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(8 * sizeof(float)));
  } else {
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
  }
  const MeshGpuData& data = *upload.data;
  // glBufferData replaces the whole store, so a refill may have a different size. The attribute
  // pointers refer to the buffer name and stay valid.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.interleaved.size() * sizeof(float)),
               data.interleaved.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Unbound so that a later index buffer binding elsewhere cannot alter this mesh's vertex array.
  glBindVertexArray(0);
  // Replaced together with the indices, since the ranges only make sense for the index data they
  // came with.
  mesh.submeshes = data.submeshes;
}

// The key is the shader's address, so a shader must stay alive as long as its entry here. The
// returned reference survives later insertions because std::map never moves its nodes;
// DrawOnRenderThread relies on that.
SceneGpu::Program& SceneGpu::ProgramFor(const Shader& shader, uint32_t variant) {
  auto key = std::make_pair(&shader, variant);
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  // The entry is inserted before compiling, so a failure is cached too: it is logged once and not
  // retried every frame.
  Program& p = programs_[key];
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, Prelude(shader, variant, true) + shader.desc().vertexBody, error);
  // The fragment stage is compiled only if the vertex stage succeeded, so error describes the
  // first stage that failed.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, Prelude(shader, variant, false) + shader.desc().fragmentBody, error) : 0;
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {0};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = std::string("link: ") + log;
      glDeleteProgram(program);
      program = 0;
    }
  }
  // A linked program keeps its attached shaders alive, so these are only marked for deletion and
  // go away with it.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program) {
    Log::Error("renderer: shader \"" + shader.name() + "\" does not compile: " + error);
    p.failed = true;
    return p;
  }
  p.program = program;
  // The location is -1 if the linker dropped an unused uniform; GL ignores writes to location -1,
  // so callers need not check.
  p.objectToWorld = glGetUniformLocation(program, "u_ObjectToWorld");
  p.matrixVP = glGetUniformLocation(program, "u_MatrixVP");
  // glUniform1i writes to the program in use, so it must be bound before the samplers get their
  // units.
  glUseProgram(program);
  int unit = 0;
  // valueLocations and units get one entry per property, in declaration order, so one index serves
  // them and the material's arrays. Units count textures only: two textures followed by a float
  // give 0, 1, -1.
  for (const ShaderProperty& prop : shader.desc().properties) {
    if (prop.type == ShaderPropertyType::Texture) {
      p.valueLocations.push_back(glGetUniformLocation(program, (prop.name + "_ST").c_str()));
      p.units.push_back(unit);
      glUniform1i(glGetUniformLocation(program, prop.name.c_str()), unit);
      ++unit;
    } else {
      p.valueLocations.push_back(glGetUniformLocation(program, prop.name.c_str()));
      p.units.push_back(-1);
    }
  }
  glUseProgram(0);
  return p;
}

// Creates the 1x1 texture on first request and leaves it bound to the active unit. Both textures
// have full alpha, so the black one is opaque black.
GLuint SceneGpu::DefaultTexture(render::DefaultTexture which) {
  GLuint& name = which == render::DefaultTexture::White ? white_ : black_;
  if (!name) {
    const uint8_t value = which == render::DefaultTexture::White ? 255 : 0;
    const uint8_t pixel[4] = {value, value, value, 255};
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With one level and no mipmapped filter, the texture is complete without further levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  return name;
}

// Sets every state it covers in both directions, so nothing carries over from the previous draw's
// shader.
void SceneGpu::ApplyState(const ShaderDesc& desc) {
  if (desc.blend == BlendMode::Alpha) {
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one, so the target collects coverage: 0.5 drawn over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75. Using the colour factors for alpha would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
  // Stays enabled even for DepthTest::Always, because GL writes no depth while the test is
  // disabled.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(desc.depthTest == DepthTest::Always ? GL_ALWAYS : GL_LEQUAL);
  if (desc.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(desc.cull == CullMode::Back ? GL_BACK : GL_FRONT);
  }
}

// The given program must already be in use. The material's values, and its textures at the texture
// properties, must reach as far as the shader's property list; neither length is checked here.
void SceneGpu::SetMaterialValues(const Program& program, const MaterialPacket& material) {
  const Shader& shader = *material.shader;
  const auto& props = shader.desc().properties;
  for (size_t i = 0; i < props.size(); ++i) {
    const glm::vec4& v = material.values[i];
    const GLint location = program.valueLocations[i];
    switch (props[i].type) {
      case ShaderPropertyType::Float: glUniform1f(location, v.x); break;
      case ShaderPropertyType::Color:
      // For a texture the vec4 is its scale and offset, and the location is that of the _ST
      // uniform.
      case ShaderPropertyType::Texture: glUniform4f(location, v.x, v.y, v.z, v.w); break;
    }
    if (program.units[i] >= 0) {
      // Unit first: making a default texture binds it to the active unit.
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(program.units[i]));
      GLuint name = material.textures[i] ? core_.GlName(material.textures[i]) : 0;
      // Covers both a material without a texture and a handle for which GlName yields 0.
      if (!name) name = DefaultTexture(props[i].defaultTexture);
      glBindTexture(GL_TEXTURE_2D, name);
    }
  }
}

void SceneGpu::DrawOverlays(const ScenePacket& packet, const CameraPass& pass) {
  if (!overlayArray_) {
    glGenVertexArrays(1, &overlayArray_);
    glGenBuffers(1, &overlayBuffer_);
    glBindVertexArray(overlayArray_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormalAttribute);
    glVertexAttribPointer(kNormalAttribute, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUvAttribute);
    glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // Quads carry no colours: the attribute's constant value, white.
    glDisableVertexAttribArray(kColorAttribute);
  }
  glBindVertexArray(overlayArray_);
  // The constant attribute value belongs to the context and not to the vertex array, so it is set
  // on each call and not just at creation.
  glVertexAttrib4f(kColorAttribute, 1.0f, 1.0f, 1.0f, 1.0f);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer_);
  // The fixed orthographic space of the quads: x and y in [0, 1], depth kept wide.
  const glm::mat4 ortho = glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -100.0f, 100.0f);
  const glm::mat4 identity(1.0f);
  for (const OverlayQuad& quad : pass.overlays) {
    const MaterialPacket& material = packet.materials[static_cast<size_t>(quad.material)];
    Program& program = ProgramFor(*material.shader, material.variant);
    if (program.failed) continue;
    // Must follow ProgramFor, which leaves no program bound after a successful build.
    glUseProgram(program.program);
    glUniformMatrix4fv(program.matrixVP, 1, GL_FALSE, glm::value_ptr(ortho));
    glUniformMatrix4fv(program.objectToWorld, 1, GL_FALSE, glm::value_ptr(identity));
    SetMaterialValues(program, material);
    ApplyState(material.shader->desc());
    // These two override what ApplyState has just set, so they must come after it. Without the
    // depth test, quads neither read nor write depth and cover each other in list order.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Strip order: bottom left, bottom right, top left, top right.
    const float z = quad.depth;
    const float v[] = {
        quad.min.x, quad.min.y, z, 0, 0, 1, quad.uvMin.x, quad.uvMin.y,  //
        quad.max.x, quad.min.y, z, 0, 0, 1, quad.uvMax.x, quad.uvMin.y,  //
        quad.min.x, quad.max.y, z, 0, 0, 1, quad.uvMin.x, quad.uvMax.y,  //
        quad.max.x, quad.max.y, z, 0, 0, 1, quad.uvMax.x, quad.uvMax.y,
    };
    // Each quad gets a fresh store of 4 vertices with 8 floats each, so data of a draw still
    // pending is not overwritten.
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
}

void SceneGpu::DrawOnRenderThread(const ScenePacket& packet) {
  ENGINE_ASSERT_RENDER_THREAD(core_);
  // Uploads come first so that this frame's draws find their new buffers and submesh ranges.
  for (const MeshUpload& upload : packet.uploads) UploadOnRenderThread(upload);
  // Clockwise triangles face the viewer.
  glFrontFace(GL_CW);
  // glClear obeys the colour mask, so a mask left by other code would also affect the clears
  // below.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (const CameraPass& pass : packet.passes) {
    int targetWidth = 0, targetHeight = 0;
    // If the target cannot be bound, the pass is skipped and the later ones still run.
    if (!core_.BindTargetOnRenderThread(pass.target, targetWidth, targetHeight)) continue;
    glViewport(pass.x, pass.y, pass.width, pass.height);
    // glClear ignores the viewport; only the scissor keeps it inside this camera's rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(pass.x, pass.y, pass.width, pass.height);
    if (pass.clear != CameraClearFlags::Nothing) {
      // Depth is cleared only while depth writes are on, and an earlier draw may have turned them
      // off.
      glDepthMask(GL_TRUE);
      GLbitfield bits = GL_DEPTH_BUFFER_BIT;
      if (pass.clear == CameraClearFlags::SolidColor) {
        glClearColor(pass.clearColor.x, pass.clearColor.y, pass.clearColor.z, pass.clearColor.w);
        bits |= GL_COLOR_BUFFER_BIT;
      }
      glClear(bits);
    }
    // Reset for each pass because the view-projection matrix changes with it, while programs keep
    // their old uniform values.
    const Program* current = nullptr;
    for (const DrawCommand& draw : pass.draws) {
      auto meshIt = meshes_.find(draw.mesh);
      // A mesh that was released or never uploaded, or a submesh index past the end of the list,
      // drops just this draw.
      if (meshIt == meshes_.end() || draw.submesh >= static_cast<int>(meshIt->second.submeshes.size())) continue;
      const auto [first, count] = meshIt->second.submeshes[static_cast<size_t>(draw.submesh)];
      if (count == 0) continue;
      const MaterialPacket& material = packet.materials[static_cast<size_t>(draw.material)];
      const Shader& shader = *material.shader;
      Program& program = ProgramFor(shader, material.variant);
      if (program.failed) continue;
      // Skipping the rebind is sound although ProgramFor may compile: a new program differs from
      // current and gets bound, and a failed build returns before touching the program binding.
      if (&program != current) {
        glUseProgram(program.program);
        glUniformMatrix4fv(program.matrixVP, 1, GL_FALSE, glm::value_ptr(pass.viewProjection));
        current = &program;
      }
      glUniformMatrix4fv(program.objectToWorld, 1, GL_FALSE, glm::value_ptr(draw.model));
      SetMaterialValues(program, material);
      ApplyState(shader.desc());
      glBindVertexArray(meshIt->second.vertexArray);
      // The offset is in bytes: a submesh starting at index 36 begins at byte 144.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    }
    // DrawOverlays changes the program and vertex array, which does no harm here because current
    // is not used again in this pass.
    if (!pass.overlays.empty()) DrawOverlays(packet, pass);
    glBindVertexArray(0);
    glUseProgram(0);
    // SetMaterialValues leaves the last texture unit active; code that binds textures without
    // choosing a unit expects unit 0.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }
  // Back to GL's default winding, since only scene drawing uses clockwise front faces.
  glFrontFace(GL_CCW);
  int width = 0, height = 0;
  core_.BindTargetOnRenderThread(0, width, height);
}

}  // namespace engine::render::detail
