#pragma once
// Offline packages: one gallery with its document and files in a single ".kvx" file, copied
// to the shared storage root. Each start unpacks the packages found there into the
// packages folder, and the start-up content loader then builds their galleries from it
// without any connection.
//
// Package layout (little-endian): the expiry as a 64-bit binary date; N (int32) and N bytes
// of the gallery document as Base64 text of its UTF-8; then blocks to the end of the file:
// category (1 byte, 1 = a file, others are skipped), L (int32, the bytes after it), P
// (int32) and P bytes of path, then L - P - 4 bytes of the file. Paths are "/" + gallery
// id + "/" + file name, relative to the packages folder.
//
// Unpacking goes to a temporary folder; the gallery folder is renamed into place and its
// ".json" written last, so a package that failed half-way is tried again next start. A
// package is refused whole (one log line, nothing left behind) when it is truncated,
// damaged, expired, holds a negative length, a document longer than
// limits::kPackageDocumentBytes, a path that leaves its gallery folder, or a
// gallery already unpacked from a package that does not expire later. The expiry of each
// unpacked gallery is kept beside it (id + ".expiry") and checked again when it is loaded.
#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/Delegate.h"

class RemoteData;

namespace Varnok::Pano {
class ViewableContent;
}

namespace Varnok {

class PackageLoader {
 public:
  using Clock = std::chrono::system_clock;

  // A package that cannot be unpacked; the message says why (it never holds file bytes).
  class PackageError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Raised once for each gallery loaded from the packages folder.
  static inline engine::Delegate<void(std::shared_ptr<Pano::ViewableContent>)> E_OnSingleContentLoaded;
  // Goes from false to true when the first gallery was loaded from the packages folder.
  static inline bool OfflinePackageLoaded = false;
  static void Reset();

  // Unpacks every "*.kvx" file directly in the shared storage root into the packages folder.
  static void TryDeserializeOfflinePackages();
  // The package's gallery document when it was unpacked; none when it was refused.
  static std::shared_ptr<RemoteData> DeserializeFromFile(const std::string& packagePath, const std::string& outputFolder);
  // Reads N and the document; `fileSize` bounds every length. Throws PackageError.
  static std::string UnpackStringData(std::istream& in, int64_t fileSize);
  // Unpacks or skips one block into `outputFolder` (trusted, ends in "/"); a file block is
  // only written under `galleryFolderName`. Throws PackageError.
  static void UnpackContentBlock(std::istream& in, int64_t fileSize, const std::string& outputFolder,
                                 const std::string& galleryFolderName);
  // Builds and announces every unpacked gallery that has not expired.
  static void TryLoadOfflinePackages();

  // Writes one package of the document's first gallery, whose files are read from
  // galleriesFolder + gallery id + "/". The output appears whole or not at all; false (and
  // logged) when the document cannot be read or a file is missing.
  static bool PackGallery(const std::string& documentPath, const std::string& galleriesFolder,
                          const std::string& outputPath, std::optional<Clock::time_point> expiry = std::nullopt);
  static void PackStringData(const std::string& text, std::ostream& out);
  // Throws PackageError when the file cannot be read.
  static void PackContentBlock(uint8_t category, const std::string& galleriesFolder, const std::string& relativePath,
                               std::ostream& out);

  // The expiry written when none is given: the first use of the loader plus 365 days.
  static Clock::time_point DefaultExpireTime();

  // The 64-bit binary date: bit 63 set for a local time stored as its UTC instant, else the
  // kind in bits 62-63 (01 UTC, 00 unspecified, read as local wall-clock time) and 100 ns
  // ticks since 0001-01-01 in bits 0-61. Decoding throws PackageError for ticks outside the
  // calendar.
  static int64_t ToBinaryDate(Clock::time_point instant);
  static Clock::time_point FromBinaryDate(int64_t value);

 private:
  static inline std::optional<Clock::time_point> s_defaultExpireTime;
};

}  // namespace Varnok
