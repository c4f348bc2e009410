/*
 * Covers the view with a quad drawn after the camera's meshes. One fader ramps the alpha of a
 * black material from a coroutine; the other moves the two radii of a mask shader with tweens
 * stepped each frame. In both, the fade changes material values over time, and OnPostRender draws
 * whatever the material holds while the fader's flags say it is covering. The relay passes that
 * draw call on to a fader on another camera, and the mask checks at the end compare sizes without
 * drawing.
 */
#include "ui/widgets/ScreenFaders.h"

#include <algorithm>
#include <cmath>

#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/render/Shader.h"
#include "foundation/Extensions/ActionExtentions.h"

namespace Varnok {

// ---- ScreenFader ----

void ScreenFader::Start() { EnsureMaterial(); }

void ScreenFader::EnsureMaterial() {
  if (m_fadeMaterial) return;
  m_fadeMaterial = std::make_shared<engine::render::Material>(kShaderName);
  m_fadeMaterial->SetColor(engine::Color{0, 0, 0, 0});
}

// The handlers are copied and the member cleared before they run, so a handler that registers
// another one, for example by calling FadeIn with a callback, does not have it wiped afterwards.
// Exceptions derived from std::exception stop here; anything else passes on to the caller.
void ScreenFader::RunAndClear(engine::Delegate<void()>& handlers) {
  auto run = handlers;
  handlers = nullptr;
  try {
    ActionExtentions::InvokeIfNotNull(run);
  } catch (const std::exception&) {
    // A handler's failure must not stop the fader.
  }
}

// Ends the fade in progress early: its coroutine is stopped and its end handlers run
// synchronously, inside the FadeIn or FadeOut that interrupts it. The flags are saved and reset
// first, so the handlers see isFading() as false.
void ScreenFader::FinishRunningFade() {
  if (!m_isFading) return;
  StopCoroutine(_fadeRoutine);
  const bool wasIn = _isFadingIn, wasOut = _isFadingOut;
  m_isFading = _isFadingIn = _isFadingOut = false;
  if (wasIn)
    RunAndClear(E_OnFadedIn);
  else if (wasOut)
    RunAndClear(E_OnFadedOut);
}

void ScreenFader::FadeIn(std::function<void()> onFadedIn) {
  // Must come before the callback is registered: with a fade in still running, the new callback
  // would otherwise be run and cleared as part of the old fade.
  FinishRunningFade();
  EnsureMaterial();
  if (onFadedIn) E_OnFadedIn += std::move(onFadedIn);
  _fadeRoutine = StartCoroutine(FadeRoutine(std::static_pointer_cast<ScreenFader>(shared_from_this()), true));
}

void ScreenFader::FadeOut() {
  FinishRunningFade();
  EnsureMaterial();
  _fadeRoutine = StartCoroutine(FadeRoutine(std::static_pointer_cast<ScreenFader>(shared_from_this()), false));
}

engine::Routine ScreenFader::FadeRoutine(std::weak_ptr<ScreenFader> weak, bool fadeIn) {
  {
    auto self = weak.lock();
    self->m_isFading = true;
    // m_isFading already keeps isDrawing() true, so letting go of the black hold here leaves no
    // undrawn frame.
    self->m_holdingBlack = false;
    (fadeIn ? self->_isFadingIn : self->_isFadingOut) = true;
  }
  float elapsed = 0;
  for (;;) {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    // With 0.2 s of the 0.8 s elapsed, t is 0.25, so the alpha is 0.25 on the way in and 0.75 on
    // the way out. The clamp makes a long last frame land exactly on 1 or 0, and the exit test
    // follows SetColor so that this end value is written.
    const float t = std::clamp(elapsed / kFadeTime, 0.0f, 1.0f);
    self->m_fadeMaterial->SetColor(engine::Color{0, 0, 0, fadeIn ? t : 1 - t});
    if (elapsed >= kFadeTime) break;
    // The strong reference is dropped before suspending, so a waiting coroutine does not keep the
    // fader alive; the next lock tells whether it still exists.
    self.reset();
    co_await engine::EndOfFrame{};
    elapsed += engine::Time::deltaTime();
  }
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  // The state is settled before the handlers run, so one that starts the next fade does not make
  // FinishRunningFade end this one a second time.
  self->m_isFading = false;
  if (fadeIn) {
    self->_isFadingIn = false;
    self->m_holdingBlack = true;  // black until the fade out starts
    RunAndClear(self->E_OnFadedIn);
  } else {
    self->_isFadingOut = false;
    RunAndClear(self->E_OnFadedOut);
  }
}

void ScreenFader::OnPostRender(engine::render::PostRenderContext& context) {
  if (!isDrawing() || !m_fadeMaterial) return;
  context.DrawQuad(*m_fadeMaterial, {0, 0}, {1, 1}, -12);
}

// ---- RadialFader ----

namespace {

// Coverage grows with the distance from the centre: with _RadiusMin 0.2 and _RadiusMax 0.6, a
// pixel at 0.4 gets 0.5. The comparisons come first so that equal radii, as FadeIn sets them, do
// not reach smoothstep, which is undefined for them. Corners lie about 0.707 from the centre, so
// both radii at the default 2 leave the whole screen clear.
constexpr const char* kRadialFragment = R"(
in vec2 v_UV;
out vec4 o_Color;
void main() {
  float d = distance(v_UV, vec2(0.5));
  float a;
  if (d >= _RadiusMax) a = 1.0;
  else if (d <= _RadiusMin) a = 0.0;
  else a = smoothstep(_RadiusMin, _RadiusMax, d);
  o_Color = vec4(_Color.rgb, _Color.a * a);
}
)";

constexpr const char* kRadialVertex = R"(
out vec2 v_UV;
void main() {
  v_UV = a_UV;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
)";

// At t = 0.5 out-cubic gives 0.875 and in-cubic 0.125. The clamp lets a tween that overshoots its
// duration end exactly on its target.
float Eased(float t, int ease) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == 0) {  // out-cubic
    const float u = 1 - t;
    return 1 - u * u * u;
  }
  return t * t * t;  // in-cubic
}

}  // namespace

std::shared_ptr<const engine::render::Shader> RadialFader::MaskShader() {
  if (auto found = engine::render::Shader::Find(kShaderName)) return found;
  engine::render::ShaderDesc d;
  d.name = kShaderName;
  d.vertexBody = kRadialVertex;
  d.fragmentBody = kRadialFragment;
  using engine::render::ShaderProperty;
  using engine::render::ShaderPropertyType;
  d.properties = {ShaderProperty{"_RadiusMax", ShaderPropertyType::Float, glm::vec4(0.0f)},
                  ShaderProperty{"_RadiusMin", ShaderPropertyType::Float, glm::vec4(0.0f)},
                  ShaderProperty{"_Color", ShaderPropertyType::Color, glm::vec4(0, 0, 0, 1)}};
  d.renderQueue = 3000;
  d.blend = engine::render::BlendMode::Alpha;
  d.depthWrite = false;
  d.depthTest = engine::render::DepthTest::Always;
  d.cull = engine::render::CullMode::Off;
  return engine::render::Shader::Register(std::move(d));
}

void RadialFader::Awake() {
  // A private copy, so that other users of the scene's material keep their radii.
  m_radialMaterial = m_radialMaterial ? std::make_shared<engine::render::Material>(*m_radialMaterial)
                                      : std::make_shared<engine::render::Material>(MaskShader());
  const int maxId = engine::render::Shader::PropertyToID("_RadiusMax");
  const int minId = engine::render::Shader::PropertyToID("_RadiusMin");
  m_radialMaterial->SetFloat(maxId, 0);
  m_radialMaterial->SetFloat(minId, 0);
  auto weak = std::weak_ptr<RadialFader>(std::static_pointer_cast<RadialFader>(shared_from_this()));

  // The tweens copy the timing fields here, so later changes to those fields do not reach them.
  // m_isFading stays true when this one ends, since OnPostRender would otherwise stop drawing and
  // uncover the view.
  m_fadeIn_radiusMax = {maxId, 0, m_fadeTime, m_ringWidth, Ease::OutCubic, [weak] {
                          engine::Timeline::Mark("fader RadialFader finish");
                          if (auto s = weak.lock(); engine::IsAlive(s)) ActionExtentions::InvokeIfNotNull(s->m_onFadedIn);
                        }};
  // The target lies below 0 so that the centre, at distance 0, also darkens while the outer radius
  // is still closing; with 0 it would stay clear until the very end.
  m_fadeIn_radiusMin = {minId, -0.1f, m_fadeTime, 0, Ease::OutCubic, nullptr};
  m_fadeOut_radiusMax = {maxId, m_maxRadius, m_fadeTime, m_fadeOutDelay, Ease::InCubic, [weak] {
                           auto s = weak.lock();
                           if (!engine::IsAlive(s)) return;
                           s->m_isFading = false;
                           engine::Timeline::Mark("fader RadialFader finish");
                           ActionExtentions::InvokeIfNotNull(s->m_onFadedOut);
                         }};
  // Ends m_ringWidth after the outer tween, at 1.5 s against 1.2 s with the defaults, so it is
  // still playing when OnFadedOut is raised.
  m_fadeOut_radiusMin = {minId, m_maxRadius, m_fadeTime, m_fadeOutDelay + m_ringWidth, Ease::InCubic, nullptr};
}

void RadialFader::FadeIn() {
  if (!m_radialMaterial) return;
  engine::Timeline::Mark("fader RadialFader fade-in");
  m_isFading = true;
  m_radialMaterial->SetFloat("_RadiusMax", m_maxRadius);
  m_radialMaterial->SetFloat("_RadiusMin", m_maxRadius);
  // The opening pair writes the same two properties, and its inner tween can outlast OnFadedOut,
  // so it has to stop before the closing pair starts.
  m_fadeOut_radiusMax.Pause();
  m_fadeOut_radiusMin.Pause();
  m_fadeIn_radiusMax.Restart();
  m_fadeIn_radiusMin.Restart();
}

void RadialFader::FadeOut() {
  if (!m_radialMaterial) return;
  engine::Timeline::Mark("fader RadialFader fade-out");
  m_isFading = true;
  m_radialMaterial->SetFloat("_RadiusMin", -0.1f);
  m_radialMaterial->SetFloat("_RadiusMax", 0);
  m_fadeIn_radiusMax.Pause();
  m_fadeIn_radiusMin.Pause();
  m_fadeOut_radiusMax.Restart();
  m_fadeOut_radiusMin.Restart();
}

void RadialFader::StepTween(RadiusTween& tween, float dt) {
  if (!tween.playing) return;
  tween.elapsed += dt;
  if (tween.elapsed < tween.delay) return;
  if (!tween.started) {
    tween.started = true;
    // Read once the delay has passed, so the tween leaves from the radius that FadeIn or FadeOut
    // wrote.
    tween.from = m_radialMaterial->GetFloat(tween.property);
  }
  // Closing the outer radius from 2 with a 0.3 s delay: at 0.8 s t is 0.5, eased to 0.875, and the
  // radius is 0.25. A duration of 0 jumps straight to the target.
  const float t = tween.duration > 0 ? (tween.elapsed - tween.delay) / tween.duration : 1.0f;
  const float e = Eased(t, tween.ease == Ease::OutCubic ? 0 : 1);
  m_radialMaterial->SetFloat(tween.property, tween.from + (tween.target - tween.from) * e);
  if (t >= 1.0f) {
    // Cleared before the callback, so that a handler that restarts this tween is not undone.
    tween.playing = false;
    if (tween.onComplete) tween.onComplete();
  }
}

void RadialFader::Update() {
  if (!m_radialMaterial) return;
  const float dt = engine::Time::deltaTime();
  for (RadiusTween* t : {&m_fadeIn_radiusMin, &m_fadeIn_radiusMax, &m_fadeOut_radiusMax, &m_fadeOut_radiusMin})
    StepTween(*t, dt);
}

void RadialFader::OnPostRender(engine::render::PostRenderContext& context) {
  if (!m_isFading || !m_radialMaterial) return;
  // The quad reaches slightly past every screen edge, while its texture coordinates still run from
  // 0 to 1 as the mask's distances expect.
  context.DrawQuad(*m_radialMaterial, {-0.01f, -0.01f}, {1.01f, 1.01f}, 1, {0, 0}, {1, 1});
}

// ---- CoverRelay ----

void CoverRelay::OnPostRender(engine::render::PostRenderContext& context) {
  auto target = cover.lock();
  if (!engine::IsAlive(target) || !target->isActiveAndEnabled()) return;
  if (auto* post = dynamic_cast<engine::render::IPostRender*>(target.get())) post->OnPostRender(context);
}

// ---- MaskFader ----

namespace {
float Whole(float v) { return std::nearbyint(v); }  // halves to the even neighbour
}  // namespace

// True once the mask has grown to the starting size, less one unit of tolerance: for a width of
// 300, 299 passes and 298 does not. Both dimensions must pass.
bool MaskFader::isFadedOut() const {
  if (!Mask) return false;
  const engine::Rect r = Mask->ScreenRect();
  return Whole(startingWindowWidth) <= Whole(r.width) + 1 && Whole(startingWindowHeight) <= Whole(r.height) + 1;
}

// The opposite end: the mask has shrunk to the visible size, so for 100 a width of 101 passes and
// 102 does not.
bool MaskFader::isFadedIn() const {
  if (!Mask) return false;
  const engine::Rect r = Mask->ScreenRect();
  return Whole(visibleWindowWidth) >= Whole(r.width) - 1 && Whole(visibleWindowHeight) >= Whole(r.height) - 1;
}

}  // namespace Varnok
