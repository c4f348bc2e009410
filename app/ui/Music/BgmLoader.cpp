/*
 * Turns track records into records with a decoded clip, one at a time. The playlist loader feeds
 * its queue to the single-track loader, whose success and failure callbacks each ask for the next
 * track until the queue is empty and Finish reports the result. Either loader can answer before
 * its Load returns, so callers must have their own state ready before calling.
 */
#include "ui/Music/BgmLoader.h"

#include <filesystem>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"

namespace Varnok {

void BgmLoader::Load(const Bgm* bgm) {
  if (m_isLoading) return;
  if (!bgm) throw std::invalid_argument("bgm");
  std::string path;
  switch (bgm->FileSource) {
    case Pano::FileSource::Resources:
      path = engine::Resources::ResolvePath(bgm->FilePath).value_or("");
      break;
    case Pano::FileSource::Local:
      path = bgm->FilePath;
      break;
    case Pano::FileSource::Remote:
      break;
  }
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    // The failure is reported on a copy without a clip, since Report tells success from failure by
    // the clip alone.
    Bgm failed = *bgm;
    failed.Clip.reset();
    Report(failed);
    return;
  }
  m_isLoading = true;
  m_bgmBeingLoaded = *bgm;
  // The number ties the answer to this request; the callback drops a clip whose number is no
  // longer the latest.
  const uint64_t serial = ++m_serial;
  auto weak = std::weak_ptr<BgmLoader>(std::static_pointer_cast<BgmLoader>(shared_from_this()));
  engine::audio::AudioClip::LoadAsync(path, [weak, serial](std::shared_ptr<engine::audio::AudioClip> clip) {
    auto self = weak.lock();
    if (!engine::IsAlive(self) || serial != self->m_serial) return;
    if (clip) clip->SetName(self->m_bgmBeingLoaded.Name);
    self->m_bgmBeingLoaded.Clip = std::move(clip);
    // Must be cleared before Report: the playlist loader's handler calls Load again from inside
    // it, and with the flag still set that call would be ignored and the queue would stall.
    self->m_isLoading = false;
    self->Report(self->m_bgmBeingLoaded);
  });
}

void BgmLoader::Report(const Bgm& bgm) {
  if (!bgm.Clip) {
    engine::Log::Warning("Music track could not be loaded: " + bgm.Name);
    if (E_LoadingFailed) E_LoadingFailed(bgm);
  } else if (E_LoadingSucceeded) {
    E_LoadingSucceeded(bgm);
  }
}

void BgmPlaylistLoader::Awake() {
  m_bgmLoader = GetComponent<BgmLoader>();
  if (!m_bgmLoader) m_bgmLoader = gameObject()->AddComponent<BgmLoader>();
  auto weak = std::weak_ptr<BgmPlaylistLoader>(std::static_pointer_cast<BgmPlaylistLoader>(shared_from_this()));
  m_bgmLoader->E_LoadingSucceeded = [weak](const Bgm& bgm) {
    auto self = weak.lock();
    if (!engine::IsAlive(self) || !self->m_isLoading) return;
    // The copy must come before LoadNext, because bgm refers to the loader's own record, which the
    // next Load overwrites.
    self->m_loadedBgmPlaylist.push_back(bgm);
    self->LoadNext();
  };
  // A track that fails is left out and the queue goes on.
  m_bgmLoader->E_LoadingFailed = [weak](const Bgm&) {
    auto self = weak.lock();
    if (!engine::IsAlive(self) || !self->m_isLoading) return;
    self->LoadNext();
  };
}

void BgmPlaylistLoader::Load(const std::vector<Bgm>& playlist) {
  if (m_isLoading) return;
  if (playlist.empty()) throw std::invalid_argument("playlist");
  m_isLoading = true;
  m_loadQueue.clear();
  m_loadedBgmPlaylist.clear();
  std::vector<bool> kept(playlist.size(), false);
  if (m_previousBgmPlaylist.empty()) {
    m_loadQueue.assign(playlist.begin(), playlist.end());
  } else {
    // With previous tracks A, B, C and a new list C, D, A, the loaded list starts as A, C, B is
    // released and D is queued, giving A, C, D. A kept track takes its settings from the new list
    // and only the clip from the old one.
    for (auto& previous : m_previousBgmPlaylist) {
      size_t i = 0;
      while (i < playlist.size() && playlist[i].FilePath != previous.FilePath) ++i;
      if (i < playlist.size()) {
        Bgm moved = playlist[i];
        moved.Clip = previous.Clip;
        m_loadedBgmPlaylist.push_back(std::move(moved));
        kept[i] = true;
      } else {
        m_bgmsToUnload.push_back(previous);
      }
    }
    for (size_t i = 0; i < playlist.size(); ++i)
      if (!kept[i]) m_loadQueue.push_back(playlist[i]);
  }
  // Released clips go with the last reference (the audio source may still hold the one
  // fading out); Remote tracks hold none.
  for (auto& gone : m_bgmsToUnload) gone.Clip.reset();
  m_bgmsToUnload.clear();
  m_previousBgmPlaylist.clear();
  // Do not read playlist after this call: when nothing needs loading, the success handler runs
  // inside it, and BgmPlayer's handler resets the very list it passed in.
  LoadNext();
}

void BgmPlaylistLoader::LoadNext() {
  if (m_loadQueue.empty()) {
    Finish();
    return;
  }
  Bgm next = std::move(m_loadQueue.front());
  m_loadQueue.pop_front();
  // Answers later, or at once (through the handlers) for a track with nothing to load.
  m_bgmLoader->Load(&next);
}

void BgmPlaylistLoader::Finish() {
  if (!m_isLoading) return;
  m_previousBgmPlaylist = m_loadedBgmPlaylist;
  // Cleared before the callbacks so that a handler can start the next playlist load straight away.
  m_isLoading = false;
  if (m_loadedBgmPlaylist.empty()) {
    if (E_LoadingFailed) E_LoadingFailed();
  } else if (E_LoadingSucceeded) {
    E_LoadingSucceeded(m_loadedBgmPlaylist);
  }
}

}  // namespace Varnok
