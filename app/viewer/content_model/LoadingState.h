#pragma once
// Loading state of a panoramic, an animation spot or an image spot's picture, written only
// by the pano load and unload processes. Distinct from the five-valued LoadState of files.
#include <cstdint>

#include "engine/Json.h"

namespace Varnok::Pano {

enum class LoadingState : int32_t { NotLoaded = 0, IsLoading = 1, Loaded = 2 };

}  // namespace Varnok::Pano

VIEWER_JSON_ENUM(Varnok::Pano::LoadingState, {{Varnok::Pano::LoadingState::NotLoaded, "NotLoaded"},
                                              {Varnok::Pano::LoadingState::IsLoading, "IsLoading"},
                                              {Varnok::Pano::LoadingState::Loaded, "Loaded"}})
