// Magic codes against the local portal: the resolution table and the resend of an answer
// without headers.
#include <string>
#include <vector>

#include "SyncFixture.h"
#include "magiccodes/MagicCodeResolver.h"
#include "portal/BareHeaderFront.h"
#include "support/LogCapture.h"

using namespace Varnok;
using tools::portal::PortalServer;

namespace {

constexpr const char* kLink = "https://tours.example/?galleryId=city-walk";

// These tests call the resolver directly, without a panel. Each one compares what the caller's
// callback receives with what the portal saw arrive.
class MagicCodes : public SyncTest {
 protected:
  PortalServer portal{SourceTour()};
  void SetUp() override {
    SyncTest::SetUp();
    MagicCodeResolver::Reset();
    portal.SetMagicCode("AB12", kLink);
    ASSERT_TRUE(portal.Start());
    PointGatewayAt(portal.BaseUrl());
  }
  void TearDown() override {
    MagicCodeResolver::Reset();
    SyncTest::TearDown();
  }
  // The call count is kept beside the result because exactly one callback per accepted code is
  // part of what is tested.
  struct Outcome {
    int calls = 0;
    bool success = false;
    std::string link;
  };
  Outcome Resolve(const std::string& code) {
    Outcome o;
    // The callback writes to a local by reference, so it has to run while this function is still
    // waiting in StepUntil.
    MagicCodeResolver::ResolveCode(code, [&o](bool success, const std::string& link) {
      ++o.calls;
      o.success = success;
      o.link = link;
    });
    EXPECT_TRUE(StepUntil([&] { return o.calls > 0; }, 600));
    // Two further frames give a wrongly repeated callback the chance to raise calls above 1.
    Step(2);
    return o;
  }
  int RequestsFor(const std::string& path) {
    int n = 0;
    // The whole path has to match here, so a request for another code, or one altered by escaping,
    // is not counted.
    for (auto& r : portal.Requests()) n += r.path == path;
    return n;
  }
  static std::vector<std::string> RecordNames() {
    std::vector<std::string> names;
    // The names come out in the order of the cache, which lets a test check the sequence of events
    // and not only their presence.
    for (auto& r : KafkaAPI::StartupCache()) names.push_back(r->event_name);
    return names;
  }
};

TEST_F(MagicCodes, TheResolutionTable) {
  struct Case {
    const char* code;
    bool success;
    std::string link;
  } cases[] = {
      {"AB12", true, kLink},  // 302 with a "Location"
      {"ZZ99", false, ""},    // 404
  };
  for (const auto& c : cases) {
    auto o = Resolve(c.code);
    EXPECT_EQ(o.calls, 1) << c.code;
    EXPECT_EQ(o.success, c.success) << c.code;
    EXPECT_EQ(o.link, c.link) << c.code;
    EXPECT_EQ(RequestsFor(std::string("/resolveShareLinkByCode/") + c.code), 1) << "redirects are not followed";
  }
  // The records of both rows add up, so they are compared once after the loop: entered and
  // resolved for AB12, then entered and failed for ZZ99.
  EXPECT_EQ(RecordNames(), (std::vector<std::string>{"MagicCodeEntered", "MagicCodeResolved", "MagicCodeEntered",
                                                     "MagicCodeResolutionFailed"}));
}

// The status alone does not decide. A 200 with a location succeeds, while a 302 with an empty one
// fails and hands over an empty link.
TEST_F(MagicCodes, AnAnswerWithoutErrorCountsByItsLocation) {
  portal.SetMagicCode("OK200", kLink, 200);
  portal.SetMagicCode("NOLOC", "", 302);
  auto o = Resolve("OK200");
  EXPECT_TRUE(o.success);
  EXPECT_EQ(o.link, kLink);
  o = Resolve("NOLOC");  // no usable link
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.link, "");
}

TEST_F(MagicCodes, AnAnswerWithoutHeadersIsSentAgainOnce) {
  // The front stands between the resolver and the portal. It answers the set number of requests
  // itself and passes the later ones on, so the two counts together show who replied.
  tools::portal::BareHeaderFront front(portal.Port());
  ASSERT_TRUE(front.Start());
  PointGatewayAt(front.BaseUrl());
  MagicCodeResolver::Reset();
  testsupport::LogCapture log;
  // Twice in a row: a failure after exactly two requests.
  front.AnswerBare("/resolveShareLinkByCode/", 2);
  auto o = Resolve("AB12");
  EXPECT_FALSE(o.success);
  EXPECT_EQ(front.BareAnswers(), 2);
  // Both attempts were answered by the front, so the portal saw none of them.
  EXPECT_EQ(RequestsFor("/resolveShareLinkByCode/AB12"), 0);
  // Once, then the portal's answer: the resend succeeds.
  front.AnswerBare("/resolveShareLinkByCode/", 1);
  o = Resolve("AB12");
  EXPECT_TRUE(o.success);
  EXPECT_EQ(o.link, kLink);
  // The front's count keeps running across the two calls: 2 + 1 = 3. The portal's single request
  // is the resend.
  EXPECT_EQ(front.BareAnswers(), 3);
  EXPECT_EQ(RequestsFor("/resolveShareLinkByCode/AB12"), 1);
  EXPECT_FALSE(log.Contains("AB12")) << "codes stay out of the log";
  EXPECT_FALSE(log.Contains(kLink)) << "links stay out of the log";
  front.Stop();
}

TEST_F(MagicCodes, ACallDuringAResolutionIsDroppedWithoutACallback) {
  int first = 0, second = 0;
  MagicCodeResolver::ResolveCode("AB12", [&](bool, const std::string&) { ++first; });
  // No frame runs between the two calls, so the first is still open. The second is neither queued
  // nor reported as a failure; a caller cannot rely on its callback in that case.
  MagicCodeResolver::ResolveCode("AB12", [&](bool, const std::string&) { ++second; });
  ASSERT_TRUE(StepUntil([&] { return first > 0; }, 600));
  Step(5);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(RequestsFor("/resolveShareLinkByCode/AB12"), 1);
  // The flag has to be cleared at the end, since later codes would otherwise be dropped as well.
  EXPECT_FALSE(MagicCodeResolver::IsResolving());
}

TEST_F(MagicCodes, ACodeIsSentAsOnePathSegment) {
  // Slash, question mark, space and percent sign become %2F, %3F, %20 and %25, while the letters
  // stay as they are. Escaping the percent sign keeps a typed "%2F" from being read as a slash.
  EXPECT_EQ(MagicCodeResolver::EscapePathSegment("a/b?c d%"), "a%2Fb%3Fc%20d%25");
  auto o = Resolve("../galleries");
  EXPECT_FALSE(o.success);
  // With an unescaped slash, "../galleries" could climb out of the resolve path and reach another
  // endpoint. The count of 0 shows that it stayed a code, and an unknown one.
  EXPECT_EQ(RequestsFor("/galleries"), 0);
}

TEST_F(MagicCodes, NoAnswerAtAllIsAFailureAfterOneRetry) {
  // Nothing listens on this port, so the connection itself fails and there is no status or header
  // to judge.
  PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  MagicCodeResolver::Reset();
  auto o = Resolve("AB12");
  // The retry stays inside the resolver: the caller still gets one callback, with an empty link.
  EXPECT_EQ(o.calls, 1);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.link, "");
}

}  // namespace
