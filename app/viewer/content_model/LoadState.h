/*
 * Defines the states of a media file record and their text names.
 */
#pragma once
// Loading state of a media file record. Nothing sets Unloading.
#include <cstdint>

#include "engine/Json.h"

namespace Varnok::Pano {

enum class LoadState : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, Unloading = 3, Failed = 4 };

}  // namespace Varnok::Pano

// ContentData::ToString prints a state through engine::json::EnumName, so a new state needs its
// name pair here as well as its enumerator.
VIEWER_JSON_ENUM(Varnok::Pano::LoadState, {{Varnok::Pano::LoadState::NotLoaded, "NotLoaded"},
                                           {Varnok::Pano::LoadState::Loading, "Loading"},
                                           {Varnok::Pano::LoadState::Loaded, "Loaded"},
                                           {Varnok::Pano::LoadState::Unloading, "Unloading"},
                                           {Varnok::Pano::LoadState::Failed, "Failed"}})
