#pragma once
// Content-model types of the viewer that document and scene-element records point at
// without owning them.
namespace Varnok::Pano {
class PanoramicContent;
class Picture;
class VideoData;
}  // namespace Varnok::Pano
