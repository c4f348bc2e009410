#pragma once
// One file to fetch: its address and the full local path it is to have. Read-only after
// construction; the downloader reads Url and OutputPath, the rest travels for its callers.
#include <cstdint>
#include <string>

namespace Varnok {

class FileDownloadRequest {
 public:
  enum class FileTypes { Unknown = 0, Image = 1, Audio = 2, Video = 3 };

  FileDownloadRequest(std::string url, std::string outputPath, FileTypes fileType = FileTypes::Unknown,
                      std::string scaleParentId = {}, int32_t maxTextureSize = 4096)
      : Url(std::move(url)),
        OutputPath(std::move(outputPath)),
        FileType(fileType),
        ScaleParentId(std::move(scaleParentId)),
        MaxTextureSize(maxTextureSize) {}

  std::string Url;
  std::string OutputPath;
  FileTypes FileType = FileTypes::Unknown;
  std::string ScaleParentId;  // empty: none
  int32_t MaxTextureSize = 4096;
};

// The progress of one download, updated in place. Sizes are 64-bit (videos over 2 GiB).
class FileDownloadProgress {
 public:
  // A size below 2 counts as 1.
  FileDownloadProgress(int64_t fileSize, std::string fileId)
      : FileId(std::move(fileId)), FileSize(fileSize < 2 ? 1 : fileSize) {}

  std::string FileId;  // the last path part of the output path
  int64_t FileSize = 1;
  int64_t BytesDownloaded = 0;
  int32_t Percentage = 0;  // whole percent, never negative

  void UpdateBytesDownloaded(int64_t bytes) {
    BytesDownloaded = bytes;
    if (FileSize < 1) {
      Percentage = 0;
      return;
    }
    // bytes * 100 / size without overflow for any 64-bit size.
    const __int128 p = static_cast<__int128>(bytes < 0 ? 0 : bytes) * 100 / FileSize;
    Percentage = static_cast<int32_t>(p > 100 ? 100 : p);
  }
};

}  // namespace Varnok
