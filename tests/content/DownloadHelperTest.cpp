// Downloads through the background-download service: the size request, the temporary
// "tmpdw_" file, the watchdog on the service's status and the final move.
#include <thread>

#include "SyncFixture.h"
#include "content/portal/HttpResponseException.h"
#include "content/sync/DownloadHelper.h"
#include "engine/BackgroundDownloads.h"

using namespace Varnok;
using engine::net::BackgroundDownloads;
using tools::portal::Fault;
using tools::portal::PortalServer;

// Runs a portal on the local machine over its own folder and downloads into a cache under temp, so
// a served file and its copy are never the same file.
class DownloadHelperTest : public SyncTest {
 public:
  // Must stay above portal: members are initialised in declaration order, and portal takes
  // root.path().
  testsupport::TempDir root;
  PortalServer portal{root.path()};
  std::string cache = temp / "cache";
  std::vector<uint8_t> bytes = std::vector<uint8_t>(400'000);

  void SetUp() override {
    SyncTest::SetUp();
    engine::files::CreateDirectories(root / "content/g1");
    // i * 131 alone would repeat every 256 bytes. Mixing in i >> 9 changes the pattern every 512
    // bytes, so a block written 512 bytes off shows up when the files are compared.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    ASSERT_TRUE(engine::files::WriteAllBytes(root / "content/g1/file.bin", bytes));
    ASSERT_TRUE(portal.Start());
    // Shortened so that the stalled cases end well within the 20 seconds StepRealtime allows.
    DownloadHelper::WatchdogSeconds = 1;
  }
  void TearDown() override {
    // The service stops before the portal it fetches from, and the base class cleans up last, so
    // no transfer is left working on something that is already gone.
    BackgroundDownloads::Shutdown();
    portal.Stop();
    SyncTest::TearDown();
  }
  // Frames at about real time: the service works on the wall clock.
  template <class F>
  static bool StepRealtime(F done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more after the deadline, so a condition met during the last step still counts.
    return done();
  }
  template <class T>
  static bool FinishRealtime(engine::Task<T>& task, double seconds = 20) {
    return StepRealtime([&] { return task.IsCompleted(); }, seconds);
  }
  std::string Url() const { return portal.ContentUrl() + "g1/file.bin"; }
  std::string Out() const { return cache + "/g1/file.bin"; }
  // The prefix goes before the file name and not the path, so the temporary file lies in the
  // destination's folder and the final move stays within it.
  std::string Tmp() const { return cache + "/g1/tmpdw_file.bin"; }
};

TEST_F(DownloadHelperTest, TheWholeFileReplacesTheDestinationThroughItsTemporaryName) {
  engine::files::CreateDirectories(cache + "/g1");
  ASSERT_TRUE(engine::files::WriteAllText(Out(), "old version"));
  // Slows the transfer so that the temporary file lives through several polls; an unlimited local
  // copy could begin and end between two of them.
  BackgroundDownloads::SetRateLimit(400'000);
  bool sawTemporary = false;
  auto task = DownloadHelper::WaitForDownloaded(Url(), Out(), engine::CancellationToken::None());
  ASSERT_TRUE(StepRealtime([&] {
    sawTemporary |= engine::files::FileExists(Tmp());
    return task.IsCompleted();
  }));
  EXPECT_NO_THROW(task.Result());
  EXPECT_TRUE(sawTemporary);
  EXPECT_EQ(engine::files::ReadAllBytes(Out()), bytes);
  EXPECT_FALSE(engine::files::FileExists(Tmp()));
  bool head = false;
  // The HEAD request shows that the size was asked for separately from the transfer.
  for (const auto& r : portal.Requests()) head |= r.method == "HEAD" && r.path == "/content/g1/file.bin";
  EXPECT_TRUE(head);
}

// The size comes as soon as the answer is in, not after a second of frames per file.
TEST_F(DownloadHelperTest, TheSizeRequestEndsOnceItsAnswerIsIn) {
  // No file length equals -2, so a callback that never ran is told apart from one that reported a
  // size.
  int64_t size = -2;
  int frames = 0;
  auto task = DownloadHelper::RequestFileSize(Url(), [&](int64_t s) { size = s; });
  // Frames of 1/60 s, 20 ms of real time apart: a second of frames is 1.2 s of waiting.
  while (!task.IsCompleted() && frames < 600) {
    Step();
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(task.IsCompleted());
  EXPECT_NO_THROW(task.Result());
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size()));
  EXPECT_LT(frames, 60) << "frames of 1/60 s";
}

TEST_F(DownloadHelperTest, ASizeRequestErrorFailsWithItsStatusAndDownloadsNothing) {
  portal.SetFault("/content/g1/file.bin", Fault{.status = 404});
  auto task = DownloadHelper::WaitForDownloaded(Url(), Out(), engine::CancellationToken::None());
  ASSERT_TRUE(Finish(task));
  auto e = FailureOf<HttpResponseException>(task);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->StatusCode, 404);
  // The size request fails first, and the service must not even be asked to start.
  EXPECT_EQ(BackgroundDownloads::StartedCount(), 0);
  EXPECT_FALSE(engine::files::Exists(Out()));
}

TEST_F(DownloadHelperTest, AServiceThatRefusesStallsOrFailsIsAFailureAndNothingIsMoved) {
  // Only the paused download is expected to leave its temporary file. The case after it, Fail,
  // uses the same path and expects none, so that leftover must be gone by the end of the next
  // attempt.
  const struct {
    BackgroundDownloads::Behaviour behaviour;
    bool temporaryStays;
  } cases[] = {{BackgroundDownloads::Behaviour::Refuse, false},
               {BackgroundDownloads::Behaviour::StayPending, false},
               {BackgroundDownloads::Behaviour::PauseAfterFirstBytes, true},
               {BackgroundDownloads::Behaviour::Fail, false}};
  for (const auto& c : cases) {
    // Resets the service before the behaviour is set, so a download left pending or paused by one
    // case does not run on into the next.
    BackgroundDownloads::Shutdown();
    BackgroundDownloads::SetBehaviour(c.behaviour);
    auto task = DownloadHelper::WaitForDownloaded(Url(), Out(), engine::CancellationToken::None());
    ASSERT_TRUE(FinishRealtime(task)) << static_cast<int>(c.behaviour);
    EXPECT_TRUE(FailureOf<DownloadHelper::Failed>(task)) << static_cast<int>(c.behaviour);
    EXPECT_FALSE(engine::files::Exists(Out())) << static_cast<int>(c.behaviour);
    EXPECT_EQ(engine::files::FileExists(Tmp()), c.temporaryStays) << static_cast<int>(c.behaviour);
  }
}

TEST_F(DownloadHelperTest, CancellingWhileTheFileGrowsLeavesTheTemporaryFile) {
  // At 50,000 bytes per second the 400,000 bytes take about eight seconds, so the cancel arrives
  // while the file is still growing.
  portal.SetFault("/content/g1/file.bin", Fault{.slowBytesPerSecond = 50'000});
  engine::CancellationTokenSource source;
  auto task = DownloadHelper::WaitForDownloaded(Url(), Out(), source.Token());
  ASSERT_TRUE(StepRealtime([&] { return engine::files::FileExists(Tmp()); }));
  source.Cancel();
  ASSERT_TRUE(Finish(task, 10));
  EXPECT_TRUE(FailureOf<engine::OperationCanceled>(task));
  EXPECT_TRUE(engine::files::FileExists(Tmp()));
  EXPECT_FALSE(engine::files::Exists(Out()));
}

TEST_F(DownloadHelperTest, WithoutASizeTheFileCountsOnlyOnceTheServiceHasFinished) {
  portal.SetFault("/content/g1/file.bin", Fault{.noContentLength = true});
  // With no size to compare against, a partly written file looks no different from a whole one.
  // The limit keeps it partial across many polls, and the byte comparison would expose a move made
  // too early.
  BackgroundDownloads::SetRateLimit(200'000);
  auto task = DownloadHelper::WaitForDownloaded(Url(), Out(), engine::CancellationToken::None());
  ASSERT_TRUE(FinishRealtime(task));
  EXPECT_NO_THROW(task.Result());
  EXPECT_EQ(engine::files::ReadAllBytes(Out()), bytes);
}
