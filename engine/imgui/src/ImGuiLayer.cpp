/*
 * Turns the ImGui windows registered with the layer into GL draws over the renderer's frame. One
 * shared Layer record holds the context, the window list and the values the getters report. On
 * each render callback Frame builds the ImGui frame, copies the draw lists into a FrameCopy and
 * posts a job, and DrawOnRenderThread replays that copy. GL object names live in a GpuState that
 * jobs share by pointer, so a job already posted keeps it alive after Disable. Enable must come
 * before anything is drawn, while windows may be registered at any point.
 */
#include "engine/imgui/ImGuiLayer.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

namespace engine::imgui {
namespace {

// GL objects live on the render thread only; jobs share them through this holder.
struct GpuState {
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, font = 0;
  GLint locProj = -1, locTex = -1;
  // Set once creation has failed, so later frames return at once instead of retrying and logging
  // each frame.
  bool failed = false;
};

// One frame's draw lists, copied off ImGui's buffers so the render thread owns them.
struct FrameCopy {
  // The clip holds left, top, right, bottom in x, y, z, w. Both offsets count elements, not bytes,
  // and are scaled when drawn.
  struct Cmd {
    ImVec4 clip;
    unsigned count, idxOffset, vtxOffset;
  };
  struct List {
    std::vector<ImDrawVert> vtx;
    std::vector<ImDrawIdx> idx;
    std::vector<Cmd> cmds;
  };
  std::vector<List> lists;
  ImVec2 displayPos, displaySize, scale;
  int fbWidth = 0, fbHeight = 0;
};

struct Layer {
  ImGuiContext* context = nullptr;
  int callback = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void()>>> windows;
  std::shared_ptr<GpuState> gpu;
  std::shared_ptr<std::vector<unsigned char>> fontPixels;  // until uploaded
  int fontW = 0, fontH = 0;
  // Renderer seen by the latest callback, null until the first one; Disable compares it with the
  // attached renderer before using it.
  render::Renderer* renderer = nullptr;
  int lastVertices = 0;
  bool wantsPointer = false;
};
Layer& L() {
  static Layer l;
  return l;
}

// The #version directive must be the very first text of the source, so nothing may come between
// the opening of the raw string and it.
const char* kVertex = R"(#version 300 es
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
})";
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor * texture(uTex, vUv); })";

// Returns 0 when compilation fails, which CreateObjects takes as its signal to give up.
GLuint Compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("imgui shader: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool CreateObjects(GpuState& g, const std::vector<unsigned char>& font, int fw, int fh) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
  if (!vs || !fs) return false;
  g.program = glCreateProgram();
  glAttachShader(g.program, vs);
  glAttachShader(g.program, fs);
  glLinkProgram(g.program);
  // The shaders are still attached, so GL only marks them for deletion and frees them together
  // with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
  if (!ok) return false;
  g.locProj = glGetUniformLocation(g.program, "uProj");
  g.locTex = glGetUniformLocation(g.program, "uTex");
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // The vertex array object records the element buffer binding, and each attribute pointer records
  // the array buffer bound when it is set, so both buffers are bound before the attribute calls.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Colours are four packed bytes; GL_TRUE normalises them, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  glGenTextures(1, &g.font);
  glBindTexture(GL_TEXTURE_2D, g.font);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The pixels are tightly packed rows; a larger alignment left by other code could make GL expect
  // padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fw, fh, 0, GL_RGBA, GL_UNSIGNED_BYTE, font.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void ReleaseObjects(GpuState& g) {
  if (g.program) glDeleteProgram(g.program);
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ebo) glDeleteBuffers(1, &g.ebo);
  if (g.font) glDeleteTextures(1, &g.font);
  // Zeroes every name and also clears the failed flag, so a second release does nothing.
  g = GpuState{};
}

void DrawOnRenderThread(render::Renderer& r, GpuState& g, const FrameCopy& f,
                        const std::shared_ptr<std::vector<unsigned char>>& font, int fw, int fh) {
  if (g.failed) return;
  // Objects are created at the first draw, because only the render thread may make these GL calls.
  if (!g.program) {
    if (!font || !CreateObjects(g, *font, fw, fh)) {
      Log::Error("imgui: GL objects could not be created; developer windows stay hidden");
      ReleaseObjects(g);
      // Must follow ReleaseObjects, which resets the whole struct and would wipe the flag.
      g.failed = true;
      return;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, r.FrameFramebufferOnRenderThread());
  glViewport(0, 0, f.fbWidth, f.fbHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour uses ordinary alpha blending, while alpha accumulates coverage: 0.5 drawn over an
  // opaque pixel gives 0.5 + 1 * 0.5 = 1, so the target stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(g.program);
  const float L0 = f.displayPos.x, R0 = f.displayPos.x + f.displaySize.x;
  const float T0 = f.displayPos.y, B0 = f.displayPos.y + f.displaySize.y;
  // Column-major orthographic matrix that flips y. For a display at 0,0 of size 1280 x 720, the x
  // scale is 2/1280 with offset -1 and the y scale is -2/720 with offset 1, so point 0,0 lands at
  // -1,1 (top left) and 1280,720 at 1,-1.
  const float proj[16] = {2.0f / (R0 - L0), 0, 0, 0, 0, 2.0f / (T0 - B0), 0, 0, 0, 0, -1, 0,
                          (R0 + L0) / (L0 - R0), (T0 + B0) / (B0 - T0), 0, 1};
  glUniformMatrix4fv(g.locProj, 1, GL_FALSE, proj);
  glUniform1i(g.locTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.font);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  const GLenum idxType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (auto& list : f.lists) {
    // Each list replaces the whole contents of the same two buffers, so its commands must be drawn
    // before the next list is uploaded.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vtx.size() * sizeof(ImDrawVert)), list.vtx.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.idx.size() * sizeof(ImDrawIdx)),
                 list.idx.data(), GL_STREAM_DRAW);
    for (auto& c : list.cmds) {
      // Clip rectangles are in display space with the origin at the top left; GL's scissor
      // counts from the bottom.
      float x0 = (c.clip.x - f.displayPos.x) * f.scale.x, y0 = (c.clip.y - f.displayPos.y) * f.scale.y;
      float x1 = (c.clip.z - f.displayPos.x) * f.scale.x, y1 = (c.clip.w - f.displayPos.y) * f.scale.y;
      // Empty rectangles show nothing, and glScissor rejects a negative width or height.
      if (x1 <= x0 || y1 <= y0) continue;
      // With scale 1 and a framebuffer 720 high, a clip of 10,20 to 110,70 becomes x 10, y 720 -
      // 70 = 650, width 100, height 50.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(f.fbHeight - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      if (c.vtxOffset) {
        // GLES 3.0 has no base-vertex draw; rebind the attributes at the offset instead.
        const auto base = static_cast<uintptr_t>(c.vtxOffset) * sizeof(ImDrawVert);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(base + offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(base + offsetof(ImDrawVert, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(base + offsetof(ImDrawVert, col)));
      }
      // With an element buffer bound, the last argument is a byte offset: index 300 with 2-byte
      // indices is byte 600.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), idxType,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(c.idxOffset) * sizeof(ImDrawIdx)));
      // The vertex array object keeps the shifted pointers, and commands with offset 0 don't set
      // their own, so the base layout has to be restored here.
      if (c.vtxOffset) {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
      }
    }
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  // Left enabled, the last command's scissor rectangle would also cut off later draws and clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void Frame(render::Renderer& renderer) {
  auto& l = L();
  // Both reported values are cleared, otherwise WantsPointer could stay true after the last window
  // is removed.
  if (!l.context || l.windows.empty()) {
    l.lastVertices = 0;
    l.wantsPointer = false;
    return;
  }
  ImGui::SetCurrentContext(l.context);
  ImGuiIO& io = ImGui::GetIO();
  // Falls back to the renderer's size when Screen reports none, which makes the scale below 1. A
  // 640 x 360 screen on a 1280 x 720 renderer gives a scale of 2.
  const int sw = Screen::width() > 0 ? Screen::width() : renderer.Width();
  const int sh = Screen::height() > 0 ? Screen::height() : renderer.Height();
  io.DisplaySize = ImVec2(static_cast<float>(sw), static_cast<float>(sh));
  io.DisplayFramebufferScale =
      ImVec2(static_cast<float>(renderer.Width()) / sw, static_cast<float>(renderer.Height()) / sh);
  // ImGui requires a positive time step, so a zero delta is raised to a tiny one.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  // The engine's pointer has its origin at the bottom left; ImGui's at the top left.
  const glm::vec2 p = Input::mousePosition();
  io.MousePos = ImVec2(p.x, static_cast<float>(sh) - p.y);
  // A press released within the same frame still counts as down for this one.
  io.MouseDown[0] = Input::GetMouseButton(0) || Input::touchCount() > 0 || Input::pointerPressedThisFrame();

  ImGui::NewFrame();
  // Iterates over a copy, so a window function may add or remove windows without invalidating the
  // loop; the change shows from the next frame.
  auto windows = l.windows;
  for (auto& [id, fn] : windows) fn();
  ImGui::Render();
  l.wantsPointer = io.WantCaptureMouse;

  const ImDrawData* dd = ImGui::GetDrawData();
  // ImGui reuses its draw buffers in the next frame, possibly before the job has run, so the job
  // gets its own copy.
  auto copy = std::make_shared<FrameCopy>();
  copy->displayPos = dd->DisplayPos;
  copy->displaySize = dd->DisplaySize;
  copy->scale = dd->FramebufferScale;
  copy->fbWidth = renderer.Width();
  copy->fbHeight = renderer.Height();
  int vertices = 0;
  for (int i = 0; i < dd->CmdListsCount; ++i) {
    const ImDrawList* src = dd->CmdLists[i];
    FrameCopy::List list;
    list.vtx.assign(src->VtxBuffer.Data, src->VtxBuffer.Data + src->VtxBuffer.Size);
    list.idx.assign(src->IdxBuffer.Data, src->IdxBuffer.Data + src->IdxBuffer.Size);
    for (const ImDrawCmd& c : src->CmdBuffer) {
      if (c.UserCallback) continue;  // no callbacks are used by our windows
      list.cmds.push_back({c.ClipRect, c.ElemCount, c.IdxOffset, c.VtxOffset});
    }
    vertices += src->VtxBuffer.Size;
    copy->lists.push_back(std::move(list));
  }
  l.lastVertices = vertices;
  if (copy->lists.empty()) return;
  // The job captures these shared pointers rather than the Layer, which Disable may reset on the
  // main thread in the meantime.
  auto gpu = l.gpu;
  auto font = l.fontPixels;
  const int fw = l.fontW, fh = l.fontH;
  renderer.Post([&renderer, gpu, copy, font, fw, fh] { DrawOnRenderThread(renderer, *gpu, *copy, font, fw, fh); });
}

}  // namespace

void ImGuiLayer::Enable() {
  auto& l = L();
  if (l.context) return;
  IMGUI_CHECKVERSION();
  l.context = ImGui::CreateContext();
  ImGui::SetCurrentContext(l.context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window positions are not kept between runs
  io.LogFilename = nullptr;
  io.BackendRendererName = "engine_gles3";
  io.BackendPlatformName = "engine_input";
  ImGui::StyleColorsDark();
  unsigned char* pixels = nullptr;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &l.fontW, &l.fontH);
  // Four bytes per pixel, so a 512 x 64 atlas takes 131072 bytes. The copy is needed because the
  // pixels belong to ImGui's atlas, which goes away with the context.
  l.fontPixels = std::make_shared<std::vector<unsigned char>>(pixels, pixels + static_cast<size_t>(l.fontW) * l.fontH * 4);
  // The drawing code never reads this id: FrameCopy carries no texture per command, and every draw
  // samples the font texture.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
  // A new GpuState for each Enable, so a creation failure before a Disable doesn't keep the
  // windows hidden afterwards.
  l.gpu = std::make_shared<GpuState>();
  l.callback = render::AddRenderCallback([](render::Renderer& r) {
    L().renderer = &r;
    Frame(r);
  });
}

void ImGuiLayer::Disable() {
  auto& l = L();
  if (!l.context) return;
  // Comes first so that no further frame is started while the state below is taken apart.
  render::RemoveRenderCallback(l.callback);
  l.callback = 0;
  // The stored pointer is compared with the attached renderer before it is dereferenced, since the
  // renderer may have been replaced. Without a match, or when it isn't started, the names are
  // dropped with no GL calls.
  if (l.renderer && l.renderer == render::AttachedRenderer() && l.gpu && l.renderer->IsStarted()) {
    auto gpu = l.gpu;
    l.renderer->Post([gpu] { ReleaseObjects(*gpu); });
  }
  l.renderer = nullptr;
  // Drops only the layer's reference; the release job holds its own until it has run.
  l.gpu.reset();
  l.fontPixels.reset();
  ImGui::DestroyContext(l.context);
  l.context = nullptr;
  l.lastVertices = 0;
  l.wantsPointer = false;
}

bool ImGuiLayer::Enabled() { return L().context != nullptr; }

int ImGuiLayer::AddWindow(std::function<void()> draw) {
  // Ids start at 1 and are not reused, even after Reset, so an old id can't remove a newer window.
  int id = L().nextId++;
  L().windows.emplace_back(id, std::move(draw));
  return id;
}

void ImGuiLayer::RemoveWindow(int id) {
  auto& w = L().windows;
  // An unknown id matches nothing and leaves the list unchanged.
  w.erase(std::remove_if(w.begin(), w.end(), [id](auto& p) { return p.first == id; }), w.end());
}

int ImGuiLayer::LastVertexCount() { return L().lastVertices; }
bool ImGuiLayer::WantsPointer() { return L().wantsPointer; }

void ImGuiLayer::Reset() {
  Disable();
  // Disable keeps the registered windows, so a later Enable shows them again; only this call drops
  // them all.
  L().windows.clear();
}

}  // namespace engine::imgui
