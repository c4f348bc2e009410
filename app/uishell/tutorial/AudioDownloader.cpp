/*
 * Runs queued requests through one coroutine, which polls the transfer, hands the body to a pool
 * thread for decoding and then calls back. The queue, the running flag and the generation counter
 * are static, so callers share them. Reset abandons the routine under way by raising the
 * generation, which that routine compares with its starting value before it calls back or takes
 * the next request.
 */
#include "uishell/tutorial/AudioDownloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"
#include "engine/Wait.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "engine/audio/Audio.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

namespace {

// The decoder reads files, so the body goes through a private temporary file.
AudioDownloader::Clip DecodeBytes(const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "narration-XXXXXX").string();
  // mkstemp writes the real name over the X's in pattern, so Load and unlink below use the created
  // file.
  int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // A short write is continued from the new offset; an error leaves written below the size, and
    // the clip is then null.
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  AudioDownloader::Clip clip = written == bytes.size() ? engine::audio::AudioClip::Load(pattern) : nullptr;
  unlink(pattern.c_str());
  return clip;
}

// Owned jointly by the pool job and the waiting coroutine, so it outlives whichever ends first.
// The clip is stored before done is set, and done is atomic, so a reader that sees true also sees
// the clip.
struct DecodeState {
  std::atomic<bool> done{false};
  AudioDownloader::Clip clip;
};

}  // namespace

void AudioDownloader::DownloadAudio(AudioRequest request) {
  m_requestQueue.push_back(std::move(request));
  if (m_isDownloading) return;
  m_isDownloading = true;
  ++s_routinesStarted;
  Coroutiner::RunCoroutine(DownloadRoutine());
}

void AudioDownloader::Reset() {
  m_isDownloading = false;
  m_requestQueue.clear();
  s_routinesStarted = 0;
  s_failing.clear();
  ++s_generation;
}

engine::Routine AudioDownloader::DownloadRoutine() {
  const int generation = s_generation;
  while (!m_requestQueue.empty()) {
    AudioRequest request = std::move(m_requestQueue.front());
    m_requestQueue.pop_front();
    co_await Download(std::move(request));
    // After a Reset the running flag may belong to a newer routine, so this one leaves without
    // clearing it.
    if (generation != s_generation) co_return;
  }
  m_isDownloading = false;
}

engine::Routine AudioDownloader::Download(AudioRequest request) {
  const int generation = s_generation;
  auto web = engine::http::WebRequest::Get(request.AudioUrl);
  web->Send();
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  // Counted from here, so time spent in the queue is not included; with checks 0.5 s apart, a 20 s
  // limit can be noticed about half a second late.
  const double deadline = engine::Time::unscaledTime() + request.Timeout;
  bool timedOut = false;
  while (!web->IsDone()) {
    if (engine::Time::unscaledTime() >= deadline) {
      timedOut = true;
      break;
    }
    co_await engine::WaitSecondsRealtime{m_audioDownloadCheckInterval};
  }

  Clip clip;
  std::string error;
  if (timedOut) {
    web->Abort();
    error = "time-out";
  } else if (web->GetResult() != engine::http::Result::Success) {
    error = web->Error().empty() ? "no answer" : web->Error();
  } else {
    auto state = std::make_shared<DecodeState>();
    engine::ThreadPool::Shared().Submit([state, bytes = web->Data()] {
      state->clip = DecodeBytes(bytes);
      state->done = true;
    });
    while (!state->done) co_await engine::WaitSecondsRealtime{m_audioReadyCheckInterval};
    clip = state->clip;
    if (!clip || clip->frames() == 0) {
      error = "the audio could not be decoded";
      clip = nullptr;
    }
  }
  // One line with its reason; the address failing again before it has worked (the
  // narration player retries every 5 s) is a detail.
  if (!error.empty()) {
    const std::string line = "Failed to download " + request.AudioUrl + " due to an error: " + error;
    if (s_failing.insert(request.AudioUrl).second)
      engine::Log::Warning(line);
    else
      engine::Log::Debug(line);
  } else {
    s_failing.erase(request.AudioUrl);
  }
  if (generation != s_generation) co_return;
  if (clip)
    request.RaiseDownloadSucceeded(clip);
  else
    request.RaiseDownloadFailed();
}

}  // namespace Varnok
