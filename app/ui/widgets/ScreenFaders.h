#pragma once
// Full-screen covers drawn by the camera they sit on, after its meshes (one screen quad).
//
// ScreenFader: fades the view to black over 0.8 s of frame time (FadeIn, its callback run
// once at the end) and back (FadeOut). Starting a fade while another runs finishes the
// running one at once (its pending handlers run). After a fade in the view stays black
// until a fade out starts, so turning the rig between the two shows no clear frame.
// Handlers that throw are ignored.
//
// RadialFader: an iris wipe through the radii "_RadiusMax" / "_RadiusMin" of its mask
// material (a private copy of the one set in the scene): FadeIn closes the inner radius at
// once and the outer one m_ringWidth later and raises OnFadedIn when covered (1.3 s with
// the defaults); FadeOut opens the outer radius after m_fadeOutDelay and the inner one
// m_ringWidth later, raises OnFadedOut and stops drawing when the outer one is open
// (1.2 s). The view stays covered between a fade in and a fade out.
//
// CoverRelay: draws, on the camera it sits on, the cover of a fader that sits on another
// camera of the same rig, so that a cover shows on whichever eye draws the view (flat mode
// draws through one eye, VR mode through two).
//
// MaskFader: whether a mask rectangle has reached its open or closed size.
// Main thread only.
#include <functional>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/render/Material.h"
#include "engine/render/PostRender.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/Faders.h"

namespace Varnok {

class ScreenFader : public engine::Component, public engine::render::IPostRender {
 public:
  static constexpr float kFadeTime = 0.8f;
  static constexpr const char* kShaderName = "Unlit/TransparentColor";

  engine::Delegate<void()> E_OnFadedIn;
  engine::Delegate<void()> E_OnFadedOut;

  void FadeIn(std::function<void()> onFadedIn);
  void FadeOut();

  void Start() override;
  void OnPostRender(engine::render::PostRenderContext& context) override;

  bool isFading() const { return m_isFading; }
  bool isDrawing() const { return m_isFading || m_holdingBlack; }
  const std::shared_ptr<engine::render::Material>& fadeMaterial() const { return m_fadeMaterial; }

 private:
  static engine::Routine FadeRoutine(std::weak_ptr<ScreenFader> self, bool fadeIn);
  void FinishRunningFade();
  void EnsureMaterial();
  static void RunAndClear(engine::Delegate<void()>& handlers);

  std::shared_ptr<engine::render::Material> m_fadeMaterial;
  bool m_isFading = false;
  bool m_holdingBlack = false;
  bool _isFadingIn = false;
  bool _isFadingOut = false;
  engine::Coroutine _fadeRoutine;
};

class RadialFader : public engine::Component, public engine::render::IPostRender, public IFader {
 public:
  static constexpr const char* kShaderName = "UI/RadialMask";
  // The mask shader: clear inside _RadiusMin, covered outside _RadiusMax (distances from
  // the screen centre in texture space), a soft ring between. Registered on first use.
  static std::shared_ptr<const engine::render::Shader> MaskShader();

  engine::Delegate<void()> m_onFadedOut;
  engine::Delegate<void()> m_onFadedIn;
  // Set in the scene; without one the fader draws with the built-in mask shader.
  std::shared_ptr<engine::render::Material> m_radialMaterial;
  float m_ringWidth = 0.3f;
  float m_fadeTime = 1.0f;
  float m_fadeOutDelay = 0.2f;
  float m_maxRadius = 2.0f;

  engine::Delegate<void()>& OnFadedIn() override { return m_onFadedIn; }
  engine::Delegate<void()>& OnFadedOut() override { return m_onFadedOut; }
  void FadeIn() override;
  void FadeOut() override;

  void Awake() override;
  void Update() override;
  void OnPostRender(engine::render::PostRenderContext& context) override;
  bool isFading() const { return m_isFading; }

 private:
  enum class Ease { OutCubic, InCubic };
  // A restartable tween of one float property of the material, stepped in Update.
  struct RadiusTween {
    int property = 0;
    float target = 0, duration = 1, delay = 0;
    Ease ease = Ease::OutCubic;
    std::function<void()> onComplete;
    float elapsed = 0, from = 0;
    bool playing = false, started = false;
    void Restart() {
      elapsed = 0;
      started = false;
      playing = true;
    }
    void Pause() { playing = false; }
  };
  void StepTween(RadiusTween& tween, float dt);

  RadiusTween m_fadeIn_radiusMax, m_fadeIn_radiusMin, m_fadeOut_radiusMax, m_fadeOut_radiusMin;
  bool m_isFading = false;
};

class CoverRelay : public engine::Component, public engine::render::IPostRender {
 public:
  std::weak_ptr<engine::Component> cover;  // an IPostRender component

  void OnPostRender(engine::render::PostRenderContext& context) override;
};

class MaskFader : public engine::Component {
 public:
  std::shared_ptr<engine::ui::RectTransform> Mask;
  float visibleWindowWidth = 100;
  float visibleWindowHeight = 100;
  float startingWindowWidth = 300;
  float startingWindowHeight = 200;

  bool isFadedOut() const;
  bool isFadedIn() const;
};

}  // namespace Varnok
