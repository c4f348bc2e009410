/*
 * Checks the waits for a web request's headers and for its finish, using a local portal server. A
 * test starts a wait, Frames steps the engine until the task completes, and the frame count shows
 * how long it took. Failures and cancellation surface only when Result is called.
 */
#include "foundation/Extensions/OmbraWebRequestExtensionMethods.h"
#include "StartupFixture.h"
#include "foundation/requests/HttpResponseException.h"
#include "portal/PortalServer.h"

using namespace Varnok;
using engine::http::WebRequest;

namespace {

class WebRequestHelpersTest : public StartupTest {
 protected:
  tools::portal::PortalServer portal;
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(portal.Start());
  }
  std::shared_ptr<WebRequest> Sent(const std::string& url) {
    auto r = WebRequest::Get(url);
    r->Send();
    return r;
  }
  // Steps until the task completes; the frames it took, or -1 after `limit`.
  template <class T>
  int Frames(const engine::Task<T>& task, int limit = 300) {
    // A task that is already complete gives 0 without a step. Each frame counts as 0.1 s, so a
    // one-second wait takes about 10.
    for (int i = 0; i <= limit; ++i) {
      if (task.IsCompleted()) return i;
      Step(1, 0.1);
    }
    return -1;
  }
};

TEST_F(WebRequestHelpersTest, TheHeaderWaitIsAMinimumNotALimit) {
  auto request = Sent(portal.BaseUrl() + "/geolocation");
  auto wait = OmbraWebRequestExtensionMethods::WaitForHeaders(request, 1.0f);
  int frames = Frames(wait);
  // The headers come within a frame or two; the wait still takes a second of frame time.
  EXPECT_GE(frames, 10);
  // One second is 10 frames; two more are allowed.
  EXPECT_LE(frames, 12);
  EXPECT_NO_THROW(wait.Result());

  // The same request already has its headers, so a zero minimum leaves nothing to wait for.
  auto ready = OmbraWebRequestExtensionMethods::WaitForHeaders(request, 0.0f);
  EXPECT_TRUE(ready.IsCompleted());  // no frame needed

  // An error status carries headers and completes normally.
  portal.SetGeolocationResponse({404, "missing", "text/plain"});
  auto failed = OmbraWebRequestExtensionMethods::WaitForHeaders(Sent(portal.BaseUrl() + "/geolocation"), 0.2f);
  EXPECT_GE(Frames(failed), 2);
  EXPECT_NO_THROW(failed.Result());
}

TEST_F(WebRequestHelpersTest, AConnectionFailureFailsTheHeaderWaitWithNetworkError) {
  int closed = portal.Port();
  portal.Stop();
  auto wait = OmbraWebRequestExtensionMethods::WaitForHeaders(Sent("http://127.0.0.1:" + std::to_string(closed) + "/"), 5.0f);
  // Only completion is checked here: a timeout would give -1.
  ASSERT_GE(Frames(wait, 100), 0);
  // Caught by hand because the exception's fields are checked too; -1 stands where an HTTP status
  // would be.
  try {
    wait.Result();
    FAIL() << "no error";
  } catch (const HttpResponseException& e) {
    EXPECT_EQ(e.StatusCode, -1);
    EXPECT_EQ(e.ErrorMessage, "Network error");
  }
}

TEST_F(WebRequestHelpersTest, TheFinishWaitChecksDoneBeforeTheToken) {
  auto request = Sent(portal.BaseUrl() + "/geolocation");
  engine::CancellationTokenSource live;
  auto wait = OmbraWebRequestExtensionMethods::WaitForFinish(request, live.Token());
  ASSERT_GE(Frames(wait, 100), 0);
  EXPECT_TRUE(request->IsDone());

  engine::CancellationTokenSource cancelled;
  cancelled.Cancel();
  // The token is already cancelled, but the finished request wins and the wait ends without an
  // error.
  auto atOnce = OmbraWebRequestExtensionMethods::WaitForFinish(request, cancelled.Token());
  EXPECT_TRUE(atOnce.IsCompleted());
  EXPECT_NO_THROW(atOnce.Result());

  auto pending = WebRequest::Get(portal.BaseUrl() + "/geolocation");  // never sent: never done
  engine::CancellationTokenSource later;
  auto stopped = OmbraWebRequestExtensionMethods::WaitForFinish(pending, later.Token());
  Step(3);
  EXPECT_FALSE(stopped.IsCompleted());
  later.Cancel();
  // Exactly one: the cancelled wait is still pending at the first check and completes during the
  // next frame.
  ASSERT_EQ(Frames(stopped, 5), 1);
  EXPECT_THROW(stopped.Result(), engine::OperationCanceled);
}

}  // namespace
