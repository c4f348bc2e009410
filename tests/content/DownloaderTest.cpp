/*
 * Downloads files from a portal on the local machine through AWSDownloader and checks what reaches
 * the disk, the progress callback and the caller. A test serves a file, may set a fault on its
 * path, starts the download and steps frames until the task completes, then reads the outcome from
 * the task. Data is collected in a _tmp file beside the destination, whose old content stays until
 * the transfer succeeds. Failures arrive as HttpResponseException with the HTTP status, or -1 for
 * a broken connection, and a cancel as OperationCanceled. Two small tests at the end cover
 * percentages and status lines.
 */
#include "SyncFixture.h"
#include "content/WWWUtils.h"
#include "content/portal/HttpResponseException.h"

using namespace Varnok;
using tools::portal::Fault;
using tools::portal::PortalServer;

class DownloaderTest : public SyncTest {
 public:
  // portal is built from this folder's path, so root has to be declared before it.
  testsupport::TempDir root;
  PortalServer portal{root.path()};
  std::string cache = temp / "cache";

  void SetUp() override {
    SyncTest::SetUp();
    engine::files::CreateDirectories(root / "content/g1");
    ASSERT_TRUE(portal.Start());
  }
  // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which does not compile in a
  // function that returns a string.
  std::string Serve(const std::string& name, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    EXPECT_TRUE(engine::files::WriteAllBytes(root / ("content/g1/" + name), bytes));
    return portal.ContentUrl() + "g1/" + name;
  }
  static std::shared_ptr<FileDownloadRequest> To(const std::string& url, const std::string& path) {
    return std::make_shared<FileDownloadRequest>(url, path);
  }
};

TEST_F(DownloaderTest, AServedFileArrivesThroughTmpWithProgressReportedInOrder) {
  const std::string url = Serve("pano.jpg", 3'000'000);
  const std::string out = cache + "/g1/pano.jpg";
  engine::files::CreateDirectories(cache + "/g1");
  ASSERT_TRUE(engine::files::WriteAllText(out, "old version"));
  // At 8,000,000 bytes per second the 3,000,000 bytes take roughly 0.4 seconds, long enough for
  // several reports and for a poll to meet the _tmp file.
  portal.SetFault("/content/g1/pano.jpg", Fault{.slowBytesPerSecond = 8'000'000});

  std::vector<int> percents;
  std::vector<int64_t> sizes;
  auto task = AWSDownloader::DownloadFile(To(url, out), engine::CancellationToken::None(),
                                          [&](const FileDownloadProgress& p) {
                                            percents.push_back(p.Percentage);
                                            sizes.push_back(p.FileSize);
                                            EXPECT_EQ(p.FileId, "pano.jpg");
                                          }, false);
  bool sawOldBesideTmp = false;
  ASSERT_TRUE(StepUntil([&] {
    // The old text is checked only while the _tmp file exists; after completion the destination
    // holds the new data and the comparison would fail.
    if (!task.IsCompleted() && engine::files::FileExists(out + "_tmp"))
      sawOldBesideTmp = sawOldBesideTmp || engine::files::ReadAllText(out) == std::string("old version");
    return task.IsCompleted();
  }));
  ASSERT_NO_THROW(task.Result());
  EXPECT_TRUE(sawOldBesideTmp) << "the old file stays until the new one is complete";
  EXPECT_EQ(engine::files::FileLength(out), 3'000'000);
  EXPECT_FALSE(engine::files::FileExists(out + "_tmp"));
  ASSERT_GE(percents.size(), 3u);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GE(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  // The exact count catches a report that reaches 100 before the file is in place as well as a
  // final one sent twice.
  EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 1) << "100 % once, at success";
  EXPECT_EQ(sizes.front(), 3'000'000);
}

TEST_F(DownloaderTest, ProgressNeedsAnAnnouncedSizeAndACallback) {
  const std::string url = Serve("a.bin", 200'000);
  // Without a content length there is no total to take a percentage of, so no report is expected,
  // not even one at the end, though the file must still arrive whole.
  portal.SetFault("/content/g1/a.bin", Fault{.noContentLength = true});
  int reports = 0;
  auto chunked = AWSDownloader::DownloadFile(To(url, cache + "/new/folder/a.bin"), engine::CancellationToken::None(),
                                             [&](const FileDownloadProgress&) { ++reports; }, false);
  ASSERT_TRUE(Finish(chunked));
  ASSERT_NO_THROW(chunked.Result());
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(engine::files::FileLength(cache + "/new/folder/a.bin"), 200'000) << "the folder is created";

  // With the fault gone the size is announced again, which leaves the null callback as the one
  // thing under test.
  portal.ClearFaults();
  auto silent = AWSDownloader::DownloadFile(To(url, cache + "/b.bin"), engine::CancellationToken::None(), nullptr, false);
  ASSERT_TRUE(Finish(silent));
  EXPECT_NO_THROW(silent.Result());
  EXPECT_EQ(engine::files::FileLength(cache + "/b.bin"), 200'000);
}

TEST_F(DownloaderTest, FailuresLeaveTheOldFileAndNeverReportCompletion) {
  const std::string url = Serve("c.bin", 500'000);
  const std::string out = cache + "/c.bin";
  engine::files::CreateDirectories(cache);
  struct Case {
    Fault fault;
    int64_t status;
  };
  const Case cases[] = {{Fault{.status = 404}, 404}, {Fault{.status = 500}, 500}, {Fault{.reset = true}, -1}};
  for (const auto& c : cases) {
    // Written anew for each case, so one that damaged the old file cannot spoil the next.
    ASSERT_TRUE(engine::files::WriteAllText(out, "keep me"));
    portal.SetFault("/content/g1/c.bin", c.fault);
    std::vector<int> percents;
    // A status answer fails at once even with retry on; a reset is retried, so it runs
    // without retry here.
    const bool retry = c.status != -1;
    auto task = AWSDownloader::DownloadFile(To(url, out), engine::CancellationToken::None(),
                                            [&](const FileDownloadProgress& p) { percents.push_back(p.Percentage); },
                                            retry);
    ASSERT_TRUE(Finish(task)) << c.status;
    auto e = FailureOf<HttpResponseException>(task);
    ASSERT_TRUE(e) << c.status;
    EXPECT_EQ(e->StatusCode, c.status);
    if (c.status == -1) {
      EXPECT_EQ(e->ErrorMessage, "Network error");
    }
    EXPECT_EQ(engine::files::ReadAllText(out), std::string("keep me")) << c.status;
    // Reports below 100 are allowed in a failed transfer; a listener may take 100 as done, so it
    // must not appear.
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 0) << c.status;
  }
  // A missing file on the portal.
  auto missing = AWSDownloader::DownloadFile(To(portal.ContentUrl() + "g1/none.bin", out),
                                             engine::CancellationToken::None(), nullptr, true);
  ASSERT_TRUE(Finish(missing));
  // No fault is set here: the portal's own answer for an unknown file ends the download at once
  // although retry is on.
  EXPECT_EQ(FailureOf<HttpResponseException>(missing)->StatusCode, 404);
}

TEST_F(DownloaderTest, AStalledBodyEndsInTheLowSpeedTimeOutAsNoConnection) {
  // Shortens the wait on a silent connection to one second, which is what lets the download end
  // inside the eight-second bound below. Retry is off, or the time-out would lead to another
  // attempt instead of a failure.
  AWSDownloader::LowSpeedTime = std::chrono::seconds(1);
  const std::string url = Serve("d.bin", 300'000);
  portal.SetFault("/content/g1/d.bin", Fault{.stallAfter = 0});
  auto task = AWSDownloader::DownloadFile(To(url, cache + "/d.bin"), engine::CancellationToken::None(), nullptr, false);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Finish(task, 1000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  // A body that stops arriving gives -1, the same value as a reset connection, so callers see a
  // lost connection and not an HTTP error.
  EXPECT_EQ(FailureOf<HttpResponseException>(task)->StatusCode, -1);
  EXPECT_FALSE(engine::files::FileExists(cache + "/d.bin"));
}

TEST_F(DownloaderTest, RetriesWhileThePortIsClosedThenSucceeds) {
  const std::string url = Serve("e.bin", 100'000);
  // Noted before Stop because closedUrl names this port and the portal must later reopen on the
  // same one.
  const int port = portal.Port();
  portal.Stop();
  const std::string closedUrl = "http://127.0.0.1:" + std::to_string(port) + "/content/g1/e.bin";
  auto task = AWSDownloader::DownloadFile(To(closedUrl, cache + "/e.bin"), engine::CancellationToken::None(), nullptr,
                                          true);
  Step(200);  // more than three retry delays of app time
  EXPECT_FALSE(task.IsCompleted());
  ASSERT_TRUE(portal.Start(port));
  ASSERT_TRUE(Finish(task));
  EXPECT_NO_THROW(task.Result());
  EXPECT_EQ(engine::files::FileLength(cache + "/e.bin"), 100'000);
  int attempts = 0;
  for (auto& r : portal.Requests()) attempts += r.path == "/content/g1/e.bin";
  // Attempts against the closed port never reach the portal's log, so the single entry is the
  // attempt made after it reopened.
  EXPECT_EQ(attempts, 1);

  portal.Stop();
  engine::CancellationTokenSource source;
  auto cancelled = AWSDownloader::DownloadFile(To(closedUrl, cache + "/f.bin"), source.Token(), nullptr, true);
  // By now the task is in its retry cycle with nobody listening. The cancel has to end that cycle,
  // which would otherwise go on for as long as the port stays closed.
  Step(90);
  EXPECT_FALSE(cancelled.IsCompleted());
  source.Cancel();
  ASSERT_TRUE(Finish(cancelled, 5));
  EXPECT_TRUE(FailureOf<engine::OperationCanceled>(cancelled));
}

TEST(FileDownloadProgress, PercentagesHoldForSizesPastFourGigabytes) {
  // 5,000,000,000 is above 4,294,967,295, the largest unsigned 32-bit value, so a size or byte
  // count kept in 32 bits would wrap and half the file would not come out as 50.
  const int64_t big = 5'000'000'000LL;
  FileDownloadProgress p(big, "video.mp4");
  p.UpdateBytesDownloaded(big / 2);
  EXPECT_EQ(p.Percentage, 50);
  p.UpdateBytesDownloaded(big);
  EXPECT_EQ(p.Percentage, 100);
  // A size of zero is raised to one, which keeps the percentage from dividing by zero.
  FileDownloadProgress tiny(0, "x");
  EXPECT_EQ(tiny.FileSize, 1);
}

TEST(WWWUtils, StatusLinesGiveTheirCode) {
  struct Case {
    const char* line;
    bool ok;
    int32_t code;
  };
  // A line needs three parts to count. "HTTP/1.1 200" has a number but nothing after it and gives
  // -1, while a middle part that is not a number gives 0; both return false.
  for (const auto& c : {Case{"HTTP/1.1 404 Not Found", true, 404}, Case{"HTTP/1.1 200", false, -1},
                        Case{"HTTP/1.1 abc OK", false, 0}, Case{"HTTP/1.0 503 Service Unavailable", true, 503}}) {
    // 7 is none of the expected codes, so a call that leaves the output untouched is noticed.
    int32_t code = 7;
    EXPECT_EQ(WWWUtils::TryParseResponseCode(c.line, code), c.ok) << c.line;
    EXPECT_EQ(code, c.code) << c.line;
  }
}
