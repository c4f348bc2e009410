#pragma once
// Kinds and flags of the viewer's content records. FadeStyle, SpaceType, PanoType and
// FollowMode are the gallery document's own enumerations and are used as they are.
#include <cstdint>

#include "records/Remote/RemoteEnums.h"
#include "engine/Json.h"

namespace Varnok::Pano {

using ::FadeStyle;
using ::FollowMode;
using ::PanoType;
using ::SpaceType;

enum class ViewableType : int32_t { Pano = 0, Gallery = 1, VideoPano = 2, Project = 3 };

// Hidden content (every panoramic inside a gallery, the branding landing pano) has no tile
// and loads no thumbnail.
enum class ContentAttribute : int32_t { None = 0, Hidden = 1 };

// Reasons for a tile to be inactive; the tile is clickable only while none is set.
enum class ViewableLocks : int32_t { Unlocked = 0, ContentDownloadStatus = 1, SpaceType = 2 };
constexpr ViewableLocks operator|(ViewableLocks a, ViewableLocks b) {
  return static_cast<ViewableLocks>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr ViewableLocks operator&(ViewableLocks a, ViewableLocks b) {
  return static_cast<ViewableLocks>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr ViewableLocks operator~(ViewableLocks a) { return static_cast<ViewableLocks>(~static_cast<int32_t>(a)); }

// Completeness of a content's files.
enum class DownloadStatus : int32_t { None = 0, Incomplete = 1, UpdateRequired = 2, Downloaded = 3 };

// Where content came from.
enum class ViewableSource : int32_t { Unknown = 0, LocalStorage = 1, Predefined = 2, RemoteWebPortal = 3, OfflinePackage = 4 };

enum class PanoSource : int32_t { Default = 0, GoogleDrive = 1 };

}  // namespace Varnok::Pano

VIEWER_JSON_ENUM(Varnok::Pano::ViewableType, {{Varnok::Pano::ViewableType::Pano, "Pano"},
                                              {Varnok::Pano::ViewableType::Gallery, "Gallery"},
                                              {Varnok::Pano::ViewableType::VideoPano, "VideoPano"},
                                              {Varnok::Pano::ViewableType::Project, "Project"}})
VIEWER_JSON_ENUM(Varnok::Pano::ContentAttribute, {{Varnok::Pano::ContentAttribute::None, "None"},
                                                  {Varnok::Pano::ContentAttribute::Hidden, "Hidden"}})
VIEWER_JSON_ENUM(Varnok::Pano::DownloadStatus, {{Varnok::Pano::DownloadStatus::None, "None"},
                                                {Varnok::Pano::DownloadStatus::Incomplete, "Incomplete"},
                                                {Varnok::Pano::DownloadStatus::UpdateRequired, "UpdateRequired"},
                                                {Varnok::Pano::DownloadStatus::Downloaded, "Downloaded"}})
VIEWER_JSON_ENUM(Varnok::Pano::ViewableSource, {{Varnok::Pano::ViewableSource::Unknown, "Unknown"},
                                                {Varnok::Pano::ViewableSource::LocalStorage, "LocalStorage"},
                                                {Varnok::Pano::ViewableSource::Predefined, "Predefined"},
                                                {Varnok::Pano::ViewableSource::RemoteWebPortal, "RemoteWebPortal"},
                                                {Varnok::Pano::ViewableSource::OfflinePackage, "OfflinePackage"}})
VIEWER_JSON_ENUM(Varnok::Pano::PanoSource, {{Varnok::Pano::PanoSource::Default, "Default"},
                                            {Varnok::Pano::PanoSource::GoogleDrive, "GoogleDrive"}})
