#pragma once
// Where a media file comes from.
#include <cstdint>

#include "engine/Json.h"

namespace Varnok::Pano {

enum class FileSource : int32_t {
  Local = 0,      // a file on the device; the path is a full file path
  Resources = 1,  // an asset packed with the app, loaded by its asset path
  Remote = 2,     // not on the device; loaders and unloaders refuse it
};

}  // namespace Varnok::Pano

VIEWER_JSON_ENUM(Varnok::Pano::FileSource, {{Varnok::Pano::FileSource::Local, "Local"},
                                            {Varnok::Pano::FileSource::Resources, "Resources"},
                                            {Varnok::Pano::FileSource::Remote, "Remote"}})
