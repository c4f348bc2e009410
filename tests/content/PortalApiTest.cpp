/*
 * Runs the portal client against a local HTTP server and checks what it sends and which failure a
 * bad answer turns into. By default a test finds the gateway credentials pointing at a fresh
 * server, calls the client and steps the engine until the returned task ends. What was sent is
 * read from the server's request record, what failed from the exception held in the task. Faults,
 * credentials and the stored session cookie are shared state, so they are set before the call they
 * are meant to affect.
 */
#include "SyncFixture.h"
#include "engine_net/TestServers.h"
#include <nlohmann/json.hpp>
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "engine/platform/DeviceInfo.h"
#include "support/LogCapture.h"

using namespace Varnok;
using tools::portal::Fault;
using tools::portal::LoggedRequest;
using tools::portal::PortalServer;

class PortalApiTest : public SyncTest {
 protected:
  PortalServer portal{SourceTour()};
  void SetUp() override {
    // The base class must go first: its reset clears the gateway credentials, so an address set
    // earlier would be lost. The server is started before BaseUrl is read for the gateway.
    SyncTest::SetUp();
    const std::string ok = R"({"Message":"","UrlRedirect":"","Status":"OK","StatusCode":200})";
    for (const char* path : {"/generatePairingCodeV2", "/elsewhere", "/same"})
      portal.SetPostResponse(path, {200, ok, "application/json"});
    ASSERT_TRUE(portal.Start());
    PointGatewayAt(portal.BaseUrl());
  }
  // Copies the matching entries, so a result stays usable after ClearRequests. The path must match
  // exactly and holds no query: a request for /galleries?galleryId=x is found under /galleries.
  std::vector<LoggedRequest> RequestsTo(const std::string& path) {
    std::vector<LoggedRequest> out;
    for (auto& r : portal.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // Only for calls expected to succeed, because Result rethrows the exception of a failed task.
  // Without a query the client asks for plain /galleries.
  std::string Galleries(std::optional<GalleriesJsonQuery> query = std::nullopt) {
    auto task = PortalAPI::GetGalleriesJSON(std::move(query), engine::CancellationToken::None());
    EXPECT_TRUE(Finish(task));
    return task.Result();
  }
};

TEST_F(PortalApiTest, GalleryRequestSendsTheFixedHeadersInOrderThenMaxResThenTheStoredCookie) {
  engine::platform::DeviceInfo::SetMaxTextureSize(4096);
  const std::string body = Galleries();
  // The appended quote makes the match end where a JSON string ends, so the content address must
  // close a value and not merely begin a longer address.
  EXPECT_NE(body.find(portal.ContentUrl() + "\""), std::string::npos) << "the tour's content address";
  auto first = RequestsTo("/galleries");
  ASSERT_EQ(first.size(), 1u);
  // cpp-httplib keeps headers in a multimap, so the order is checked from the sender's side
  // below; here the values and the absence of a cookie.
  EXPECT_EQ(first[0].Header("X-API-KEY"), PortalServer::kDefaultKey);
  EXPECT_EQ(first[0].Header("X-QUILLO-APP-ID"), PortalServer::kDefaultAppId);
  EXPECT_EQ(first[0].Header("X-QUILLO-APP-NATIVE"), "true");
  EXPECT_EQ(first[0].Header("X-QUILLO-APP-NATIVE-VERSION"), "3.3.302");
  EXPECT_EQ(first[0].Header("X-QUILLO-APP-PLATFORM"), "CBD");
  EXPECT_EQ(first[0].Header("X-QUILLO-APP-MAXRES"), "4096");
  EXPECT_FALSE(first[0].Header("COOKIE"));

  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"X-API-KEY", PortalServer::kDefaultKey},   {"X-QUILLO-APP-ID", PortalServer::kDefaultAppId},
      {"X-QUILLO-APP-NATIVE", "true"},            {"X-QUILLO-APP-NATIVE-VERSION", "3.3.302"},
      {"X-QUILLO-APP-PLATFORM", "CBD"}};
  // Comparing vectors checks order as well as content, and shows that the texture size and the
  // cookie are not part of the set Headers returns; they are added for a request.
  EXPECT_EQ(PortalAPI::Headers(), fixed);

  engine::PlayerPrefs::SetString(UserAuthenticator::SESSION_ID_PREFS_KEY, "JSESSIONID=abc; Path=/; HttpOnly");
  portal.ClearRequests();
  Galleries(GalleriesJsonQuery("https://tour.example/v?galleryId=city-walk&shareType=Gallery"));
  auto second = RequestsTo("/galleries");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].query, "galleryId=city-walk&shareType=Gallery");
  EXPECT_EQ(second[0].Header("COOKIE"), "JSESSIONID=abc") << "name=value only, not the stored attributes";
}

TEST_F(PortalApiTest, TheHeadersGoOnTheWireInTheirOrder) {
  // A raw listener sees the header block as sent (the portal's parser keeps no order).
  nettest::RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  PointGatewayAt("http://127.0.0.1:" + std::to_string(raw.Port()));
  engine::PlayerPrefs::SetString(UserAuthenticator::SESSION_ID_PREFS_KEY, "JSESSIONID=z; Path=/; HttpOnly");
  engine::platform::DeviceInfo::SetMaxTextureSize(2048);
  EXPECT_EQ(Galleries(), "{}");
  ASSERT_EQ(raw.Requests().size(), 1u);
  const std::string text = raw.Requests()[0];
  EXPECT_EQ(text.rfind("GET /galleries HTTP/1.1\r\n", 0), 0u) << text;
  std::vector<std::string> names;
  // Starts just past the request line. Each round takes one header line and moves beyond its CRLF;
  // an empty line, where end equals at, closes the header block and ends the walk.
  size_t at = text.find("\r\n") + 2;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    std::string line = text.substr(at, end - at);
    std::string name = line.substr(0, line.find(':'));
    // Headers added by the HTTP library, such as Host, are left out, since their place is not
    // checked. Whole lines are kept so that values are compared too.
    if (name.rfind("X-", 0) == 0 || name == "COOKIE") names.push_back(line);
    at = end + 2;
  }
  const std::vector<std::string> expected = {
      "X-API-KEY: local-portal-key",       "X-QUILLO-APP-ID: lumora-cbd-desktop", "X-QUILLO-APP-NATIVE: true",
      "X-QUILLO-APP-NATIVE-VERSION: 3.3.302", "X-QUILLO-APP-PLATFORM: CBD",      "X-QUILLO-APP-MAXRES: 2048",
      "COOKIE: JSESSIONID=z"};
  EXPECT_EQ(names, expected);
}

TEST_F(PortalApiTest, AGatewayEndingInSlashKeepsItBeforeGalleriesWhileFormPostsUseOneSlash) {
  // The gallery address is the gateway followed by /galleries as it stands, so the trailing slash
  // gives //galleries. The form post joins the two with a single slash and is recorded under
  // /generatePairingCodeV2.
  PointGatewayAt(portal.BaseUrl() + "/");
  Galleries();
  EXPECT_EQ(RequestsTo("//galleries").size(), 1u);

  auto post = PortalAPI::GenericPostRequest("/generatePairingCodeV2", {{"deviceId", "d 1"}}, std::nullopt,
                                            engine::CancellationToken::None());
  ASSERT_TRUE(Finish(post));
  auto posted = RequestsTo("/generatePairingCodeV2");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].body, "deviceId=d+1");
  EXPECT_EQ(posted[0].Header("X-API-KEY"), PortalServer::kDefaultKey);
  auto answer = engine::json::FromText<PortalResponse>(post.Result());
  EXPECT_EQ(answer.StatusCode, 200);
}

TEST_F(PortalApiTest, PortalHeadersStayWithTheGatewayHost) {
  // Same port, another host name: a complete address elsewhere.
  const std::string elsewhere = "http://localhost:" + std::to_string(portal.Port()) + "/elsewhere";
  auto post = PortalAPI::GenericPostRequest(elsewhere, {}, PortalHeaders{{"X-Caller", "1"}},
                                            engine::CancellationToken::None());
  ASSERT_TRUE(Finish(post));
  auto r = RequestsTo("/elsewhere").at(0);
  EXPECT_FALSE(r.Header("X-API-KEY"));
  EXPECT_FALSE(r.Header("X-QUILLO-APP-ID"));
  EXPECT_EQ(r.Header("X-Caller"), "1");

  // A complete address on the gateway's own host does get the portal headers, so the host decides
  // and not whether the address was given in full.
  auto same = PortalAPI::GenericPostRequest(portal.BaseUrl() + "/same", {}, std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(same));
  EXPECT_EQ(RequestsTo("/same").at(0).Header("X-API-KEY"), PortalServer::kDefaultKey);
}

TEST_F(PortalApiTest, StatusesAndRefusalsTakeTheirOwnBranches) {
  portal.SetFault("/galleries", Fault{.status = 404});
  auto notFound = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(notFound));
  auto e404 = FailureOf<HttpResponseException>(notFound);
  ASSERT_TRUE(e404);
  EXPECT_EQ(e404->StatusCode, 404);
  EXPECT_TRUE(PortalAPI::GalleryJsonHttpReponseError);

  portal.SetFault("/galleries", Fault{.status = 503});
  auto unavailable = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  // Read before any frame is stepped, so the clearing has to happen within the call itself, not
  // later in the task.
  EXPECT_FALSE(PortalAPI::GalleryJsonHttpReponseError) << "cleared at the start of the next request";
  ASSERT_TRUE(Finish(unavailable));
  auto e503 = FailureOf<HttpResponseException>(unavailable);
  ASSERT_TRUE(e503);
  EXPECT_EQ(e503->StatusCode, 503);
  EXPECT_FALSE(PortalAPI::GalleryJsonHttpReponseError);

  portal.ClearFaults();
  PointGatewayAt(portal.BaseUrl(), "wrong-key");
  auto unauthorized = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(unauthorized));
  EXPECT_EQ(FailureOf<HttpResponseException>(unauthorized)->StatusCode, 401);
  EXPECT_EQ(RequestsTo("/galleries").back().Header("X-API-KEY"), "wrong-key") << "the set follows the gateway";

  // ClosedPort starts a server, notes its port and stops it again, leaving an address where
  // nothing listens. With no HTTP answer there is no status to report, so -1 stands in.
  PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  auto refused = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(refused));
  auto eRefused = FailureOf<HttpResponseException>(refused);
  ASSERT_TRUE(eRefused);
  EXPECT_EQ(eRefused->StatusCode, -1);
  EXPECT_EQ(eRefused->ErrorMessage, "Network error");
  EXPECT_FALSE(PortalAPI::GalleryJsonHttpReponseError);
}

TEST_F(PortalApiTest, AStalledAnswerEndsAsNoConnectionAndCancellationStopsTheWait) {
  // One second of too little traffic ends the request, well inside the 600 frames, or ten seconds
  // of engine time, allowed below.
  PortalAPI::LowSpeedTime = std::chrono::seconds(1);
  portal.SetFault("/galleries", Fault{.stallAfter = 0});
  auto stalled = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(stalled, 600));
  EXPECT_EQ(FailureOf<HttpResponseException>(stalled)->StatusCode, -1);

  engine::CancellationTokenSource source;
  // The stall is still in force, so without the cancel this request would run into the one-second
  // limit. Three frames get it under way and five more must end it, with an exception type callers
  // can tell from a network failure.
  auto cancelled = PortalAPI::GetGalleriesJSON(std::nullopt, source.Token());
  Step(3);
  source.Cancel();
  ASSERT_TRUE(Finish(cancelled, 5));
  EXPECT_TRUE(FailureOf<engine::OperationCanceled>(cancelled));
}

TEST_F(PortalApiTest, RefusedGatewaysSendNothing) {
  // In turn: plain http to a remote name, a scheme other than http or https, plain http to an
  // address that is not loopback, and no scheme at all.
  for (const char* url : {"http://portal.example.com", "ftp://127.0.0.1", "http://10.0.0.1:80", "127.0.0.1:80"}) {
    PointGatewayAt(url);
    auto task = PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
    ASSERT_TRUE(Finish(task, 5)) << url;
    EXPECT_EQ(FailureOf<HttpResponseException>(task)->StatusCode, -1) << url;
  }
  EXPECT_TRUE(PortalAPI::IsAllowedGateway("https://portal.example.com/api/"));
  EXPECT_TRUE(PortalAPI::IsAllowedGateway("http://localhost:8765"));
  EXPECT_TRUE(PortalAPI::IsAllowedGateway("http://[::1]:8765"));
  // The host begins with the loopback address but is another name, so the check has to compare the
  // whole host and not a prefix.
  EXPECT_FALSE(PortalAPI::IsAllowedGateway("http://127.0.0.1.example.com"));
}

TEST_F(PortalApiTest, TheKeyAndAppIdNeverReachTheLog) {
  testsupport::LogCapture log;
  PointGatewayAt(portal.BaseUrl(), "secret-key-42", "secret-app-7");
  PortalAPI::Headers();
  // These flags prove that the header lines were logged at all; without them an empty log would
  // pass the loop below.
  bool announced = false, listed = false;
  for (auto& [level, line] : log.Lines()) {
    EXPECT_EQ(line.find("secret-key-42"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-app-7"), std::string::npos) << line;
    announced = announced || line == "Setting up portal headers:";
    if (line.find("X-QUILLO-APP-ID") != std::string::npos) {
      listed = true;
      // A line break right after the name shows that the value was left out, while the platform
      // header is printed as name:value.
      EXPECT_NE(line.find("X-API-KEY\n"), std::string::npos);
      EXPECT_NE(line.find("X-QUILLO-APP-ID\n"), std::string::npos);
      EXPECT_NE(line.find("X-QUILLO-APP-PLATFORM:CBD\n"), std::string::npos);
    }
  }
  EXPECT_TRUE(announced);
  EXPECT_TRUE(listed);
}

TEST_F(PortalApiTest, LogoutFailuresAreMinusOneAndTheCookieGoesInEveryCase) {
  const char* key = UserAuthenticator::SESSION_ID_PREFS_KEY;
  engine::PlayerPrefs::SetString(key, "JSESSIONID=1");
  auto ok = PortalAPI::Logout();
  ASSERT_TRUE(Finish(ok));
  EXPECT_NO_THROW(ok.Result());
  EXPECT_TRUE(RequestsTo("/logout").at(0).Header("X-API-KEY") == std::nullopt) << "sign-out sends no headers";
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(key));

  engine::PlayerPrefs::SetString(key, "JSESSIONID=2");
  portal.SetFault("/logout", Fault{.status = 500});
  auto failed = PortalAPI::Logout();
  ASSERT_TRUE(Finish(failed));
  // A 500 is reported as -1 here, unlike the gallery request, which passes the portal's status on.
  EXPECT_EQ(FailureOf<HttpResponseException>(failed)->StatusCode, -1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(key));

  engine::PlayerPrefs::SetString(key, "JSESSIONID=3");
  PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort()));
  auto unreachable = PortalAPI::Logout();
  ASSERT_TRUE(Finish(unreachable));
  EXPECT_EQ(FailureOf<HttpResponseException>(unreachable)->StatusCode, -1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(key));
}

TEST_F(PortalApiTest, AStalledLogoutEndsInTheTimeOut) {
  const char* key = UserAuthenticator::SESSION_ID_PREFS_KEY;
  engine::PlayerPrefs::SetString(key, "JSESSIONID=4");
  portal.SetFault("/logout", Fault{.stallAfter = 0});
  const auto start = std::chrono::steady_clock::now();
  auto stalled = PortalAPI::Logout();
  // The limit is set high so that the frames do not run out before the time-out does. The wait is
  // measured on the wall clock and checked from below only, since a slow machine may take longer.
  ASSERT_TRUE(Finish(stalled, 100000));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(FailureOf<engine::TimeoutError>(stalled));
  EXPECT_GE(waited, std::chrono::milliseconds(6900));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(key));
}

TEST(PortalResponse, ClientErrorCodesThrowWithTheirMessage) {
  // The client range is 400 to 499 inclusive, so 399 and 500 are its nearest neighbours on either
  // side and must not throw.
  for (int code : {399, 500, 200}) {
    PortalResponse r;
    r.StatusCode = code;
    EXPECT_NO_THROW(r.ThrowIfClientErrorCode()) << code;
  }
  for (int code : {400, 499}) {
    PortalResponse r;
    r.StatusCode = code;
    r.Message = "bad code";
    try {
      r.ThrowIfClientErrorCode();
      ADD_FAILURE() << code;
    } catch (const HttpResponseException& e) {
      EXPECT_EQ(e.StatusCode, code);
      EXPECT_EQ(e.ErrorMessage, "Portal returned client error code: " + std::to_string(code) + " with message: bad code");
    }
  }
  auto empty = PortalAPI::GenericPostRequest("", {}, std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(empty.IsCompleted()) << "refused before anything is sent";
  EXPECT_TRUE(SyncTest::FailureOf<std::invalid_argument>(empty));
}

TEST_F(PortalApiTest, TheTourServesFilesWithTheirLengthAndOnlyFromItsFolder) {
  auto head = engine::http::WebRequest::Head(portal.ContentUrl() + "city-walk/city.jpg");
  head->Send();
  ASSERT_TRUE(StepUntil([&] { return head->IsDone(); }));
  EXPECT_EQ(head->ResponseCode(), 200);
  EXPECT_EQ(head->GetResponseHeader("Content-Length"),
            std::to_string(engine::files::FileLength(SourceTour() + "/content/city-walk/city.jpg")));

  // %2F is an encoded slash: decoded, content/city-walk/../../galleries.json leads to the tour's
  // own gallery document. That file exists, so the 404 comes from the folder check and not from a
  // missing file.
  auto escape = engine::http::WebRequest::Get(portal.ContentUrl() + "city-walk/..%2F..%2Fgalleries.json");
  escape->Send();
  ASSERT_TRUE(StepUntil([&] { return escape->IsDone(); }));
  EXPECT_EQ(escape->ResponseCode(), 404);

  const std::string one = Galleries(GalleriesJsonQuery("https://t.example/?galleryId=outdoors"));
  auto doc = nlohmann::json::parse(one);
  ASSERT_EQ(doc["Galleries"].size(), 1u);
  EXPECT_EQ(doc["Galleries"][0]["Id"], "outdoors");

  portal.SetFault("/galleries", Fault{.nonJson = true});
  const std::string page = Galleries();
  EXPECT_TRUE(nlohmann::json::parse(page, nullptr, false).is_discarded()) << "a 200 that is no JSON reaches the caller";
}
