/*
 * Builds a media file record from a path and formats it as text.
 */
#include "viewer/content_model/ContentData.h"

#include "foundation/Extensions/StringExtensions.h"
#include "engine/Paths.h"

namespace Varnok::Pano {

// The file name is worked out once, here; assigning FilePath later does not change what FileName()
// returns.
ContentData::ContentData(const std::string& contentPath, Varnok::Pano::FileSource fileSource, std::string mime)
    : Mime(std::move(mime)), FilePath(contentPath), FileSource(fileSource), _fileName(engine::paths::FileName(contentPath)) {}

std::string ContentData::ToString() const {
  return StringExtensions::Form("FileName: {0} \nFilePath: {1}\nMime: {2}\nLoadingState: {3}", _fileName, FilePath, Mime,
                                engine::json::EnumName(LoadState));
}

}  // namespace Varnok::Pano
