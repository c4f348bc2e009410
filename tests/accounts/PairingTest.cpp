// Device pairing against the local portal: the code, the polling, its outcomes.
#include <optional>
#include <string>

#include "AccountsFixture.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "support/LogCapture.h"

using Varnok::LogInData;
using Varnok::PairDeviceController;
using tools::portal::CannedResponse;
using tools::portal::Fault;

namespace {

// Records the pairing events. The flow moves on with the stepped engine, so a test starts it,
// steps until Ended and then looks at what was recorded.
class PairingTest : public AccountsTest {
 public:
  std::optional<std::string> code;
  std::optional<LogInData> success, failure;
  // Counts success, failure and cancel together, so a flow that reports two outcomes shows up as
  // 2.
  int cancelled = 0, outcomes = 0;

  void SetUp() override {
    AccountsTest::SetUp();
    // Added after the base SetUp, which resets the accounts' state.
    PairDeviceController::E_PairingCodeReceived += [this](const std::string& c) { code = c; };
    PairDeviceController::E_OnLoginSuccess += [this](const LogInData& d) { success = d, ++outcomes; };
    PairDeviceController::E_OnLoginFailed += [this](const LogInData& d) { failure = d, ++outcomes; };
    PairDeviceController::E_OnLoginCancelled += [this] { ++cancelled, ++outcomes; };
  }
  // Waits for the outcome and for the flow to be over, because a new PairDevice is refused while
  // one is still running. The default limit is 3600 steps, or 60 s of app time.
  bool Ended(int limit = 60 * 60) {
    return StepUntil([&] { return outcomes > 0 && !PairDeviceController::IsPairing(); }, limit);
  }
};

TEST_F(PairingTest, ACodeApprovedInThePortalHandsOutThePublicId) {
  ASSERT_TRUE(PairDeviceController::PairDevice());
  EXPECT_FALSE(PairDeviceController::PairDevice()) << "one flow at a time";
  ASSERT_TRUE(StepUntil([&] { return code.has_value(); }));
  EXPECT_EQ(code->size(), 6u);
  auto codeRequests = RequestsTo("/generatePairingCodeV2");
  ASSERT_EQ(codeRequests.size(), 1u) << "the second PairDevice asked for no code";
  EXPECT_NE(codeRequests[0].body.find("appInstanceId="), std::string::npos);
  EXPECT_EQ(codeRequests[0].Header("X-API-KEY"), tools::portal::PortalServer::kDefaultKey);

  // Three polls answered 202, then a person approves the code.
  ASSERT_TRUE(StepUntil([&] { return RequestsTo("/exchangeCredentialsV2").size() == 3; }, 60 * 20));
  // Three polls have gone out unanswered by then, so the fourth is the one that brings the public
  // id, hence the 4 polls counted below.
  ASSERT_TRUE(portal.ApprovePairingCode(*code));
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(success);
  EXPECT_EQ(success->PrimaryCredential, tools::portal::PortalServer::kDefaultPublicId);
  EXPECT_FALSE(success->IsSessionRenew);
  // Request id and code are 0, and the public id takes the primary credential's place. This is the
  // text that a later renewal parses.
  EXPECT_EQ(success->ToParamString(), std::string("0|0|||") + tools::portal::PortalServer::kDefaultPublicId + "|");
  auto polls = RequestsTo("/exchangeCredentialsV2");
  ASSERT_EQ(polls.size(), 4u);
  EXPECT_EQ(polls[0].body, "pairingCode=" + *code);
  EXPECT_EQ(outcomes, 1);
}

// Notes the time whenever the count of requests grows. The lower bound leaves room for the step
// size, the upper one for the frames an answer takes.
TEST_F(PairingTest, PollsComeFiveSecondsApart) {
  ASSERT_TRUE(PairDeviceController::PairDevice());
  std::vector<double> at;
  size_t seen = 0;
  StepUntil([&] {
    const size_t n = RequestsTo("/exchangeCredentialsV2").size();
    if (n > seen) seen = n, at.push_back(Now());
    return n >= 3;
  }, 60 * 20);
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 4.9);
    EXPECT_LE(at[i] - at[i - 1], 5.5);
  }
  // Nobody approves this code, so the flow is ended here and does not run on into the teardown.
  PairDeviceController::CancelPairing();
  ASSERT_TRUE(Ended());
}

TEST_F(PairingTest, CancelDuringTheWaitEndsTheFlowAndAllowsANewOne) {
  ASSERT_TRUE(PairDeviceController::PairDevice());
  ASSERT_TRUE(StepUntil([&] { return RequestsTo("/exchangeCredentialsV2").size() == 1; }));
  // Puts the cancel 1 s into the 5 s pause after the first poll.
  StepSeconds(1);
  PairDeviceController::CancelPairing();
  // Three steps are far less than the 4 s left of the pause, so the cancel must break the pause
  // and not wait for it to end.
  ASSERT_TRUE(Ended(3));
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(success);
  EXPECT_FALSE(failure);
  // 6 s is longer than the poll interval, so a poll still scheduled would show up.
  StepSeconds(6);
  EXPECT_EQ(RequestsTo("/exchangeCredentialsV2").size(), 1u) << "no poll after the cancel";
  EXPECT_TRUE(PairDeviceController::PairDevice());
  PairDeviceController::CancelPairing();
  ASSERT_TRUE(Ended());
}

// Whatever goes wrong, the user gets the same text. The status in the body counts even when HTTP
// says 200, and a body with status 500 or 403 is refused although it holds a code.
TEST_F(PairingTest, BadAnswersFailWithOneMessage) {
  struct Case {
    const char* name;
    const char* path;
    CannedResponse answer;
    size_t wantPolls;
  };
  const Case cases[] = {
      {"exchange 204", "/exchangeCredentialsV2", {200, R"({"StatusCode":204})"}, 1},
      {"exchange client error", "/exchangeCredentialsV2", {404, R"({"StatusCode":404,"Message":"gone"})"}, 1},
      {"exchange client error in the body", "/exchangeCredentialsV2", {200, R"({"StatusCode":410})"}, 1},
      {"exchange not JSON", "/exchangeCredentialsV2", {200, "<html></html>", "text/html"}, 1},
      {"code answer without a code", "/generatePairingCodeV2", {200, R"({"StatusCode":200})"}, 0},
      {"code answer with a failing status", "/generatePairingCodeV2", {200, R"({"StatusCode":500,"PairingCode":"1"})"}, 0},
      {"code answer refused", "/generatePairingCodeV2", {200, R"({"StatusCode":403,"PairingCode":"1"})"}, 0},
  };
  for (const auto& c : cases) {
    // The requests are counted per row, and the recorded events are cleared below for the same
    // reason.
    portal.ClearRequests();
    portal.SetPostResponse(c.path, c.answer);
    success.reset(), failure.reset(), code.reset(), outcomes = 0;
    ASSERT_TRUE(PairDeviceController::PairDevice()) << c.name;
    ASSERT_TRUE(Ended()) << c.name;
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->Error, "Failed to pair device") << c.name;
    // The status stays out of the result: after a 404 the code field still reads 0.
    EXPECT_EQ(failure->ToParamString(), "0|0|Failed to pair device|||") << c.name;
    // A row expects polls exactly when its code request succeeded, so this also checks that a
    // refused code is not shown to the user.
    EXPECT_EQ(code.has_value(), c.wantPolls > 0) << c.name;
    StepSeconds(6);
    EXPECT_EQ(RequestsTo("/exchangeCredentialsV2").size(), c.wantPolls) << c.name << ": polling stopped";
    // Otherwise this row's answer would still be served in the rows that follow.
    portal.ClearPostResponse(c.path);
  }
}

// The failure comes when the code runs out at 7 s, not at the poll that would have been due at 10
// s.
TEST_F(PairingTest, PollingStopsWhenTheCodeExpires) {
  portal.SetPairingCodeLifetime(7);
  ASSERT_TRUE(PairDeviceController::PairDevice());
  const double start = Now();
  ASSERT_TRUE(Ended(60 * 20));
  ASSERT_TRUE(failure);
  EXPECT_NEAR(Now() - start, 7, 0.5);
  StepSeconds(10);
  EXPECT_EQ(RequestsTo("/exchangeCredentialsV2").size(), 2u) << "polls at 0 s and 5 s, none after the 7 s lifetime";
}

TEST_F(PairingTest, ACodeWithoutALifetimeIsPolledForFiveMinutesThenTimesOut) {
  // A code answer as the Part words it: no "ExpiresInSeconds"; nobody ever confirms it.
  portal.SetPostResponse("/generatePairingCodeV2", {200, R"({"StatusCode":200,"PairingCode":"123456"})"});
  portal.SetPostResponse("/exchangeCredentialsV2", {200, R"({"StatusCode":202})"});
  testsupport::LogCapture log;
  ASSERT_TRUE(PairDeviceController::PairDevice());
  const double start = Now();
  // 330 s of steps, which leaves 30 s beyond the expected 300.
  ASSERT_TRUE(Ended(60 * 330));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Error, "Failed to pair device");
  EXPECT_NEAR(Now() - start, 300, 0.5);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "timed out")) << "the log says why";
  const size_t polls = RequestsTo("/exchangeCredentialsV2").size();
  // Polls at 0, 5, up to 295 s make 60 at the most, and the small delays add up to one or two
  // fewer.
  EXPECT_GE(polls, 58u);  // every 5 s, each a little later by its answer's frames
  EXPECT_LE(polls, 60u);
  StepSeconds(10);
  EXPECT_EQ(RequestsTo("/exchangeCredentialsV2").size(), polls) << "no poll after the time-out";
}

// The flow fails at the code request, so there is an outcome but no code.
TEST_F(PairingTest, AnUnreachablePortalFails) {
  PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  ASSERT_TRUE(PairDeviceController::PairDevice());
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(failure);
  EXPECT_FALSE(code);
}

// A renewal reports its success before TryRenewSession returns, so no step is needed. Without a
// stored pairing it returns false and raises no event, and that is also the state after
// UnpairDevice.
TEST_F(PairingTest, RenewalReplaysTheStoredPairing) {
  EXPECT_FALSE(PairDeviceController::TryRenewSession());
  EXPECT_EQ(outcomes, 0);
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "pub-42", ""));
  EXPECT_TRUE(PairDeviceController::TryRenewSession());
  ASSERT_TRUE(success);
  EXPECT_TRUE(success->IsSessionRenew);
  EXPECT_EQ(success->PrimaryCredential, "pub-42");
  PairDeviceController::UnpairDevice();
  EXPECT_FALSE(PairDeviceController::TryRenewSession());
}

}  // namespace
