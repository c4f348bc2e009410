#pragma once
// A process-wide queue of narration downloads, served one at a time in order.
//
// DownloadAudio queues a request and starts the download routine on the shared routine
// host when none runs. The routine GETs each address with the request's time-out, decodes
// the body with FFmpeg on the thread pool (any audio FFmpeg reads), and calls the
// request's success callback with the clip, or its failure callback (an error answer, the
// time-out, nothing decodable). The running flag is cleared only when the queue is empty,
// so a request queued from a callback is taken by the same routine and one routine serves
// the queue at any time. Main thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/Routine.h"

namespace engine::audio {
class AudioClip;
}

namespace Varnok {

class AudioDownloader {
 public:
  using Clip = std::shared_ptr<engine::audio::AudioClip>;

  class AudioRequest {
   public:
    AudioRequest(std::string audioUrl, std::function<void(Clip)> downloadSucceededCallback,
                 std::function<void()> downloadFailedCallback, float timeout)
        : AudioUrl(std::move(audioUrl)),
          Timeout(timeout),
          e_downloadSucceeded(std::move(downloadSucceededCallback)),
          e_downloadFailed(std::move(downloadFailedCallback)) {}

    void RaiseDownloadSucceeded(Clip clip) const {
      if (e_downloadSucceeded) e_downloadSucceeded(std::move(clip));
    }
    void RaiseDownloadFailed() const {
      if (e_downloadFailed) e_downloadFailed();
    }

    std::string AudioUrl;
    float Timeout;  // seconds

   private:
    std::function<void(Clip)> e_downloadSucceeded;
    std::function<void()> e_downloadFailed;
  };

  static constexpr double m_audioReadyCheckInterval = 1.0;     // seconds
  static constexpr double m_audioDownloadCheckInterval = 0.5;  // seconds

  static void DownloadAudio(AudioRequest request);

  static bool IsDownloading() { return m_isDownloading; }
  static size_t QueuedCount() { return m_requestQueue.size(); }
  // Number of download routines started so far (tests).
  static int RoutinesStarted() { return s_routinesStarted; }
  static void Reset();

 private:
  static engine::Routine DownloadRoutine();
  static engine::Routine Download(AudioRequest request);

  static inline bool m_isDownloading = false;
  static inline std::deque<AudioRequest> m_requestQueue;
  static inline int s_routinesStarted = 0;
  // Bumped by Reset, so a routine of an earlier run ends.
  static inline int s_generation = 0;
  // The addresses whose last download failed (logged as a warning once).
  static inline std::set<std::string> s_failing;
};

}  // namespace Varnok
