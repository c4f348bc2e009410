/*
 * Makes offline gallery packages, through the real writer or byte by byte, and checks what is
 * unpacked, refused and loaded. A package holds an expiry, a document and then file blocks;
 * unpacking turns it into a gallery folder with a JSON document and an expiry file beside it.
 * Loading is a second step that reads only what has been unpacked, so the tests call the two in
 * that order. The fixture gives each test its own shared storage and a gateway address where
 * nobody listens, so a gallery that opens has come from a package.
 */
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SyncFixture.h"
#include "records/Remote/RemoteData.h"
#include "viewer/packages/PackageLoader.h"
#include "engine/Limits.h"
#include "engine/Log.h"
#include "support/LogCapture.h"
#include "support/Spawn.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/libraries/MainLibrary.h"

using namespace Varnok;
using Varnok::PackageLoader;
using Clock = PackageLoader::Clock;
namespace fs = std::filesystem;

namespace {

// Bytes of a package put together by hand, for the damaged forms the writer never makes.
class RawPackage {
 public:
  // Negative values are cast to unsigned and written as their two's complement bytes, which lets a
  // test write a length such as -8.
  RawPackage& Int64(int64_t v) { return Little(static_cast<uint64_t>(v), 8); }
  RawPackage& Int32(int32_t v) { return Little(static_cast<uint32_t>(v), 4); }
  RawPackage& Byte(uint8_t v) { return Little(v, 1); }
  RawPackage& Bytes(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  RawPackage& Expiry(Clock::time_point t) { return Int64(PackageLoader::ToBinaryDate(t)); }
  RawPackage& Document(const std::string& json) {
    // Uses the writer's own packing for the document: a length of four bytes and then Base64 text.
    std::ostringstream out;
    PackageLoader::PackStringData(json, out);
    return Bytes(out.str());
  }
  RawPackage& File(const std::string& path, const std::string& data, uint8_t category = 1) {
    // The block length counts the four bytes of the path length, the path and the data, but
    // neither the category byte nor itself. For "/g1/pano.jpg" with "short" that is 4 + 12 + 5 =
    // 21, followed by the path length 12.
    Byte(category).Int32(static_cast<int32_t>(path.size() + data.size() + 4)).Int32(static_cast<int32_t>(path.size()));
    return Bytes(path).Bytes(data);
  }
  std::string Text() const { return bytes_; }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read at once.
  void WriteTo(const std::string& file) const { std::ofstream(file, std::ios::binary) << bytes_; }

 private:
  RawPackage& Little(uint64_t v, int n) {
    // Lowest byte first: Int32(10) becomes 0a 00 00 00.
    for (int i = 0; i < n; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
    return *this;
  }
  std::string bytes_;
};

std::string OneGalleryDocument(const std::string& id, const std::string& thumb = "thumb.jpg") {
  // The id goes in without escaping, so it must be plain text. An id of ".." still gives valid
  // JSON and is refused for the id itself, not as a damaged document.
  return R"({"StatusCode":200,"Galleries":[{"Id":")" + id + R"(","Name":"Packed","ContentUrl":"http://127.0.0.1:9/",
    "ThumbnailContent":{"Id":")" + thumb + R"(","Timestamp":"1"},
    "Panos":[{"Id":"p1","Type":"SphericalMonoStandard","Content":{"Id":"pano.jpg","Timestamp":"1"}}]}]})";
}

Clock::time_point InDays(int days) { return Clock::now() + std::chrono::hours(24) * days; }

std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A folder that does not exist lists the same as an empty one.
  if (!fs::exists(folder, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) out.push_back(fs::relative(e.path(), folder).string());
  // Directory iteration has no fixed order, so the list is sorted to be comparable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Collects the galleries the package loader announces, and puts back the process-wide settings
// that it changes.
class PackageTest : public SyncTest {
 public:
  testsupport::TempDir storage;
  // Member initialisers run before SetUp, so this holds the root from before the test replaces it.
  std::string previousRoot = engine::platform::SharedStorageRoot();
  std::string packages;
  std::shared_ptr<Varnok::Pano::MainLibrary> library = std::make_shared<Varnok::Pano::MainLibrary>();
  std::vector<std::shared_ptr<Varnok::Pano::ViewableContent>> loaded;

  void SetUp() override {
    SyncTest::SetUp();
    engine::platform::SetSharedStorageRoot(storage.path());
    packages = Directories::PACKAGES();
    // The loader keeps its state in statics; without a reset, handlers or the loaded flag of an
    // earlier test would carry over.
    PackageLoader::Reset();
    // The network is off.
    PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
    PackageLoader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> c) {
      loaded.push_back(c);
    };
  }
  void TearDown() override {
    PackageLoader::Reset();
    Varnok::Pano::ContentLoader::Reset();
    // The wait is a static too and one test sets it to zero, so it is set again for whatever runs
    // next.
    Varnok::Pano::ContentLoader::FinalWaitSeconds = 3.0f;
    engine::platform::SetSharedStorageRoot(previousRoot);
    SyncTest::TearDown();
  }

  // The sample tour's galleries as a cache folder with its document, the writer's input.
  std::pair<std::string, std::string> SampleCache(const std::string& galleryId) {
    const std::string cache = temp / "cache/";
    std::error_code ec;
    fs::create_directories(cache);
    // Copies the content of every gallery, whichever id is asked for. Skipping existing files lets
    // one test make several packages from the same folder.
    fs::copy(SourceTour() + "/content", cache, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    auto doc = nlohmann::json::parse(*engine::files::ReadAllText(SourceTour() + "/galleries.json"));
    // An id the tour does not have leaves the gallery list empty; nothing is reported here.
    nlohmann::json one = {{"StatusCode", 200}, {"Galleries", nlohmann::json::array()}};
    for (auto& g : doc["Galleries"])
      if (g["Id"] == galleryId) one["Galleries"].push_back(g);
    const std::string path = temp / (galleryId + "-document.json");
    engine::files::WriteAllText(path, one.dump());
    return {path, cache};
  }

  std::string Pack(const std::string& galleryId, std::optional<Clock::time_point> expiry = std::nullopt,
                   const std::string& name = "") {
    auto [document, cache] = SampleCache(galleryId);
    const std::string out = storage / (name.empty() ? galleryId + ".kvx" : name);
    // A failure is recorded but does not end the test, and the path is returned either way.
    EXPECT_TRUE(PackageLoader::PackGallery(document, cache, out, expiry));
    return out;
  }
};

// One package has no expiry and the other has 30 days left; both must load. As the network is off,
// the status Downloaded can only come from files found on the device.
TEST_F(PackageTest, APackageMadeByTheWriterOpensAsADownloadedOfflineGalleryWithoutANetwork) {
  Pack("city-walk");
  Pack("outdoors", InDays(30));

  PackageLoader::TryDeserializeOfflinePackages();
  PackageLoader::TryLoadOfflinePackages();

  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(PackageLoader::OfflinePackageLoaded);
  for (const auto& content : loaded) {
    auto gallery = std::dynamic_pointer_cast<Varnok::Pano::Gallery>(content);
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->Source, Varnok::Pano::ViewableSource::OfflinePackage);
    EXPECT_EQ(gallery->DownloadStatus, Varnok::Pano::DownloadStatus::Downloaded) << gallery->Id();
    EXPECT_EQ(gallery->Panoramics.size(), 2u);
  }
  for (const char* file : {"city.jpg", "interior.jpg", "thumb.jpg"})
    EXPECT_EQ(engine::files::ReadAllBytes(packages + "city-walk/" + file),
              engine::files::ReadAllBytes(SourceTour() + "/content/city-walk/" + file))
        << file;
  // The document kept as plain JSON names the gallery; no temporary folder stays.
  EXPECT_TRUE(engine::files::FileExists(packages + "city-walk.json"));
  for (const auto& entry : Tree(packages)) EXPECT_EQ(entry.find(".unpack"), std::string::npos) << entry;
}

// Each damaged form must fail with its own reason, and must leave no file even where the blocks
// before the damage were good.
TEST_F(PackageTest, DamagedAndUnsafePackagesAreRefusedWithALogLineAndLeaveNothingBehind) {
  const std::string doc = OneGalleryDocument("g1");
  // A function rather than a value, because the builder changes itself: each case needs a fresh,
  // valid beginning.
  const auto good = [&] { return RawPackage().Expiry(InDays(5)).Document(doc); };
  const std::string full = good().File("/g1/thumb.jpg", "thumb").File("/g1/pano.jpg", "pano-bytes").Text();
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Five bytes are less than the eight of the expiry. Twenty bytes hold the expiry, the document
  // length and only eight characters of the document. In the "longer" case a block of 6 leaves 2
  // bytes after its path length, yet the path claims 5. A negative length must be refused even in
  // a block that would be skipped, as it would move the reader backwards. The ticks value has both
  // kind bits clear, so it fails for its size alone.
  const std::vector<Case> cases = {
      {"cut in the expiry", full.substr(0, 5), "truncated"},
      {"cut in the document", full.substr(0, 20), "past the end"},
      {"cut in the last file", full.substr(0, full.size() - 3), "past the end"},
      {"expired", RawPackage().Expiry(InDays(-1)).Document(doc).File("/g1/thumb.jpg", "t").Text(), "expired"},
      {"negative document length", RawPackage().Expiry(InDays(5)).Int32(-8).Bytes(std::string(64, 'A')).Text(),
       "negative"},
      {"negative skipped block", good().File("/g1/thumb.jpg", "t").Byte(2).Int32(-9).Bytes("xxxxxxxx").Text(),
       "negative"},
      {"negative path length", good().Byte(1).Int32(10).Int32(-4).Bytes("abcdef").Text(), "negative"},
      {"path longer than its block", good().Byte(1).Int32(6).Int32(5).Bytes("/g1/x").Text(), "longer"},
      {"parent folder", good().File("/g1/thumb.jpg", "t").File("/g1/../../escaped.jpg", "evil").Text(), "outside"},
      {"backslash parent folder", good().File("\\..\\escaped.jpg", "evil").Text(), "outside"},
      {"damaged document", RawPackage().Expiry(InDays(5)).Document("{not json").Text(), "damaged"},
      {"not Base64", RawPackage().Expiry(InDays(5)).Int32(4).Bytes("!!!!").Text(), "Base64"},
      {"unsafe gallery id", RawPackage().Expiry(InDays(5)).Document(OneGalleryDocument("..")).Text(), "names no"},
      {"ticks past the calendar", RawPackage().Int64(0x3fffffffffffffffll).Document(doc).Text(), "calendar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = storage / "case.kvx";
    RawPackage().Bytes(c.bytes).WriteTo(file);
    // Made anew for each case, so that a line logged for an earlier case cannot satisfy this one.
    testsupport::LogCapture log;
    EXPECT_FALSE(PackageLoader::DeserializeFromFile(file, packages));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Refused case.kvx"));
    EXPECT_TRUE(log.Contains(c.reason)) << (log.Lines().empty() ? "" : log.Lines().back().second);
    EXPECT_EQ(Tree(packages), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(temp / "data/escaped.jpg"));
  }
  // A document over the limit is refused from its length field, before it is read.
  std::istringstream huge(RawPackage().Int32(static_cast<int32_t>(engine::limits::kPackageDocumentBytes + 4)).Text());
  try {
    PackageLoader::UnpackStringData(huge, int64_t{1} << 40);
    ADD_FAILURE() << "a document over the limit was read";
  } catch (const PackageLoader::PackageError& e) {
    EXPECT_NE(std::string(e.what()).find("longer than"), std::string::npos) << e.what();
  }
}

// The expiry decides which package is newer: 20 days replace 10, while the same 20 or a later file
// with 15 are refused and change nothing.
TEST_F(PackageTest, ANewerPackageReplacesTheUnpackedGalleryAndAnOlderOrEqualOneIsRefused) {
  const std::string doc = OneGalleryDocument("g1");
  const std::string file = storage / "g1.kvx";
  RawPackage().Expiry(InDays(10)).Document(doc).File("/g1/thumb.jpg", "old thumb").File("/g1/old.jpg", "x").WriteTo(file);
  ASSERT_TRUE(PackageLoader::DeserializeFromFile(file, packages));

  RawPackage().Expiry(InDays(20)).Document(doc).File("/g1/thumb.jpg", "new").WriteTo(file);
  ASSERT_TRUE(PackageLoader::DeserializeFromFile(file, packages));
  EXPECT_EQ(engine::files::ReadAllText(packages + "g1/thumb.jpg"), "new");
  // The second package does not contain old.jpg; had it been unpacked over the first, the file
  // would still be there.
  EXPECT_FALSE(fs::exists(packages + "g1/old.jpg")) << "the older gallery folder is replaced whole";

  // The same package again, then one that expires sooner.
  const std::string newer = RawPackage().Bytes(*engine::files::ReadAllText(file)).Text();
  for (const std::string& bytes :
       {newer, RawPackage().Expiry(InDays(15)).Document(doc).File("/g1/thumb.jpg", "older").Text()}) {
    RawPackage().Bytes(bytes).WriteTo(file);
    testsupport::LogCapture log;
    EXPECT_FALSE(PackageLoader::DeserializeFromFile(file, packages));
    EXPECT_TRUE(log.Contains("already unpacked"));
    EXPECT_EQ(engine::files::ReadAllText(packages + "g1/thumb.jpg"), "new");
  }
  // The folder, the document and the expiry are all that remains, with nothing left over from the
  // refused attempts.
  EXPECT_EQ(Tree(packages), (std::vector<std::string>{"g1", "g1.expiry", "g1.json", "g1/thumb.jpg"}));
}

TEST_F(PackageTest, BlocksAreSkippedBySizeBackslashesSeparateFoldersAndALaterCopyOfAFileWins) {
  const std::string file = storage / "g1.kvx";
  // The category 2 block is passed over by its length, and so the blocks after it are still read
  // correctly. A path beside the gallery folder is left out without refusing the package, and a
  // path without a leading slash is accepted. The second pano.jpg is shorter than the first, so
  // leftover bytes of the longer one would show.
  RawPackage()
      .Expiry(InDays(3))
      .Document(OneGalleryDocument("g1"))
      .File("/g1/skipped.jpg", "not a file", 2)
      .File("/g1\\sub\\inner.jpg", "inner")
      .File("/g1/pano.jpg", "a much longer first version")
      .File("/g1/pano.jpg", "short")
      .File("/elsewhere/x.jpg", "outside the gallery")
      .File("g1/thumb.jpg", "thumb")
      .WriteTo(file);
  ASSERT_TRUE(PackageLoader::DeserializeFromFile(file, packages));
  EXPECT_EQ(Tree(packages), (std::vector<std::string>{"g1", "g1.expiry", "g1.json", "g1/pano.jpg", "g1/sub",
                                                      "g1/sub/inner.jpg", "g1/thumb.jpg"}));
  EXPECT_EQ(engine::files::ReadAllText(packages + "g1/pano.jpg"), "short");
  EXPECT_EQ(engine::files::ReadAllText(packages + "g1/sub/inner.jpg"), "inner");
}

TEST_F(PackageTest, OnlyKvxFilesDirectlyInTheSharedStorageAreUnpackedAndExpiredGalleriesAreNotLoaded) {
  const std::string package = Pack("city-walk");
  fs::create_directories(storage / "sub");
  // Despite its name this copy holds city-walk, so the check below that city-walk.json is missing
  // covers both the subfolder and the renamed file.
  fs::copy_file(package, storage / "sub/outdoors.kvx");
  fs::rename(package, storage / "city-walk.zip");
  Pack("outdoors");
  PackageLoader::TryDeserializeOfflinePackages();
  EXPECT_FALSE(fs::exists(packages + "city-walk.json"));
  ASSERT_TRUE(fs::exists(packages + "outdoors.json"));

  // An unpacked gallery whose expiry has passed since stays on disk but is not loaded.
  ASSERT_TRUE(engine::files::WriteAllText(packages + "outdoors.expiry",
                                          std::to_string(PackageLoader::ToBinaryDate(Clock::now() - std::chrono::hours(1)))));
  testsupport::LogCapture log;
  PackageLoader::TryLoadOfflinePackages();
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(PackageLoader::OfflinePackageLoaded);
  EXPECT_TRUE(log.Contains("expired"));
}

TEST_F(PackageTest, BinaryDatesReadEveryKindAndTheWriterWritesLocalTimes) {
  // 2026-01-01T00:00:00Z.
  const int64_t ticks = 639'028'224'000'000'000;
  const auto instant = Clock::from_time_t(1'767'225'600);
  EXPECT_EQ(PackageLoader::FromBinaryDate(ticks | (1ll << 62)), instant) << "UTC";
  // A local time keeps the UTC ticks and only adds the top bit. The comparison is unsigned because
  // that bit makes the signed value negative.
  EXPECT_EQ(static_cast<uint64_t>(PackageLoader::ToBinaryDate(instant)), static_cast<uint64_t>(ticks) | (1ull << 63));
  EXPECT_EQ(PackageLoader::FromBinaryDate(PackageLoader::ToBinaryDate(instant)), instant) << "local";
  // A time of no stated zone is the device's wall clock.
  std::time_t t = 1'767'225'600;
  std::tm local{};
  localtime_r(&t, &local);
  // The offset is in seconds east of UTC. One hour ahead adds 3600 × 10,000,000 ticks, which the
  // reader must take off again to reach the same instant.
  const int64_t wallTicks = ticks + static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;
  EXPECT_EQ(PackageLoader::FromBinaryDate(wallTicks), instant) << "unspecified";
  // This is one tick after the last valid one, so it is refused, while the last tick itself is
  // read below.
  EXPECT_THROW(PackageLoader::FromBinaryDate(3'155'378'976'000'000'000ll), PackageLoader::PackageError);
  // Dates the clock cannot count (years 1677 to 2262) are its last or first instant: year
  // 9999 is how writers say "never expires", year 1 is long gone.
  const int64_t lastTick = 3'155'378'975'999'999'999ll;
  for (int64_t kind : {0ll, 1ll << 62}) {
    EXPECT_EQ(PackageLoader::FromBinaryDate(lastTick | kind), Clock::time_point::max()) << kind;
    // These ticks are one full day after the start of year 1, so a time zone offset cannot push
    // the value below zero.
    EXPECT_EQ(PackageLoader::FromBinaryDate(864'000'000'000ll | kind), Clock::time_point::min()) << kind;
  }
  // The top bit is set in unsigned arithmetic, as it does not fit a signed literal of this size.
  EXPECT_EQ(PackageLoader::FromBinaryDate(static_cast<int64_t>(static_cast<uint64_t>(lastTick) | (1ull << 63))),
            Clock::time_point::max())
      << "local";
}

// The package maker against the local portal, then the start-up content loader offline.
TEST_F(PackageTest, TheKvxToolPacksAServedGalleryThatTheContentLoaderOpensOffline) {
  // Must run while the tool fetches, since the tool is a separate process that reaches the tour
  // only over HTTP.
  tools::portal::PortalServer portal(SourceTour());
  ASSERT_TRUE(portal.Start());
  const std::string out = storage / "walk.kvx";
  const std::string log = temp / "kvx.log";
  pid_t pid = test_support::Spawn({test_support::BinaryDir() + "/bin/kvx", "--portal", portal.BaseUrl(), "--gallery",
                                   "city-walk", "--out", out, "--days", "7"},
                                  log);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status means something only when the process ended by itself, so that is tested
  // first. The tool's own output is shown on failure.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << engine::files::ReadAllText(log).value_or("");
  bool fetchedFiles = false;
  // Shows that the pictures came from the portal and not only the document.
  for (const auto& r : portal.Requests()) fetchedFiles |= r.path == "/content/city-walk/interior.jpg";
  EXPECT_TRUE(fetchedFiles);
  portal.Stop();

  // A bad source is refused and writes nothing.
  pid = test_support::Spawn({test_support::BinaryDir() + "/bin/kvx", "--portal", portal.BaseUrl(), "--out",
                             storage / "none.kvx"},
                            log);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_FALSE(fs::exists(storage / "none.kvx"));

  // A tour folder serves as well.
  pid = test_support::Spawn({test_support::BinaryDir() + "/bin/kvx", "--tour", SourceTour(), "--gallery", "outdoors",
                             "--out", storage / "outdoors.kvx"},
                            log);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << engine::files::ReadAllText(log).value_or("");

  // Unpacks both packages before the content loader starts, so that it finds the galleries on the
  // device.
  PackageLoader::TryDeserializeOfflinePackages();
  Varnok::Pano::ContentManagerLink::Library = [this] { return library.get(); };
  // The content loader only announces what it finds; the library lookups below depend on this
  // handler.
  Varnok::Pano::ContentLoader::E_OnSingleContentLoaded += [this](std::shared_ptr<Varnok::Pano::ViewableContent> c) {
    library->Add(c);
  };
  // Takes away the final wait, so the load can finish without that delay.
  Varnok::Pano::ContentLoader::FinalWaitSeconds = 0;
  Varnok::Pano::ContentLoader::Load();
  // The load runs on over several steps, and the library is complete only when no task is left.
  ASSERT_TRUE(StepUntil([] { return Varnok::Pano::ContentLoader::CurrentTasks == Varnok::Pano::ContentLoader::None; }));
  std::shared_ptr<Varnok::Pano::Gallery> gallery;
  ASSERT_TRUE(library->Galleries().TryGetGallery("city-walk", gallery));
  EXPECT_EQ(gallery->Source, Varnok::Pano::ViewableSource::OfflinePackage);
  EXPECT_EQ(gallery->DownloadStatus, Varnok::Pano::DownloadStatus::Downloaded);
  // The same variable is filled again, so the status below belongs to the gallery packed from the
  // tour folder.
  ASSERT_TRUE(library->Galleries().TryGetGallery("outdoors", gallery));
  EXPECT_EQ(gallery->DownloadStatus, Varnok::Pano::DownloadStatus::Downloaded);
}
