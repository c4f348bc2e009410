/*
 * Converts a gallery to and from JSON, and holds its validity test and log text. Space type and
 * fade style pass through text setters that reject unknown names, while the other members are
 * bound directly.
 */
#include "records/Remote/RemoteGallery.h"

#include "records/Remote/NumberText.h"

using namespace engine::json;

namespace {
// Turns a name into its enum value or throws FormatError; `what` only names the kind in the
// message.
template <class E>
E ParseNamed(const std::string& name, const char* what) {
  // An empty name is turned down before ParseEnum sees it, so it ends in the same error as an
  // unknown one.
  auto parsed = name.empty() ? std::nullopt : ParseEnum<E>(name, false);
  if (!parsed) throw FormatError(std::string("unknown ") + what);
  return *parsed;
}
}  // namespace

// The leading :: is needed because the class has a method called SpaceType that hides the enum.
void RemoteGallery::SetSpaceType(const std::string& name) { GallerySpaceType = ParseNamed<::SpaceType>(name, "SpaceType"); }
void RemoteGallery::SetFadeStyle(const std::string& name) { GalleryFadeStyle = ParseNamed<::FadeStyle>(name, "FadeStyle"); }

// Absent and empty lists count alike: a thumbnail and one video are enough, a thumbnail alone is
// not.
bool RemoteGallery::isInvalid() const {
  return ThumbnailContent.Id.empty() || (Items(Panos).empty() && Items(Videos).empty());
}

std::string RemoteGallery::ToString() const {
  return "Id: " + Id + " Name: " + Name + " ThumbId: " + ThumbnailContent.Id + " Size: " + NumberText(Size);
}

const MemberTable<RemoteGallery>& RemoteGallery::JsonTable() {
  using R = RemoteGallery;
  // Owner has no entry, since it comes from the document root.
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("Size", &R::Size)
                            .Field("ContentUrl", &R::ContentUrl)
                            .Field("Timestamp", &R::Timestamp)
                            .Field("ParentId", &R::ParentId)
                            .Field("Bgm", &R::Bgm)
                            .Field("MiniMap", &R::MiniMap)
                            .Field("CustomSettings", &R::CustomSettings)
                            .Field("ThumbnailContent", &R::ThumbnailContent)
                            .Field("Panos", &R::Panos)
                            .Field("Videos", &R::Videos)
                            .Property("SpaceType", &R::SpaceType, &R::SetSpaceType)
                            .Property("FadeStyle", &R::FadeStyle, &R::SetFadeStyle)
                            .Field("ForcedFollowMode", &R::ForcedFollowMode,
                                   NullSkipped() | OmitNull() | EnumNumber() | EnumIgnoreCase());
  return t;
}
