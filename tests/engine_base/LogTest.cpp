// Where log lines and their stack traces go: the console keeps one line per message, the
// log file and the listeners get the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "support/TempDir.h"

namespace {

using engine::Log;
using engine::LogLevel;
using engine::StackTraceType;

// Log keeps its settings in static state that outlives a test, so SetUp turns script traces on for
// errors and TearDown sets the trace type, log file and output level again for whichever test runs
// next. TearDown runs before `temp` is destroyed, so the log file setting changes while its folder
// still exists.
class LogTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  void SetUp() override { Log::SetStackTraceType(LogLevel::Error, StackTraceType::ScriptOnly); }
  void TearDown() override {
    Log::SetStackTraceType(LogLevel::Error, StackTraceType::None);
    Log::SetLogFile("");
    Log::SetOutputLevel(LogLevel::Info);
  }
  // What `write` printed to stderr.
  template <class F>
  std::string Console(F&& write) {
    const std::string path = temp / "stderr.txt";
    // Text already buffered for the real stderr has to leave now, or it would end up in the
    // capture.
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* capture = std::fopen(path.c_str(), "w");
    // Swapping descriptor 2 itself catches output whether it goes through stdio or straight to the
    // descriptor.
    dup2(fileno(capture), 2);
    write();
    // This flush must come before descriptor 2 is restored; buffered text would otherwise reach
    // the real stderr and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);
    return engine::files::ReadAllText(path).value_or("");
  }
};

TEST_F(LogTest, TracesGoToTheLogFileAndListenersButNotTheConsole) {
  std::string heard;
  const int id = Log::AddListener([&](LogLevel, const std::string& line) { heard = line; });
  const std::string console = Console([] { Log::Error("broken thing"); });
  // Comparing the whole output, not searching in it, is what proves that no trace follows the
  // message.
  EXPECT_EQ(console, "[E] broken thing\n");
  EXPECT_NE(heard.find("broken thing\n    at "), std::string::npos) << heard;

  const std::string file = temp / "viewer.log";
  ASSERT_TRUE(Log::SetLogFile(file));
  // Once a log file is set, the line goes there and the console stays empty.
  EXPECT_EQ(Console([] { Log::Error("second"); }), "");
  const std::string text = engine::files::ReadAllText(file).value_or("");
  // With a start position of 0, rfind can match only at the very beginning, so the result is 0 or
  // npos.
  EXPECT_EQ(text.rfind("[E] second\n    at ", 0), 0u) << text;
  // A frame the loader can name carries its function's name.
  EXPECT_NE(text.find("at __libc_start_main (libc.so"), std::string::npos) << text;
  // The listener holds a reference to the local `heard`, so it has to go before the test returns.
  Log::RemoveListener(id);
}

// Lines below the output level reach neither the console nor the log file, but every
// listener hears them.
TEST_F(LogTest, TheOutputLevelChoosesWhatIsWrittenAndListenersHearEveryLevel) {
  std::vector<std::pair<LogLevel, std::string>> heard;
  const int id = Log::AddListener([&](LogLevel level, const std::string& line) { heard.emplace_back(level, line); });
  EXPECT_EQ(Console([] {
              Log::Debug("detail");
              Log::Info("news");
            }),
            "[I] news\n");
  Log::SetOutputLevel(LogLevel::Debug);
  EXPECT_EQ(Console([] { Log::Debug("detail"); }), "[D] detail\n");
  Log::SetOutputLevel(LogLevel::Warning);
  const std::string file = temp / "viewer.log";
  ASSERT_TRUE(Log::SetLogFile(file));
  Log::Info("news");
  Log::Warning("trouble");
  EXPECT_EQ(engine::files::ReadAllText(file).value_or(""), "[W] trouble\n");
  // The first three entries come from the two Console calls and the last two from the lines logged
  // after the file was set. Both "news" lines are heard, though the second was below the output
  // level.
  EXPECT_EQ(heard, (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Debug, "detail"},
                                                                   {LogLevel::Info, "news"},
                                                                   {LogLevel::Debug, "detail"},
                                                                   {LogLevel::Info, "news"},
                                                                   {LogLevel::Warning, "trouble"}}));
  Log::RemoveListener(id);

  for (auto [name, level] : {std::pair{"debug", LogLevel::Debug}, std::pair{"Info", LogLevel::Info},
                             std::pair{"WARNING", LogLevel::Warning}, std::pair{"error", LogLevel::Error}})
    EXPECT_EQ(Log::ParseLevel(name), level) << name;
  // The whole name has to match apart from case: a shortened "warn" or a trailing space gives no
  // level.
  for (const char* bad : {"", "verbose", "warn", "info "}) EXPECT_FALSE(Log::ParseLevel(bad)) << bad;
}

}  // namespace
