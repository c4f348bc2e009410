#pragma once
// Pictures picked from the device's photo library to be shown as local panos. Only JPEG
// and PNG files are passed on ("Only JPEG and PNG files are supported" otherwise); while
// the picker is open the HUD and the scene elements take no input and a black cover hides
// the view. AndroidImagePicker is the platform picker's side. Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"

namespace engine::ui {
class CanvasGroup;
class Image;
}  // namespace engine::ui

namespace Varnok {

class CardboardOffWindow;

class IPicker {
 public:
  virtual ~IPicker() = default;
  virtual engine::CallbackKey AddImagePicked(std::function<void(const std::string&)> handler) = 0;
  virtual void RemoveImagePicked(const engine::CallbackKey& key) = 0;
  virtual engine::CallbackKey AddCancelled(std::function<void()> handler) = 0;
  virtual void RemoveCancelled(const engine::CallbackKey& key) = 0;
  virtual void Pick() = 0;
};

class AndroidImagePicker : public MonoSingleton<AndroidImagePicker>, public IPicker {
 public:
  engine::Delegate<void(const std::string&)> E_OnImagePicked;
  engine::Delegate<void()> E_OnCancelled;

  engine::CallbackKey AddImagePicked(std::function<void(const std::string&)> handler) override {
    return E_OnImagePicked.Add(std::move(handler));
  }
  void RemoveImagePicked(const engine::CallbackKey& key) override { E_OnImagePicked.Remove(key); }
  engine::CallbackKey AddCancelled(std::function<void()> handler) override { return E_OnCancelled.Add(std::move(handler)); }
  void RemoveCancelled(const engine::CallbackKey& key) override { E_OnCancelled.Remove(key); }
  void Pick() override;
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  engine::CallbackKey m_selectedKey{}, m_cancelledKey{};
};

}  // namespace Varnok

namespace Varnok::Pano {

class ImagePicker : public MonoSingleton<ImagePicker> {
 public:
  // The content manager's create-or-load step subscribes here.
  static inline engine::Delegate<void(const std::string&)> E_OnImagePicked;
  static inline engine::Delegate<void()> E_OnCancelled;
  static void ResetStatics() {
    E_OnImagePicked = nullptr;
    E_OnCancelled = nullptr;
  }

  float CardboardOffWindowDuration = 5;
  std::shared_ptr<Varnok::CardboardOffWindow> CardboardOffWindow;  // may be unset
  std::shared_ptr<engine::ui::CanvasGroup> _hudCanvasGroup, _sceneElementsCanvasGroup;  // may be unset
  std::shared_ptr<engine::ui::Image> _screenCover;                                      // may be unset

  void Pick();
  // In phone VR mode: the notice window for CardboardOffWindowDuration seconds, with the
  // HUD and the scene elements taking no input, then the picker.
  engine::Routine ShowCardboardOffMessage();
  void OnImagePicked(const std::string& path);
  void OnCancelled();
  static bool IsSupportedPicture(const std::string& path);

 protected:
  void InitializeInstance() override;

 private:
  void RunPicker();
  void SetBlocked(bool blocked);
  std::shared_ptr<IPicker> platformImagePicker;
  bool m_pickerOpened = false;
};

}  // namespace Varnok::Pano
