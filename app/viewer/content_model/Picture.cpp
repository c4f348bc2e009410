/*
 * Gives a picture its id, its JSON member table and a check for changes to its local file.
 * UpdateLastModDate stores the file's write time as text, and HasBeenModified later compares that
 * text with the file's current one; for sources other than Local, neither reads the file.
 */
#include "viewer/content_model/Picture.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/Paths.h"

namespace Varnok::Pano {
namespace {

// The file's last-write time in local time, to the second; none when the file is gone.
std::optional<std::string> LastWriteText(const std::string& path) {
  std::error_code ec;
  // The error_code overloads report failure instead of throwing. The second check is needed
  // because the file can vanish between the two calls.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before it becomes a time_t.
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text);
}

// A member of a base record as a member of Picture (the member table takes Picture's).
template <class M, class B>
M Picture::*Own(M B::*member) {
  // &Picture::Mime has the type of a pointer to a member of the base that declares it; returning
  // it converts it implicitly to one of Picture.
  return member;
}

}  // namespace

Picture::Picture(const std::string& texturePath, Varnok::Pano::FileSource fileSource, std::string mime,
                 int32_t tilesCols, int32_t tilesRows)
    : PictureData(texturePath, fileSource, std::move(mime), tilesCols, tilesRows),
      Id(engine::paths::WithoutExtension(engine::paths::FileName(texturePath))) {}

bool Picture::HasBeenModified() const {
  if (FileSource != Varnok::Pano::FileSource::Local) return false;
  auto current = LastWriteText(FilePath);
  // Text is compared for inequality, so a file replaced by an older one counts as modified too.
  if (!current) return true;
  return *current != LastModDate;
}

void Picture::UpdateLastModDate() {
  if (FileSource != Varnok::Pano::FileSource::Local) return;
  // When the file is gone the old text stays, and HasBeenModified goes on returning true.
  if (auto current = LastWriteText(FilePath)) LastModDate = *current;
}

std::string Picture::ToString() const { return FilePath; }

const engine::json::MemberTable<Picture>& Picture::JsonTable() {
  using engine::json::EnumNumber;
  // Built on the first call and shared afterwards. Tile counts go through their setters, so a
  // count of 0 read back becomes 1.
  static const auto table = engine::json::MemberTable<Picture>()
                                .Computed("FileName", [](const Picture& p) { return p.FileName(); })
                                .Field("Mime", Own(&Picture::Mime))
                                .Field("FilePath", Own(&Picture::FilePath))
                                .Field("FileSource", Own(&Picture::FileSource), EnumNumber())
                                .Field("LoadState", Own(&Picture::LoadState), EnumNumber())
                                .Property("TilesCols", &Picture::TilesCols, &Picture::SetTilesCols)
                                .Property("TilesRows", &Picture::TilesRows, &Picture::SetTilesRows)
                                .Field("FrameTimes", Own(&Picture::FrameTimes))
                                .Field("Id", &Picture::Id)
                                .Field("LastModDate", &Picture::LastModDate)
                                .Field("LoadingState", &Picture::LoadingState, EnumNumber());
  return table;
}

}  // namespace Varnok::Pano
