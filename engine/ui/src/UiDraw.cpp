/*
 * Turns the active UI canvases into a flat list of coloured or textured rects each time the render
 * callback runs, then draws that list with one small GL program. Draw picks and sorts the root
 * canvases, Collect walks each one and appends items, and the posted lambda draws them on the
 * render thread from its own copies. Textures for sprites and rasterised text are cached in one
 * shared State, where text pictures expire and sprites stay until shutdown. InstallUiDrawing has
 * to run before anything is drawn, and ShutdownUiDrawing empties the caches and returns the
 * program to its renderer.
 */
#include "engine/ui/UiDraw.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontText.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {
namespace {

// One rect to draw, complete in itself: the render thread reads only this copy and not the scene
// object, which may have changed by then. The shared pointer keeps the texture object alive until
// the posted work is done.
struct Item {
  Rect rect;  // screen pixels, top-left origin (screen-space items)
  bool world = false;
  glm::vec3 corners[4];  // world-space items: bottom-left, bottom-right, top-left, top-right
  Color color;
  std::shared_ptr<render::Texture> texture;
  glm::vec4 uv{1, 1, 0, 0};  // the picture's scale (xy) and offset (zw)
};

// One camera view that world-space canvases are drawn into.
struct View {
  Rect viewport;  // frame pixels, bottom-left origin
  glm::mat4 viewProjection;
  glm::vec3 eye;  // the camera's world position
};

// One root canvas of a frame: its range in the item list and, in the world, its centre.
struct CanvasItems {
  bool world = false;
  glm::vec3 centre{0.0f};
  size_t first = 0, count = 0;
};

// One small program drawing a coloured, optionally textured rect. Render thread only.
struct QuadProgram {
  GLuint program = 0, vao = 0;
  // Atomic because the render thread stores it after building while ShutdownUiDrawing reads it
  // from its own thread. Zero means there is nothing to release.
  std::atomic<uint32_t> handle{0};  // the renderer's, once built
  bool failed = false;
  GLint cornersLoc = -1, colorLoc = -1, useTexLoc = -1, samplerLoc = -1, uvLoc = -1;

  // Needs a current GL context, so it is called from the posted lambda. On false, program may
  // still be non-zero (a link failure), and the caller hands it over for deletion all the same.
  bool Build() {
    // No vertex buffer is needed: gl_VertexID 0, 1, 2, 3 gives c = (0,0), (1,0), (0,1), (1,1),
    // which matches both the corner order of uCorners and the order a triangle strip wants.
    // Changing one order means changing the other.
    const char* vs = R"(#version 300 es
uniform vec4 uCorners[4]; // clip space: bottom-left, bottom-right, top-left, top-right
uniform vec4 uUv;         // texture scale (xy) and offset (zw)
out vec2 vUv;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = c * uUv.xy + uUv.zw;  // texture rows are stored bottom row first
  gl_Position = uCorners[gl_VertexID];
})";
    const char* fs = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
uniform bool uUseTex;
uniform sampler2D uTex;
in vec2 vUv;
out vec4 outColor;
void main() {
  vec4 c = uColor;
  if (uUseTex) c *= texture(uTex, vUv);
  outColor = c;
})";
    auto compile = [](GLenum type, const char* src) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &src, nullptr);
      glCompileShader(s);
      GLint ok = 0;
      glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
      if (!ok) {
        glDeleteShader(s);
        return 0u;
      }
      return s;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return false;
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    cornersLoc = glGetUniformLocation(program, "uCorners");
    colorLoc = glGetUniformLocation(program, "uColor");
    useTexLoc = glGetUniformLocation(program, "uUseTex");
    samplerLoc = glGetUniformLocation(program, "uTex");
    uvLoc = glGetUniformLocation(program, "uUv");
    // The array object stays empty, as the vertex shader reads no attributes.
    glGenVertexArrays(1, &vao);
    return true;
  }
};

struct State {
  // Zero means not installed; InstallUiDrawing and ShutdownUiDrawing both test it.
  int callback = 0;
  std::shared_ptr<QuadProgram> program;  // owned by the render thread once built
  uint64_t programRenderer = 0;          // the renderer whose handle table holds it
  bool programFailed = false;
  struct Cached {
    std::shared_ptr<render::Texture2D> texture;
    long long lastFrame = 0;
  };
  std::map<std::string, Cached> sprites;  // asset path -> texture (none: not found)
  std::map<std::string, Cached> texts;
};

State& S() {
  static State s;
  return s;
}

// Loads on first use and remembers the outcome, failures included, so a missing path costs one
// lookup and not one per frame. A file that appears later is therefore not noticed until
// ShutdownUiDrawing clears the map.
std::shared_ptr<render::Texture2D> SpriteTexture(const std::string& path) {
  auto& s = S();
  auto it = s.sprites.find(path);
  if (it != s.sprites.end()) return it->second.texture;
  std::shared_ptr<render::Texture2D> tex;
  if (auto file = Resources::ResolvePath(path)) {
    if (auto bytes = files::ReadAllBytes(*file)) {
      tex = std::make_shared<render::Texture2D>(2, 2, render::TextureFormat::RGBA32, false);
      // LoadImage reports problems as text, so an empty result means the picture was decoded.
      if (tex->LoadImage(*bytes).empty()) {
        tex->SetWrapMode(render::TextureWrapMode::Clamp);
        tex->Apply(false, true);
      } else {
        tex->DestroyImmediate();
        tex.reset();
      }
    }
  }
  s.sprites[path] = {tex, Time::frameCount()};
  return tex;
}

// `fontSize` in pixels: the text's size in canvas units times its canvas's scale.
std::shared_ptr<render::Texture2D> TextTexture(const Text& t, int fontSize, float boxWidth, glm::vec2* size) {
  // Returns null for no font, empty text or an empty picture; size is written only when a texture
  // is returned.
  auto font = Font::Default();
  if (!font || t.text.empty()) return nullptr;
  // Plain text is wrapped before the key is made, so a box that changes width but breaks the lines
  // the same way reuses its picture. Rich text is wrapped while rasterising, so its width has to
  // be part of the key instead.
  const std::string shown = t.richText ? t.text : t.wrap ? font->Wrap(t.text, fontSize, boxWidth) : t.text;
  Color c = t.color;
  // Alpha is left out of the picture and the key; Collect applies it when drawing. Fading text
  // thus keeps one picture instead of making a new one for each alpha.
  c.a = 1;
  const float richWidth = t.richText && t.wrap ? boxWidth : 0;
  // Everything that changes the pixels must be in here. Plain red "Hi" at size 24 gives
  // "24|1.000000,0.000000,0.000000|Hi".
  std::string key = std::to_string(fontSize) + (t.richText ? "|rich" + std::to_string(richWidth) : "") + "|" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                    std::to_string(c.b) + "|" + shown;
  auto& s = S();
  auto it = s.texts.find(key);
  if (it == s.texts.end()) {
    auto picture = t.richText ? RichText::Rasterize(shown, fontSize, richWidth, c) : font->Rasterize(shown, fontSize, c);
    if (picture.width <= 0 || picture.height <= 0) return nullptr;
    auto tex = std::make_shared<render::Texture2D>(picture.width, picture.height, render::TextureFormat::RGBA32, false);
    tex->SetImage(picture);
    tex->SetWrapMode(render::TextureWrapMode::Clamp);
    tex->Apply(false, false);
    it = s.texts.emplace(key, State::Cached{tex, 0}).first;
  }
  // Marks the picture as used in this frame, which keeps Draw from dropping it; a new entry gets
  // its real frame number here too.
  it->second.lastFrame = Time::frameCount();
  *size = {static_cast<float>(it->second.texture->Width()), static_cast<float>(it->second.texture->Height())};
  return it->second.texture;
}

// A sub-rect of a world-space rect (fractions of its width and height, y down) as corners.
void SubCorners(const glm::vec3 c[4], float fx0, float fy0, float fx1, float fy1, glm::vec3 out[4]) {
  // Interpolates along the bottom and top edges first, then between them, so a turned or tilted
  // rect works too. fy = 0 is the top edge and fy = 1 the bottom one, hence fy1 for the two bottom
  // corners below.
  auto at = [&](float fx, float fy) {
    const glm::vec3 bottom = c[0] + (c[1] - c[0]) * fx, top = c[2] + (c[3] - c[2]) * fx;
    return top + (bottom - top) * fy;
  };
  out[0] = at(fx0, fy1);
  out[1] = at(fx1, fy1);
  out[2] = at(fx0, fy0);
  out[3] = at(fx1, fy0);
}

// Appends the object's graphics and then its children's, depth first, so children and later
// siblings lie over what came before. An inactive object hides its whole subtree; one without a
// RectTransform draws nothing itself but its children are still visited.
void Collect(const std::shared_ptr<Object>& o, bool world, std::vector<Item>& out) {
  if (!o->activeInHierarchy()) return;
  auto rt = o->GetComponent<RectTransform>();
  if (rt) {
    // World canvases are laid out in local units and screen ones in pixels. The code below works
    // in either, and push converts to world corners at the end.
    Rect r = world ? rt->LocalRect() : rt->ScreenRect();
    glm::vec3 corners[4];
    if (world) rt->WorldCorners(corners);
    auto push = [&](Rect sub, Color color, std::shared_ptr<render::Texture> texture) {
      Item item;
      item.rect = sub;
      item.world = world;
      item.color = color;
      item.texture = std::move(texture);
      if (world) {
        // The fractions below divide by the size, so an empty world rect adds no item. With r 100
        // wide at x = 0, a sub-rect from 25 to 75 becomes fractions 0.25 and 0.75.
        if (r.width <= 0 || r.height <= 0) return;
        SubCorners(corners, (sub.x - r.x) / r.width, (sub.y - r.y) / r.height, (sub.x + sub.width - r.x) / r.width,
                   (sub.y + sub.height - r.y) / r.height, item.corners);
      }
      out.push_back(std::move(item));
    };
    for (auto& g : o->GetComponents<Graphic>()) {
      if (!g->enabled()) continue;
      float a = g->EffectiveAlpha();
      if (a <= 0.001f) continue;
      Color c = g->color;
      c.a = a;
      if (auto text = std::dynamic_pointer_cast<Text>(g)) {
        glm::vec2 size;
        // Screen text is rasterised at its final pixel size to stay sharp: fontSize 20 at scale
        // 1.5 gives 30, and tiny scales still give at least 1. World text has no fixed pixel size,
        // so it uses fontSize as it is.
        const int px = world ? text->fontSize
                             : std::max(1, static_cast<int>(std::lround(text->fontSize * rt->ScaleFactor())));
        if (auto tex = TextTexture(*text, px, r.width, &size)) {
          // Centres the picture in the rect and lets it overflow when larger: a rect at x = 10,
          // 200 wide, with an 80 wide picture puts the text at 70. The colour is already in the
          // pixels, so the tint is white with only the alpha.
          Rect tr{r.x + (r.width - size.x) / 2, r.y + (r.height - size.y) / 2, size.x, size.y};
          push(tr, Color{1, 1, 1, a}, tex);
        }
      } else if (auto image = std::dynamic_pointer_cast<Image>(g)) {
        std::shared_ptr<render::Texture> tex;
        auto spriteImage = std::dynamic_pointer_cast<SpriteImage>(g);
        // An active sprite wins over the asset path. With neither, the texture stays null and the
        // rect is filled with the plain colour.
        if (auto sprite = spriteImage ? spriteImage->activeSprite() : nullptr) {
          tex = sprite->texture();
        } else if (!image->sprite.empty()) {
          tex = SpriteTexture(image->sprite);
          if (!tex) continue;  // a missing picture shows nothing
        }
        // push may add nothing for an empty world rect; without the size check the material's
        // scale and offset would land on the previous item.
        const size_t before = out.size();
        push(r, c, tex);
        if (image->material && out.size() > before) {
          const glm::vec2 scale = image->material->mainTextureScale(), offset = image->material->mainTextureOffset();
          out.back().uv = {scale, offset};
        }
      }
    }
  }
  for (auto& child : o->children()) {
    if (child->GetComponent<Canvas>()) continue;  // a nested canvas is drawn as its own root
    Collect(child, world, out);
  }
}

void Draw(render::Renderer& renderer) {
  auto& s = S();
  std::vector<std::shared_ptr<Object>> roots;
  for (auto& o : Engine::Get().Objects())
    if (o->alive() && o->activeInHierarchy() && o->GetComponent<Canvas>() && !(o->parent() && Canvas::Of(o->parent())))
      roots.push_back(o);
  // Canvases are drawn by sortingOrder, and at one order the world-space ones first: the
  // screen-space UI lies over the scene unless a world-space canvas sorts above it.
  auto rank = [](const std::shared_ptr<Object>& o) {
    auto c = o->GetComponent<Canvas>();
    return std::pair(c->sortingOrder, c->IsWorldSpace() ? 0 : 1);
  };
  // Ranks compare as pairs: (0, world) before (0, screen) before (1, world). The sort is stable,
  // so canvases of equal rank keep the engine's object order from frame to frame.
  std::stable_sort(roots.begin(), roots.end(), [&](auto& a, auto& b) { return rank(a) < rank(b); });
  std::vector<Item> items;
  std::vector<CanvasItems> canvases;
  for (auto& root : roots) {
    CanvasItems c;
    c.world = root->GetComponent<Canvas>()->IsWorldSpace();
    c.first = items.size();
    Collect(root, c.world, items);
    c.count = items.size() - c.first;
    if (c.count == 0) continue;
    if (c.world) {
      for (size_t i = c.first; i < items.size(); ++i)
        for (auto& corner : items[i].corners) c.centre += corner;
      // The centre is the mean of all item corners, not the canvas's own rect, and is used to sort
      // by distance. Canvases without items were skipped above, so the divisor is not zero.
      c.centre /= static_cast<float>(c.count * 4);
    }
    canvases.push_back(c);
  }
  std::vector<View> views;
  const bool anyWorld = std::any_of(items.begin(), items.end(), [](const Item& i) { return i.world; });
  if (anyWorld) {
    for (auto& camera : render::Camera::AllEnabled()) {
      // One view per viewport, since a camera can have several in a frame. The last column of the
      // inverted view matrix is the camera's position.
      for (const Rect& vp : camera->FrameViewports(renderer.Width(), renderer.Height()))
        views.push_back({vp, camera->ProjectionMatrix(camera->AspectFor(vp)) * camera->worldToCameraMatrix(),
                         glm::vec3(glm::inverse(camera->worldToCameraMatrix())[3])});
    }
  }
  // Drop text pictures not shown for a while.
  for (auto it = s.texts.begin(); it != s.texts.end();) {
    // Must come after Collect, which refreshes the pictures in use, and before the early return,
    // so pictures also age while no UI is shown. A text last shown in frame 1000 goes in frame
    // 1121.
    if (Time::frameCount() - it->second.lastFrame > 120) {
      it->second.texture->Destroy();
      it = s.texts.erase(it);
    } else {
      ++it;
    }
  }
  if (items.empty() || s.programFailed) return;
  // Another renderer: the old one deleted the program with its handle table.
  if (s.program && s.programRenderer != renderer.Serial()) s.program.reset();
  if (!s.program) {
    s.program = std::make_shared<QuadProgram>();
    s.programRenderer = renderer.Serial();
  }
  auto program = s.program;
  int w = renderer.Width(), h = renderer.Height();
  // Captured as a plain pointer, so the posted work must run while this renderer still exists. The
  // program is captured as a shared pointer and survives a reset of State meanwhile.
  auto* r = &renderer;
  renderer.Post([program, items = std::move(items), views = std::move(views), canvases = std::move(canvases), w, h, r] {
    // Tested before the program name, because a failed link leaves that name non-zero and it would
    // pass for a built one. It also limits the error to one log line per program.
    if (program->failed) return;
    if (!program->program) {
      const bool built = program->Build();
      // Whatever was made goes to the handle table, which deletes it.
      program->handle = r->AdoptPassObjects("UI quad program", program->program, program->vao);
      if (!built) {
        Log::Error("UI drawing unavailable: its shader did not build");
        program->failed = true;
        return;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r->FrameFramebufferOnRenderThread());
    glViewport(0, 0, w, h);
    // Order alone decides what covers what, so depth is off. With culling off, a world canvas is
    // also visible from behind.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so the frame's coverage stays right: a half transparent rect over
    // an opaque pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program->program);
    glBindVertexArray(program->vao);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(program->samplerLoc, 0);
    auto draw = [&](const Item& it, const glm::vec4 corners[4]) {
      GLfloat packed[16];
      for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) packed[i * 4 + k] = corners[i][k];
      glUniform4fv(program->cornersLoc, 4, packed);
      glUniform4f(program->colorLoc, it.color.r, it.color.g, it.color.b, it.color.a);
      glUniform4f(program->uvLoc, it.uv.x, it.uv.y, it.uv.z, it.uv.w);
      // A zero name, from no texture or from the renderer, switches sampling off and draws the
      // plain colour.
      GLuint tex = it.texture ? r->GlTextureOnRenderThread(*it.texture) : 0;
      glUniform1i(program->useTexLoc, tex ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, tex);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    auto drawWorld = [&](const View& view, const CanvasItems& c) {
      for (size_t n = c.first; n < c.first + c.count; ++n) {
        const Item& it = items[n];
        glm::vec4 corners[4];
        // The corners stay undivided by w so that the GPU interpolates the texture with correct
        // perspective.
        for (int i = 0; i < 4; ++i) corners[i] = view.viewProjection * glm::vec4(it.corners[i], 1.0f);
        // Drawn only when wholly in front of the camera (w is the depth in front of it).
        if (corners[0].w <= 0 || corners[1].w <= 0 || corners[2].w <= 0 || corners[3].w <= 0) continue;
        draw(it, corners);
      }
    };
    auto drawScreen = [&](const CanvasItems& c) {
      for (size_t n = c.first; n < c.first + c.count; ++n) {
        const Item& it = items[n];
        // Pixels with y down become clip coordinates with y up. In an 800 by 600 frame, x = 200
        // and width 400 give -0.5 to 0.5, and y = 0 with height 150 gives 0.5 to 1.
        const float x0 = it.rect.x / w * 2 - 1, x1 = (it.rect.x + it.rect.width) / w * 2 - 1;
        const float y0 = 1 - (it.rect.y + it.rect.height) / h * 2, y1 = 1 - it.rect.y / h * 2;
        const glm::vec4 corners[4] = {{x0, y0, 0, 1}, {x1, y0, 0, 1}, {x0, y1, 0, 1}, {x1, y1, 0, 1}};
        draw(it, corners);
      }
    };
    for (size_t c = 0; c < canvases.size();) {
      if (!canvases[c].world) {
        // Set again each time, as a run of world canvases before this one leaves a camera's
        // viewport behind.
        glViewport(0, 0, w, h);
        drawScreen(canvases[c++]);
        continue;
      }
      // A run of world-space canvases: each eye draws them over its view, the farther one
      // first, so they hide each other by distance and nothing else.
      size_t end = c;
      while (end < canvases.size() && canvases[end].world) ++end;
      std::vector<size_t> order;
      for (auto& view : views) {
        glViewport(static_cast<GLint>(view.viewport.x), static_cast<GLint>(view.viewport.y),
                   static_cast<GLsizei>(view.viewport.width), static_cast<GLsizei>(view.viewport.height));
        order.clear();
        for (size_t i = c; i < end; ++i) order.push_back(i);
        // Inside a run distance outranks sortingOrder, which only settles equal distances through
        // the stable sort. A screen canvas between two world ones splits the run, so their order
        // across it holds.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
          return glm::distance(canvases[a].centre, view.eye) > glm::distance(canvases[b].centre, view.eye);
        });
        for (size_t i : order) drawWorld(view, canvases[i]);
      }
      c = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  });
}

}  // namespace

// A second call does nothing while a callback is registered, so the UI is not drawn twice.
void InstallUiDrawing() {
  auto& s = S();
  if (s.callback) return;
  s.callback = render::AddRenderCallback(Draw);
}

// The callback goes first, so that no new Draw refills the caches being emptied. Afterwards State
// is as at the start and InstallUiDrawing may be called again.
void ShutdownUiDrawing() {
  auto& s = S();
  if (s.callback) render::RemoveRenderCallback(s.callback);
  s.callback = 0;
  for (auto& [k, c] : s.sprites)
    if (c.texture) c.texture->DestroyImmediate();
  // Needs no null test, unlike the sprites: TextTexture stores an entry only together with a
  // texture.
  for (auto& [k, c] : s.texts) c.texture->DestroyImmediate();
  s.sprites.clear();
  s.texts.clear();
  // The program goes back to its renderer, when that one is still attached.
  if (s.program) {
    auto* renderer = render::AttachedRenderer();
    // A handle means something only in the table of the renderer that issued it, so another
    // renderer must not be asked to release it.
    if (renderer && renderer->Serial() == s.programRenderer)
      if (uint32_t handle = s.program->handle.load()) renderer->ReleasePassObjects(handle);
  }
  s.program.reset();
  s.programRenderer = 0;
}

}  // namespace engine::ui
