/*
 * Writes and reads offline gallery packages. A package holds an 8-byte expiry, a length-prefixed
 * Base64 gallery document and then content blocks up to the end of the file, with integers in
 * little-endian order. PackGallery writes one. DeserializeFromFile checks it, unpacks the blocks
 * into a temporary folder, moves the gallery folder into place and writes the document last.
 * TryLoadOfflinePackages then builds a gallery from each unpacked document and announces it, so
 * packages must be unpacked before that scan to be seen by it. Helpers report trouble by throwing
 * PackageError, which these three catch and log.
 */
#include "viewer/packages/PackageLoader.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "viewer/sync/CachedContentLoader.h"
#include "records/Remote/RemoteData.h"
#include "records/Remote/RemoteGallery.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Limits.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "foundation/Directories.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "viewer/content_model/Gallery.h"

namespace fs = std::filesystem;

namespace Varnok {

namespace {

// One tick is 100 nanoseconds; dates are counted in ticks from the start of year 1.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
// 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// A stored date keeps its ticks in the low 62 bits and its kind in the top two: bit 63 for local,
// bit 62 for UTC, neither for a time of no stated zone.
constexpr uint64_t kLocalMask = 1ull << 63;
constexpr uint64_t kKindUtc = 1ull << 62;
constexpr int64_t kTicksMask = (1ll << 62) - 1;
// One more than the largest tick field; a negative count is stored with this added.
constexpr int64_t kTicksCeiling = 1ll << 62;
// Files are copied in pieces of at most 1 MiB, so a large one is not held in memory whole.
constexpr size_t kCopyChunk = 1 << 20;

using Clock = PackageLoader::Clock;
using PackageError = PackageLoader::PackageError;

using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;

// The clock counts nanoseconds, years 1677 to 2262: a date beyond (year 9999 stands for
// "never") is the clock's last or first instant.
Clock::time_point Saturated(Ticks sinceEpoch) {
  // The limit is 92,233,720,368,547,758 ticks, the clock's range divided by 100. Comparing in
  // ticks first matters: turning a larger count into nanoseconds would overflow 64 bits.
  constexpr Ticks kLast = std::chrono::duration_cast<Ticks>(Clock::duration::max());
  if (sinceEpoch >= kLast) return Clock::time_point::max();
  if (sinceEpoch <= -kLast) return Clock::time_point::min();
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(sinceEpoch));
}

Clock::time_point FromUtcTicks(int64_t ticks) { return Saturated(Ticks(ticks - kUnixEpochTicks)); }

int64_t ToUtcTicks(Clock::time_point instant) {
  const auto since = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>>(
      instant.time_since_epoch());
  return since.count() + kUnixEpochTicks;
}

// A wall-clock time of no stated zone, read as the device's local time.
Clock::time_point FromLocalWallTicks(int64_t ticks) {
  // tm holds whole seconds only, so the part below a second is set aside here and added back at
  // the end.
  const int64_t wallSeconds = (ticks - kUnixEpochTicks) / kTicksPerSecond;
  const int64_t rest = (ticks - kUnixEpochTicks) % kTicksPerSecond;
  std::time_t asUtc = static_cast<std::time_t>(wallSeconds);
  std::tm fields{};
  // gmtime_r serves only to spread the wall-clock reading over calendar fields; mktime then reads
  // those fields in the device's zone. On a device two hours ahead of UTC, 12:00 becomes the
  // instant 10:00 UTC.
  if (!gmtime_r(&asUtc, &fields)) throw PackageError("expiry outside the calendar");
  // gmtime_r sets this to 0, which would make mktime read summer dates as standard time; -1 lets
  // it find out whether daylight saving applies.
  fields.tm_isdst = -1;
  const std::time_t local = std::mktime(&fields);
  if (local == static_cast<std::time_t>(-1)) throw PackageError("expiry outside the calendar");
  return Saturated(std::chrono::duration_cast<Ticks>(std::chrono::seconds(local)) + Ticks(rest));
}

// A short read throws, so callers never go on with a half-filled buffer. A count of 0 passes.
void ReadExact(std::istream& in, char* to, size_t count, const char* what) {
  in.read(to, static_cast<std::streamsize>(count));
  if (static_cast<size_t>(in.gcount()) != count) throw PackageError(std::string("truncated ") + what);
}

// The value is put together byte by byte, so the host's byte order does not matter: 2C 01 00 00
// gives 300. For a signed T, FF FF FF FF gives -1, which is why the callers test lengths for
// negative values.
template <class T>
T ReadLittle(std::istream& in, const char* what) {
  std::array<unsigned char, sizeof(T)> bytes{};
  ReadExact(in, reinterpret_cast<char*>(bytes.data()), bytes.size(), what);
  uint64_t value = 0;
  // Each byte is widened to 64 bits before the shift; as an int it could not be shifted by 32 or
  // more.
  for (size_t i = 0; i < bytes.size(); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return static_cast<T>(value);
}

template <class T>
void WriteLittle(std::ostream& out, T value) {
  std::array<char, sizeof(T)> bytes{};
  const auto bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  out.write(bytes.data(), bytes.size());
}

// tellg gives -1 on a stream that has already failed, so this also stops the block loop from
// running on a broken stream.
int64_t Position(std::istream& in) {
  const auto at = in.tellg();
  if (at < 0) throw PackageError("unreadable package");
  return static_cast<int64_t>(at);
}

// A length field must be non-negative and end inside the file.
void CheckLength(int64_t length, int64_t from, int64_t fileSize, const char* what) {
  if (length < 0) throw PackageError(std::string("negative ") + what);
  // Callers pass lengths read as 32 bits, so the 64-bit sum does not overflow. Ending exactly at
  // the end of the file is allowed.
  if (from + length > fileSize) throw PackageError(std::string(what) + " past the end of the file");
}

// The block path as its folder parts ("\" separates too); none when a part is ".", ".." or
// otherwise names no file, so the path cannot lead outside the folder it is joined to.
std::optional<std::vector<std::string>> BlockPathParts(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts from leading, doubled or trailing slashes are dropped: "/g1\a.jpg" gives "g1" and
  // "a.jpg". When no slash is left, end is the size of the path and the next start lies beyond it,
  // which ends the loop.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      if (!engine::paths::IsSafeName(part)) return std::nullopt;
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string ExpiryFile(const std::string& folder, const std::string& galleryId) { return folder + galleryId + ".expiry"; }

// The file holds the package's raw 64-bit date as decimal text. A missing file, trailing
// characters, a number out of range and a date that FromBinaryDate refuses all give nullopt;
// nothing is thrown.
std::optional<Clock::time_point> StoredExpiry(const std::string& folder, const std::string& galleryId) {
  const auto text = engine::files::ReadAllText(ExpiryFile(folder, galleryId));
  if (!text) return std::nullopt;
  try {
    size_t used = 0;
    const long long value = std::stoll(*text, &used);
    if (used != text->size()) return std::nullopt;
    return PackageLoader::FromBinaryDate(value);
  } catch (...) {
    return std::nullopt;
  }
}

std::string DescribeTime(Clock::time_point t) {
  const std::time_t seconds = Clock::to_time_t(t);
  std::tm fields{};
  char text[32] = "?";
  // The text stays "?" when the time cannot be spread over calendar fields.
  if (gmtime_r(&seconds, &fields)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
  return text;
}

std::string Base64(const std::string& bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating zero: 3 bytes need 5 characters of buffer but give 4
  // of text. The resize drops the surplus.
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string Unbase64(const std::string& text) {
  // Four characters give at most three bytes, and the extra 3 cover a last incomplete group. The
  // true length is set after decoding.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Because an end pointer is passed, libsodium can stop at a foreign character and still return
  // 0; only the comparison with the end of the text shows that all of it was decoded. No
  // characters are ignored, so a line break is refused too.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    throw PackageError("gallery document is not Base64");
  bytes.resize(length);
  return bytes;
}

// Replaces the gallery folder and its expiry but leaves the new document to the caller, which
// writes it last. DeserializeFromFile compares expiries only when a document exists, so a stop in
// between does not block the next attempt.
void Commit(const std::string& temp, const std::string& output, const std::string& id, int64_t expiry) {
  const std::string target = output + id + ".json";
  std::error_code ec;
  // The document goes first so that a stop half-way leaves a package to unpack again.
  fs::remove(target, ec);
  fs::remove_all(output + id, ec);
  // The folder is missing when no block belonged to the gallery; an empty one is then made in its
  // place.
  if (fs::exists(temp + id, ec)) {
    fs::rename(temp + id, output + id, ec);
    if (ec) throw PackageError("gallery folder could not be moved into place");
  } else if (!engine::files::CreateDirectories(output + id)) {
    throw PackageError("gallery folder could not be made");
  }
  if (!engine::files::WriteAllText(ExpiryFile(output, id), std::to_string(expiry)))
    throw PackageError("expiry could not be written");
}

}  // namespace

// Returns the shared static state to its start: no handlers, nothing loaded, and a default expiry
// that is worked out anew at its next use.
void PackageLoader::Reset() {
  E_OnSingleContentLoaded.Clear();
  OfflinePackageLoaded = false;
  s_defaultExpireTime.reset();
}

// A year of 365 days counted from the first call, then kept, so packages written later without an
// expiry of their own get the same date until Reset.
Clock::time_point PackageLoader::DefaultExpireTime() {
  if (!s_defaultExpireTime) s_defaultExpireTime = Clock::now() + std::chrono::hours(24 * 365);
  return *s_defaultExpireTime;
}

// Stores UTC ticks under the local mark, which is how FromBinaryDate reads that mark: no zone
// offset is applied in either direction. Anything finer than a tick is lost.
int64_t PackageLoader::ToBinaryDate(Clock::time_point instant) {
  int64_t ticks = ToUtcTicks(instant);
  if (ticks < 0) ticks += kTicksCeiling;
  return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalMask);
}

Clock::time_point PackageLoader::FromBinaryDate(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  int64_t ticks = value & kTicksMask;
  if (bits & kLocalMask) {
    // Undoes the wrap of a negative count, which lands in the last day below the ceiling. One hour
    // before year 1 is stored as 2^62 - 36,000,000,000 and becomes -36,000,000,000 again. Other
    // counts above kMaxTicks are refused by the next test.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    if (ticks < -kTicksPerDay || ticks > kMaxTicks) throw PackageError("expiry outside the calendar");
    return FromUtcTicks(ticks);
  }
  if (ticks > kMaxTicks) throw PackageError("expiry outside the calendar");
  if (bits & kKindUtc) return FromUtcTicks(ticks);
  return FromLocalWallTicks(ticks);
}

// The length counts Base64 characters, not decoded bytes. It is held against the file's end and
// the document limit before the buffer is made, so a false length cannot ask for a huge
// allocation.
std::string PackageLoader::UnpackStringData(std::istream& in, int64_t fileSize) {
  const int32_t length = ReadLittle<int32_t>(in, "document length");
  CheckLength(length, Position(in), fileSize, "document length");
  if (length > engine::limits::kPackageDocumentBytes)
    throw PackageError("gallery document longer than " + std::to_string(engine::limits::kPackageDocumentBytes) + " bytes");
  std::string text(static_cast<size_t>(length), '\0');
  ReadExact(in, text.data(), text.size(), "gallery document");
  return Unbase64(text);
}

// A block is a category byte, a 4-byte length, a 4-byte path length, the path and the file's
// bytes; the length covers what follows it. For the path "/g1/a.jpg" (9 bytes) and a file of 100
// bytes it is 113, and 113 - 9 - 4 leaves 100 to copy. Each way out, other than a throw, leaves
// the stream at the next block.
void PackageLoader::UnpackContentBlock(std::istream& in, int64_t fileSize, const std::string& outputFolder,
                                       const std::string& galleryFolderName) {
  const auto category = ReadLittle<uint8_t>(in, "block");
  const int32_t length = ReadLittle<int32_t>(in, "block");
  const int64_t bodyStart = Position(in);
  CheckLength(length, bodyStart, fileSize, "block length");
  // Only category 1 is unpacked; a block of another category is passed over by its length.
  if (category != 1) {
    in.seekg(length, std::ios::cur);
    if (!in) throw PackageError("truncated block");
    return;
  }
  if (length < 4) throw PackageError("block too short for its path length");
  const int32_t pathLength = ReadLittle<int32_t>(in, "block path length");
  if (pathLength < 0) throw PackageError("negative block path length");
  // Keeps remaining from going negative; the subtraction itself cannot, since length is at least 4
  // here.
  if (pathLength > length - 4) throw PackageError("block path longer than its block");
  std::string path(static_cast<size_t>(pathLength), '\0');
  ReadExact(in, path.data(), path.size(), "block path");
  int64_t remaining = static_cast<int64_t>(length) - pathLength - 4;

  const auto parts = BlockPathParts(path);
  if (!parts) throw PackageError("block path leads outside the packages folder");
  // At least two parts are needed, the gallery folder and a file name; a leading slash adds none.
  if (parts->size() < 2 || parts->front() != galleryFolderName) {
    // Only the gallery's own folder is moved into place.
    engine::Log::Warning("[Packages] A file outside the gallery folder was skipped");
    in.seekg(remaining, std::ios::cur);
    if (!in) throw PackageError("truncated block");
    return;
  }
  std::string folder = outputFolder;
  for (size_t i = 0; i + 1 < parts->size(); ++i) folder += (*parts)[i] + "/";
  if (!engine::files::CreateDirectories(folder)) throw PackageError("folder could not be made");
  const std::string target = folder + parts->back();

  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) throw PackageError("file could not be written");
  // The buffer is no larger than the file. An empty file gives an empty buffer, the loop does not
  // run, and the file made above stays empty.
  std::vector<char> chunk(static_cast<size_t>(std::min<int64_t>(remaining, kCopyChunk)));
  while (remaining > 0) {
    const auto count = static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(chunk.size())));
    ReadExact(in, chunk.data(), count, "file data");
    out.write(chunk.data(), static_cast<std::streamsize>(count));
    remaining -= static_cast<int64_t>(count);
  }
  // Closing flushes what is still buffered, so a full disk shows in the test below; the destructor
  // would hide it.
  out.close();
  if (!out) throw PackageError("file could not be written");
}

std::shared_ptr<RemoteData> PackageLoader::DeserializeFromFile(const std::string& packagePath,
                                                               const std::string& outputFolder) {
  const std::string output = WithSlash(outputFolder);
  const std::string name = engine::paths::FileName(packagePath);
  // Declared outside the try so that the handler can remove the folder. It stays empty until the
  // folder's name is known, so an earlier refusal deletes nothing.
  std::string temp;
  try {
    if (!engine::files::CreateDirectories(output)) throw PackageError("packages folder could not be made");
    std::error_code ec;
    const auto size = fs::file_size(packagePath, ec);
    if (ec) throw PackageError("unreadable package");
    const auto fileSize = static_cast<int64_t>(size);
    std::ifstream in(packagePath, std::ios::binary);
    if (!in) throw PackageError("unreadable package");

    // The expiry stands first, so an expired package is refused before its document is read. The
    // raw value is kept because Commit stores it unchanged.
    const int64_t expiryValue = ReadLittle<int64_t>(in, "expiry");
    const auto expiry = FromBinaryDate(expiryValue);
    if (expiry < Clock::now()) throw PackageError("expired on " + DescribeTime(expiry));

    const std::string text = UnpackStringData(in, fileSize);
    auto document = std::make_shared<RemoteData>();
    try {
      engine::json::FromText(text, *document);
    } catch (const std::exception&) {
      throw PackageError("damaged gallery document");
    }
    const auto& galleries = Items(document->Galleries);
    if (galleries.empty() || !galleries.front()) throw PackageError("no gallery in the document");
    const std::string id = galleries.front()->Id;
    // The id becomes part of file and folder names below, so it must pass before it is joined to a
    // path.
    if (!engine::paths::IsSafeName(id)) throw PackageError("gallery id names no folder");

    if (engine::files::FileExists(output + id + ".json")) {
      const auto stored = StoredExpiry(output, id);
      // An equal expiry is refused as well, so a package left in the public folder is not unpacked
      // again at every scan. With 1 March stored, a package of 1 March is refused and one of 2
      // March replaces the gallery. Without a readable stored expiry the package is unpacked.
      if (stored && expiry <= *stored) throw PackageError("gallery " + id + " is already unpacked from a package as new");
    }

    // The folder lies inside the output folder, so Commit can move the gallery by a rename.
    // Remains of an interrupted run are cleared first, or their files would mix with the new ones.
    temp = output + ".unpack-" + id + "/";
    fs::remove_all(temp, ec);
    if (!engine::files::CreateDirectories(temp)) throw PackageError("temporary folder could not be made");
    while (Position(in) < fileSize) UnpackContentBlock(in, fileSize, temp, id);
    in.close();

    Commit(temp, output, id, expiryValue);
    // The decoded text is written as it was packed, not built again from the parsed document. This
    // file is what the loading scan looks for, so it comes after the folder and the expiry.
    if (!engine::files::WriteAllText(output + id + ".json", text)) throw PackageError("document could not be written");
    fs::remove_all(temp, ec);
    engine::Log::Info("[Packages] Unpacked " + name + " (gallery " + id + ")");
    return document;
  } catch (const std::exception& e) {
    if (!temp.empty()) {
      std::error_code ec;
      fs::remove_all(temp, ec);
    }
    engine::Log::Warning("[Packages] Refused " + name + ": " + e.what());
    return nullptr;
  }
}

// The packages stay where they are after unpacking. A refused one yields nullptr, which is ignored
// here, so the scan goes on with the next.
void PackageLoader::TryDeserializeOfflinePackages() {
  const std::string root = Directories::PUBLIC_SPACE();
  if (!engine::files::DirectoryExists(root)) return;
  for (const auto& file : engine::files::ListFiles(root)) {
    const std::string name = engine::paths::FileName(file);
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".kvx") != 0) continue;
    DeserializeFromFile(file, Directories::PACKAGES());
  }
}

void PackageLoader::TryLoadOfflinePackages() {
  const std::string folder = Directories::PACKAGES();
  if (!engine::files::DirectoryExists(folder)) return;
  for (const auto& file : engine::files::ListFiles(folder)) {
    const std::string name = engine::paths::FileName(file);
    // The suffix test also leaves out the .expiry files that lie beside the documents; a bare
    // ".json" has no id and is too short.
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    try {
      const std::string id = name.substr(0, name.size() - 5);
      // An expired gallery is only passed over, whereas an error ends the scan.
      if (const auto expiry = StoredExpiry(folder, id); expiry && *expiry < Clock::now()) {
        engine::Log::Info("[Packages] Gallery " + id + " expired on " + DescribeTime(*expiry) + ": not loaded");
        continue;
      }
      const auto text = engine::files::ReadAllText(file);
      if (!text) throw PackageError("unreadable document");
      RemoteData document;
      engine::json::FromText(*text, document);
      const auto& galleries = Items(document.Galleries);
      if (galleries.empty() || !galleries.front()) throw PackageError("no gallery in the document");
      auto gallery = CachedContentLoader::LoadGallery(*galleries.front(), folder);
      if (!gallery) throw PackageError("gallery could not be built");
      // Set before the event, so handlers already see where the gallery came from.
      gallery->Source = Pano::ViewableSource::OfflinePackage;
      ActionExtentions::InvokeIfNotNull(E_OnSingleContentLoaded, std::shared_ptr<Pano::ViewableContent>(gallery));
      OfflinePackageLoaded = true;
    } catch (const std::exception& e) {
      // A damaged document ends the scan; what was loaded stays.
      engine::Log::Warning("[Packages] Loading stopped at " + name + ": " + e.what());
      return;
    }
  }
}

void PackageLoader::PackStringData(const std::string& text, std::ostream& out) {
  // The limit and the written length both apply to the encoded text: 3,000 bytes of document count
  // as 4,000.
  const std::string encoded = Base64(text);
  // What the reader would refuse is not written.
  if (encoded.size() > static_cast<size_t>(engine::limits::kPackageDocumentBytes))
    throw PackageError("gallery document too long");
  WriteLittle<int32_t>(out, static_cast<int32_t>(encoded.size()));
  out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
}

void PackageLoader::PackContentBlock(uint8_t category, const std::string& galleriesFolder,
                                     const std::string& relativePath, std::ostream& out) {
  // A leading slash is dropped only to find the source file; the path goes into the package as
  // given, and the reader ignores empty parts.
  const std::string source = WithSlash(galleriesFolder) + (relativePath.starts_with('/') ? relativePath.substr(1) : relativePath);
  std::error_code ec;
  const auto size = fs::file_size(source, ec);
  if (ec) throw PackageError("missing file " + relativePath);
  const uint64_t length = relativePath.size() + size + 4;
  // The length field is a signed 32-bit number that also covers the path and its 4-byte length, so
  // the largest file is a little under 2 GiB.
  if (length > static_cast<uint64_t>(INT32_MAX)) throw PackageError("file too large for a package: " + relativePath);
  std::ifstream in(source, std::ios::binary);
  if (!in) throw PackageError("unreadable file " + relativePath);
  WriteLittle<uint8_t>(out, category);
  WriteLittle<int32_t>(out, static_cast<int32_t>(length));
  WriteLittle<int32_t>(out, static_cast<int32_t>(relativePath.size()));
  out.write(relativePath.data(), static_cast<std::streamsize>(relativePath.size()));
  std::vector<char> chunk(kCopyChunk);
  uint64_t remaining = size;
  while (remaining > 0) {
    const auto count = static_cast<size_t>(std::min<uint64_t>(remaining, chunk.size()));
    in.read(chunk.data(), static_cast<std::streamsize>(count));
    // The block's length is already written by now, so a file that has become shorter would leave
    // the following blocks misplaced; the throw gives up the package. Of a file that has grown,
    // only the measured size is copied.
    if (static_cast<size_t>(in.gcount()) != count) throw PackageError("file changed while packing: " + relativePath);
    out.write(chunk.data(), static_cast<std::streamsize>(count));
    remaining -= count;
  }
}

// The package is built beside the target as ".part" and renamed when complete, so a failure while
// writing leaves an earlier package at outputPath as it was. Failures return false and are logged.
bool PackageLoader::PackGallery(const std::string& documentPath, const std::string& galleriesFolder,
                                const std::string& outputPath, std::optional<Clock::time_point> expiry) {
  const std::string partial = outputPath + ".part";
  std::error_code ec;
  try {
    const auto text = engine::files::ReadAllText(documentPath);
    if (!text) throw PackageError("unreadable gallery document");
    RemoteData document;
    try {
      engine::json::FromText(*text, document);
    } catch (const std::exception& e) {
      throw PackageError(std::string("damaged gallery document: ") + e.what());
    }
    const auto& galleries = Items(document.Galleries);
    if (galleries.empty() || !galleries.front()) throw PackageError("no gallery in the document");
    const RemoteGallery& gallery = *galleries.front();
    if (!engine::paths::IsSafeName(gallery.Id)) throw PackageError("gallery id names no folder");

    const std::string folder = engine::paths::Directory(outputPath);
    if (!folder.empty() && !engine::files::CreateDirectories(folder)) throw PackageError("output folder could not be made");
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      if (!out) throw PackageError("output could not be written");
      WriteLittle<int64_t>(out, ToBinaryDate(expiry.value_or(DefaultExpireTime())));
      // The document is packed as read from disk; parsing it above serves to check it and to find
      // the gallery's files.
      PackStringData(*text, out);
      // Against "/" every path is relative: "/" + gallery id + "/" + file name.
      const GalleryUpdateInfo list = gallery.GetDownloadList("/");
      // The files are written as category 1, the one that UnpackContentBlock extracts, and their
      // paths begin with the gallery id, which it requires.
      if (list.ThumbnailDownloadRequest) PackContentBlock(1, galleriesFolder, list.ThumbnailDownloadRequest->OutputPath, out);
      for (const auto& [key, request] : list.FilesMissing) PackContentBlock(1, galleriesFolder, request->OutputPath, out);
      out.close();
      if (!out) throw PackageError("output could not be written");
    }
    // The inner block has closed the stream by now, so the renamed file is complete.
    fs::rename(partial, outputPath, ec);
    if (ec) throw PackageError("output could not be moved into place");
    return true;
  } catch (const std::exception& e) {
    fs::remove(partial, ec);
    engine::Log::Error(std::string("[Packages] No package written: ") + e.what());
    return false;
  }
}

}  // namespace Varnok
