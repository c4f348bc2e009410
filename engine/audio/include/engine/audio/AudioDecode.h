#pragma once
// Decoding sound files with FFmpeg into clips at the mixer's format.
//
// DecodeFile blocks (call it off the main thread). DecodeFileAsync decodes on the shared
// thread pool and delivers the clip (null on any failure: missing file, no audio stream,
// a decode error) through the main-thread queue, so the frame never waits on a decode.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::audio {

std::shared_ptr<AudioClip> DecodeFile(const std::string& path);
void DecodeFileAsync(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> done);

}  // namespace engine::audio
