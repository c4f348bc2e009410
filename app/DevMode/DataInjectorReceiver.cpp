#include "DevMode/DataInjectorReceiver.h"

#include <atomic>

#include "engine/Engine.h"

namespace Varnok {
namespace {
// Frames drawn so far, as the listener thread may read it.
std::atomic<long long> g_framesDrawn{0};
}  // namespace

RotationInjectionServer::Rotation DataInjectorReceiver::TargetRotation() {
  return _server ? _server->Latest() : RotationInjectionServer::Rotation{};
}

bool DataInjectorReceiver::StartListener(uint16_t port) {
  if (!Available) return false;
  if (_server) return true;
  auto server = std::make_unique<RotationInjectionServer>([] { return g_framesDrawn.load(); });
  g_framesDrawn = engine::Time::frameCount();
  if (!server->Start(port)) return false;
  _server = std::move(server);
  // PostFrame: the frame has been drawn and handed to the renderer.
  _frameHook = engine::Engine::Get().AddHook(engine::HookPhase::PostFrame,
                                             [] { g_framesDrawn = engine::Time::frameCount(); });
  return true;
}

void DataInjectorReceiver::StopListener() {
  if (!_server) return;
  _server->Stop();
  _server.reset();
  engine::Engine::Get().RemoveHook(_frameHook);
  _frameHook = 0;
}

uint16_t DataInjectorReceiver::Port() { return _server ? _server->Port() : 0; }

}  // namespace Varnok
