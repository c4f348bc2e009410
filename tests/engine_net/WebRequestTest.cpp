/*
 * Exercises WebRequest and the shared Client against loopback servers: outcomes, headers, request
 * bodies, timeouts, file downloads, aborting, callbacks and parallel requests. A test sets a
 * request up, calls Send, and then polls the client on its own thread until the request is done;
 * the results are read after that. Handlers run on server threads, so state they share with a test
 * is guarded by a mutex or left unchanged while the server runs. RawServer steps in where the
 * exact bytes on the wire matter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestServers.h"
#include "engine/Files.h"
#include "portal/PortalServer.h"
#include "support/TempDir.h"

using namespace engine::http;
using namespace std::chrono_literals;
using nettest::Wait;

namespace {

// The seed is fixed, so equal sizes give equal bytes, and a longer pattern begins with the shorter
// one. Tests can therefore build the expected data again or compare lengths and contents directly.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  uint32_t x = 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
    // steps.
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// A route that sends its headers and the first 10 body bytes, then holds the rest back.
void AddStallRoute(nettest::TestServer& server) {
  // The provider is called again with the offset reached so far: at 0 it writes ten bytes, at 10
  // it waits at the gate and then ends the body. A client thus sees status, headers and a partial
  // body for as long as the gate is shut, up to 5 s.
  server.http.Get("/stall", [&server](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&server](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("0123456789", 10);
      server.hold.Wait(5s);
      sink.done();
      return true;
    });
  });
}

}  // namespace

// The three outcomes stay apart: no answer, an HTTP error status, success.
TEST(WebRequest, OutcomesAreKeptApart) {
  tools::portal::PortalServer portal;
  ASSERT_TRUE(portal.Start());
  nettest::TestServer server;
  server.http.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("broken", "text/plain");
  });
  server.Start();

  struct Case {
    const char* name;
    std::string url;
    Result result;
    int64_t code;
    bool headers;
    std::string error;  // "*": any non-empty text
    std::string body;
  };
  portal.SetGeolocationResponse({404, "{\"Message\":\"nope\"}", "application/json"});
  // The refused row has code 0 and no headers because no answer came at all. The other two carry a
  // status, headers and a body even though they count as failures. The refused row accepts any
  // error text, while for an HTTP error the text must be the status line.
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/x", Result::ConnectionError, 0,
       false, "*", ""},
      {"not found", portal.BaseUrl() + "/geolocation", Result::ProtocolError, 404, true, "HTTP/1.1 404 Not Found",
       "{\"Message\":\"nope\"}"},
      {"server error", server.Url("/boom"), Result::ProtocolError, 500, true, "HTTP/1.1 500 Internal Server Error",
       "broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = WebRequest::Get(c.url);
    r->SetRequestHeader("X-API-KEY", "key-that-must-not-leak");
    r->Send();
    // Send only starts the request. Even a refused connection is not reported until the client is
    // polled.
    EXPECT_FALSE(r->IsDone());
    ASSERT_TRUE(Wait(*r));
    EXPECT_EQ(r->GetResult(), c.result);
    EXPECT_EQ(r->ResponseCode(), c.code);
    EXPECT_EQ(r->ResponseHeaders().has_value(), c.headers);
    EXPECT_EQ(r->HeadersReceived(), c.headers);
    if (c.error == "*")
      EXPECT_FALSE(r->Error().empty());
    else
      EXPECT_EQ(r->Error(), c.error);
    // Error texts may end up in logs or on screen, so the key set above must not appear in them.
    EXPECT_EQ(r->Error().find("key-that-must-not-leak"), std::string::npos);
    EXPECT_EQ(r->Text(), c.body);
  }

  // Back to the default answer, so the same route now shows the success case.
  portal.ResetGeolocationResponse();
  auto ok = WebRequest::Get(portal.BaseUrl() + "/geolocation");
  ok->Send();
  ASSERT_TRUE(Wait(*ok));
  EXPECT_EQ(ok->GetResult(), Result::Success);
  EXPECT_EQ(ok->ResponseCode(), 200);
  EXPECT_EQ(ok->Error(), "");
  EXPECT_EQ(ok->Text(), tools::portal::PortalServer::DefaultGeolocationJson());
  EXPECT_EQ(ok->DownloadedBytes(), ok->Text().size());
  EXPECT_EQ(ok->GetResponseHeader("content-type"), "application/json");
}

TEST(WebRequest, ResponseHeadersPresentEmptyOrFilled) {
  // Neither headers nor a length: the body ends when the server closes the connection. The header
  // map then exists but is empty, which is different from the missing map of a request that got no
  // answer.
  nettest::RawServer bare("HTTP/1.1 200 OK\r\n\r\nhello");
  nettest::RawServer full("HTTP/1.1 200 OK\r\nX-One: 1\r\nx-two:  2 \r\nX-ONE: 3\r\nContent-Length: 2\r\n\r\nhi");

  auto r = WebRequest::Get(bare.Url("/"));
  r->Send();
  ASSERT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);
  ASSERT_TRUE(r->ResponseHeaders().has_value());
  EXPECT_TRUE(r->ResponseHeaders()->Empty());
  EXPECT_EQ(r->Text(), "hello");

  auto f = WebRequest::Get(full.Url("/"));
  f->Send();
  ASSERT_TRUE(Wait(*f));
  ASSERT_TRUE(f->ResponseHeaders().has_value());
  const HeaderMap& h = *f->ResponseHeaders();
  // Four header lines make three entries, as "X-One" and "X-ONE" are one name. Their values are
  // joined in order of arrival to "1, 3", and the blanks around the 2 are trimmed.
  EXPECT_EQ(h.Count(), 3u);
  EXPECT_EQ(h.Get("x-one"), "1, 3");
  EXPECT_EQ(h.Get("X-TWO"), "2");
  EXPECT_EQ(h.Get("Content-Length"), "2");
  EXPECT_FALSE(h.Contains("X-Three"));
  EXPECT_EQ(f->GetResponseHeader("X-Three"), std::nullopt);
}

TEST(WebRequest, PostBodiesAsTheServerSeesThem) {
  struct Seen {
    std::string method, body, contentType, expect;
    httplib::Params params;
    httplib::MultipartFormDataMap files;
  };
  // The handler fills seen on a server thread, so the blocks below lock before they read it. They
  // do so after Wait: holding the lock earlier would block the handler and with it the answer.
  std::mutex m;
  Seen seen;
  nettest::TestServer server;
  server.http.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m);
    seen = {req.method, req.body, req.get_header_value("Content-Type"), req.get_header_value("Expect"),
            req.params, req.files};
    res.set_content("ok", "text/plain");
  });
  server.Start();

  {
    auto r = WebRequest::PostForm(server.Url("/echo"), {{"b", "2"}, {"a", "x y&z=\xC3\xA9"}, {"empty", ""}});
    r->Send();
    ASSERT_TRUE(Wait(*r));
    EXPECT_EQ(r->GetResult(), Result::Success);
    EXPECT_EQ(r->Text(), "ok");
    std::lock_guard lock(m);
    // Fields keep the order given, not the alphabetical one. A space becomes "+", "&" and "="
    // become %26 and %3D, the two UTF-8 bytes of the accented letter are escaped one by one, and
    // an empty value keeps its "=".
    EXPECT_EQ(seen.body, "b=2&a=x+y%26z%3D%C3%A9&empty=");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    auto a = seen.params.find("a");
    ASSERT_NE(a, seen.params.end());
    EXPECT_EQ(a->second, "x y&z=\xC3\xA9");
  }
  {
    // Big enough that libcurl would ask "Expect: 100-continue" by default.
    auto bytes = Pattern(1536 * 1024);
    // A zero at the very start would leave an empty body if the bytes were handled as a C string
    // anywhere on the way.
    bytes[0] = 0;
    auto r = WebRequest::PostRaw(server.Url("/echo"), bytes, "application/octet-stream");
    r->Send();
    ASSERT_TRUE(Wait(*r));
    EXPECT_EQ(r->GetResult(), Result::Success);
    std::lock_guard lock(m);
    EXPECT_EQ(seen.body, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(seen.contentType, "application/octet-stream");
    // get_header_value gives an empty string for an absent header, so this means no "Expect" was
    // sent and the upload did not wait for a go-ahead.
    EXPECT_EQ(seen.expect, "");
  }
  {
    auto r = WebRequest::PostRaw(server.Url("/echo"), std::string_view("{\"k\":1}"), "text/plain");
    r->SetRequestHeader("content-type", "application/json");  // the caller's type wins
    r->Send();
    ASSERT_TRUE(Wait(*r));
    std::lock_guard lock(m);
    EXPECT_EQ(seen.body, "{\"k\":1}");
    EXPECT_EQ(seen.contentType, "application/json");
  }
  {
    MultipartForm form;
    form.AddField("model", "whisper-1");
    auto wav = Pattern(3000);
    form.AddFile("file", "audio.wav", wav, "audio/wav");
    form.AddField("language", "en");
    auto r = WebRequest::PostMultipart(server.Url("/echo"), form);
    r->Send();
    ASSERT_TRUE(Wait(*r));
    EXPECT_EQ(r->GetResult(), Result::Success);
    std::lock_guard lock(m);
    // rfind with position 0 can match only at the start, which makes it a prefix test. The
    // boundary after it is free to vary.
    EXPECT_EQ(seen.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_EQ(seen.files.count("file"), 1u);
    const auto& file = seen.files.find("file")->second;
    EXPECT_EQ(file.filename, "audio.wav");
    EXPECT_EQ(file.content_type, "audio/wav");
    // The pattern holds arbitrary bytes, so the part has to arrive unchanged, without any text
    // conversion.
    EXPECT_EQ(file.content, std::string(wav.begin(), wav.end()));
    ASSERT_EQ(seen.files.count("model"), 1u);
    EXPECT_EQ(seen.files.find("model")->second.content, "whisper-1");
    EXPECT_EQ(seen.files.find("language")->second.content, "en");
  }
  {
    // Parts go out in the order added (cpp-httplib keeps them by name, so read the raw body).
    nettest::RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    MultipartForm form;
    form.AddField("model", "whisper-1");
    form.AddFile("file", "audio.wav", Pattern(10), "audio/wav");
    form.AddField("language", "en");
    auto r = WebRequest::PostMultipart(raw.Url("/"), form);
    r->Send();
    ASSERT_TRUE(Wait(*r));
    ASSERT_EQ(raw.Requests().size(), 1u);
    const std::string text = raw.Requests()[0];
    auto model = text.find("name=\"model\"");
    auto file = text.find("name=\"file\"; filename=\"audio.wav\"");
    auto language = text.find("name=\"language\"");
    ASSERT_NE(model, std::string::npos) << text;
    // A part that is missing gives npos, the largest value. A missing file part then fails the
    // next comparison, and a missing language part is caught by the last check.
    EXPECT_LT(model, file);
    EXPECT_LT(file, language);
    EXPECT_NE(language, std::string::npos);
  }
}

TEST(WebRequest, CustomHeadersGoOutInInsertionOrder) {
  nettest::RawServer raw("HTTP/1.1 204 No Content\r\n\r\n");
  auto r = WebRequest::Get(raw.Url("/h"));
  r->SetRequestHeader("X-Zeta", "1");
  r->SetRequestHeader("X-Alpha", "2");
  // libcurl takes a plain "Name:" as an order to leave that header out, so a header with an empty
  // value is a case of its own.
  r->SetRequestHeader("X-Empty", "");
  r->SetRequestHeader("COOKIE", "session=abc");
  r->SetRequestHeader("x-zeta", "3");  // replaces in place
  r->Send();
  ASSERT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);
  EXPECT_EQ(r->ResponseCode(), 204);
  auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& text = requests[0];
  // Searching with the line breaks on both sides matches whole header lines. The replaced header
  // keeps its first spelling and its first place but carries the new value 3.
  auto zeta = text.find("\r\nX-Zeta: 3\r\n");
  auto alpha = text.find("\r\nX-Alpha: 2\r\n");
  auto empty = text.find("\r\nX-Empty:\r\n");
  auto cookie = text.find("\r\nCOOKIE: session=abc\r\n");
  ASSERT_NE(zeta, std::string::npos) << text;
  ASSERT_NE(alpha, std::string::npos) << text;
  ASSERT_NE(empty, std::string::npos) << text;
  ASSERT_NE(cookie, std::string::npos) << text;
  EXPECT_LT(zeta, alpha);
  EXPECT_LT(alpha, empty);
  EXPECT_LT(empty, cookie);
  EXPECT_EQ(text.find("X-Zeta: 1"), std::string::npos);
}

TEST(WebRequest, RefusesMalformedHeadersAndChangesAfterSend) {
  auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/");
  // A blank is not allowed in a header name, and a line break in a value would start a second
  // header on the wire. Both are refused when set, before anything is sent.
  EXPECT_THROW(r->SetRequestHeader("Bad Name", "v"), std::invalid_argument);
  EXPECT_THROW(r->SetRequestHeader("X-Ok", "a\r\nX-Injected: 1"), std::invalid_argument);
  r->Send();
  // The settings are closed as soon as Send was called, even though the client has not been polled
  // yet.
  EXPECT_THROW(r->SetRequestHeader("X-Late", "v"), std::logic_error);
  EXPECT_THROW(r->SetTimeout(1s), std::logic_error);
  // Polls the request to its end, so that it is not left running in the client the tests share.
  ASSERT_TRUE(Wait(*r));
}

TEST(WebRequest, TimeOutsEndWithAConnectionError) {
  nettest::TestServer server;
  server.http.Get("/slow", [&server](const httplib::Request&, httplib::Response& res) {
    server.hold.Wait(5s);
    res.set_content("late", "text/plain");
  });
  AddStallRoute(server);
  server.Start();

  auto start = std::chrono::steady_clock::now();
  auto slow = WebRequest::Get(server.Url("/slow"));
  // Two different limits: this one covers the whole request, which gets no answer within 200 ms.
  // The other one ends a transfer that stays below 1000 bytes per second for 1 s, which is what
  // happens after the ten bytes of "/stall".
  slow->SetTimeout(200ms);
  auto stall = WebRequest::Get(server.Url("/stall"));
  stall->SetLowSpeedTimeout(1000, 1s);
  slow->Send();
  stall->Send();
  // Waiting for both in one poll lets the two limits run side by side, so the time measured is
  // about that of the longer one.
  ASSERT_TRUE(Client::Instance().PollUntil([&] { return slow->IsDone() && stall->IsDone(); }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // the server holds its answers for 5 s

  EXPECT_EQ(slow->GetResult(), Result::ConnectionError);
  // "/slow" sends nothing before its gate opens, so not even headers are in when the time runs
  // out.
  EXPECT_FALSE(slow->HeadersReceived());
  EXPECT_NE(slow->Error().find("timed out"), std::string::npos) << slow->Error();

  EXPECT_EQ(stall->GetResult(), Result::ConnectionError);
  EXPECT_TRUE(stall->HeadersReceived());  // the answer began, then stalled
  EXPECT_EQ(stall->ResponseCode(), 200);
  // What had arrived before the stall still counts, although the request as a whole failed.
  EXPECT_EQ(stall->DownloadedBytes(), 10u);
}

TEST(WebRequest, AWaitThatIsNotSatisfiedLastsItsWholeLimit) {
  // Also below a millisecond left: the rest is waited, not given up (nor spun).
  for (auto limit : {1ms, 3ms}) {
    // The clock is read before the call, so a wait that keeps to its limit can never measure as
    // shorter than that.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Client::Instance().PollUntil([] { return false; }, limit));
    EXPECT_GE(std::chrono::steady_clock::now() - start, limit) << limit.count() << " ms";
  }
}

TEST(WebRequest, FileHandlerWritesTheBodyAndReportsWriteFailures) {
  const auto blob = Pattern(256 * 1024);
  nettest::TestServer server;
  server.http.Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(blob.begin(), blob.end()), "application/octet-stream");
  });
  server.http.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  server.http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such file", "text/plain");
  });
  server.Start();
  testsupport::TempDir dir;

  // Downloads a route into a file and returns the finished request. The result is left to the
  // caller, as some of the calls are meant to fail.
  auto fetch = [&](const std::string& path, const std::string& file) {
    auto r = WebRequest::Get(server.Url(path));
    r->SetDownloadHandler(std::make_shared<DownloadHandlerFile>(file));
    r->Send();
    EXPECT_TRUE(Wait(*r));
    return r;
  };

  // Overwrites a longer file whole.
  ASSERT_TRUE(engine::files::WriteAllBytes(dir / "out.bin", Pattern(300 * 1024)));
  auto r = fetch("/blob", dir / "out.bin");
  EXPECT_EQ(r->GetResult(), Result::Success);
  EXPECT_EQ(r->DownloadedBytes(), blob.size());
  // The body went to the file, so the request keeps no copy in memory, yet the byte count is still
  // right.
  EXPECT_TRUE(r->Data().empty());
  EXPECT_EQ(engine::files::ReadAllBytes(dir / "out.bin"), blob);

  auto e = fetch("/empty", dir / "empty.bin");
  EXPECT_EQ(e->GetResult(), Result::Success);
  // The file has to appear even though not one body byte arrives, so creating it cannot hang on
  // the first write.
  EXPECT_TRUE(engine::files::FileExists(dir / "empty.bin"));
  EXPECT_EQ(engine::files::FileLength(dir / "empty.bin"), 0);

  auto nf = fetch("/missing", dir / "err.bin");
  EXPECT_EQ(nf->GetResult(), Result::ProtocolError);
  EXPECT_EQ(nf->ResponseCode(), 404);
  // The body of an error answer is written as well. That a file exists therefore says nothing
  // about success; the result has to be checked.
  EXPECT_EQ(engine::files::ReadAllText(dir / "err.bin"), "no such file");

  struct Failure {
    const char* name;
    std::string path;
  };
  // "/dev/full" can be opened but refuses each write for lack of space, while the other two paths
  // cannot be opened for writing at all. Both kinds must end as DataProcessingError, apart from
  // network and HTTP errors.
  for (const Failure& f : {Failure{"device full", "/dev/full"}, Failure{"no folder", dir / "nope/out.bin"},
                           Failure{"folder in the way", dir.path()}}) {
    SCOPED_TRACE(f.name);
    auto w = fetch("/blob", f.path);
    EXPECT_EQ(w->GetResult(), Result::DataProcessingError);
    EXPECT_FALSE(w->Error().empty());
  }
}

TEST(WebRequest, HeadGetsHeadersWithoutBody) {
  nettest::TestServer server;
  server.http.Get("/blob", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "application/octet-stream");
  });
  server.Start();
  // cpp-httplib answers HEAD from its GET routes, so Content-Length still tells the 4096 bytes a
  // GET would bring, while none are transferred.
  auto r = WebRequest::Head(server.Url("/blob"));
  r->Send();
  ASSERT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);
  EXPECT_EQ(r->GetResponseHeader("Content-Length"), "4096");
  EXPECT_EQ(r->DownloadedBytes(), 0u);
  EXPECT_EQ(r->Text(), "");
}

// Headers are visible while the body is still coming; Abort settles at once and the done
// callback follows from the next Poll, once.
TEST(WebRequest, ProgressThenAbort) {
  nettest::TestServer server;
  AddStallRoute(server);
  server.Start();

  auto r = WebRequest::Get(server.Url("/stall"));
  int calls = 0;
  r->SetDoneCallback([&](WebRequest& done) {
    ++calls;
    EXPECT_EQ(&done, r.get());
  });
  // The client is shared by the tests, so the count is compared with its value from before, not
  // with zero.
  const size_t activeBefore = Client::Instance().ActiveCount();
  r->Send();
  // Ten bytes are all the route sends before it waits at the gate, so from here on the request is
  // certain to be under way.
  ASSERT_TRUE(Client::Instance().PollUntil([&] { return r->DownloadedBytes() >= 10; }, 10s));
  EXPECT_FALSE(r->IsDone());
  EXPECT_EQ(r->GetResult(), Result::InProgress);
  EXPECT_TRUE(r->HeadersReceived());
  EXPECT_EQ(r->ResponseCode(), 200);
  EXPECT_EQ(r->Text(), "0123456789");

  r->Abort();
  EXPECT_TRUE(r->IsDone());
  // An abort shares its result with real connection failures; the error text is what tells them
  // apart.
  EXPECT_EQ(r->GetResult(), Result::ConnectionError);
  EXPECT_EQ(r->Error(), "Request aborted");
  EXPECT_EQ(Client::Instance().ActiveCount(), activeBefore);
  // Abort itself must not run the callback, so code that aborts is not re-entered from within that
  // call.
  EXPECT_EQ(calls, 0);
  Client::Instance().Poll();
  EXPECT_EQ(calls, 1);
  // Aborting a finished request changes nothing and does not bring the callback back.
  r->Abort();
  Client::Instance().Poll();
  EXPECT_EQ(calls, 1);

  // Aborted before it was sent: Send does nothing.
  auto early = WebRequest::Get(server.Url("/stall"));
  early->Abort();
  early->Send();
  // The abort already settled the request, so the later Send neither restarts it nor adds it to
  // the active ones.
  EXPECT_EQ(early->GetResult(), Result::ConnectionError);
  EXPECT_EQ(Client::Instance().ActiveCount(), activeBefore);
}

TEST(WebRequest, DoneCallbackRunsOnThePollingThreadEvenWhenSetLate) {
  tools::portal::PortalServer portal;
  ASSERT_TRUE(portal.Start());
  auto r = WebRequest::Get(portal.BaseUrl() + "/geolocation");
  r->Send();
  ASSERT_TRUE(Wait(*r));
  int calls = 0;
  std::thread::id ranOn;
  // The request is already done here. Setting the callback must not run it on the spot: the next
  // Poll does, and the one after that must not repeat it.
  r->SetDoneCallback([&](WebRequest&) {
    ++calls;
    ranOn = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0);
  Client::Instance().Poll();
  Client::Instance().Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Four requests meet at a barrier on the server: they only all succeed when they run at once.
TEST(WebRequest, SeveralRequestsRunAtOnce) {
  constexpr int kCount = 4;
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  nettest::TestServer server;
  server.http.Get("/meet", [&](const httplib::Request& req, httplib::Response& res) {
    // wait_for gives the lock up while it waits, so the other handlers can get in and count
    // themselves. The fourth arrival satisfies the condition, and its notify_all wakes the three
    // before it.
    std::unique_lock lock(m);
    ++arrived;
    cv.notify_all();
    // If the client sent one request after another, the first would wait out its 5 s and answer "
    // alone".
    bool together = cv.wait_for(lock, 5s, [&] { return arrived >= kCount; });
    res.set_content(req.get_param_value("id") + (together ? " together" : " alone"), "text/plain");
  });
  server.Start();

  std::vector<std::shared_ptr<WebRequest>> requests;
  int callbacks = 0;
  for (int i = 0; i < kCount; ++i) {
    auto r = WebRequest::Get(server.Url("/meet?id=" + std::to_string(i)));
    // A plain int is enough, as the callbacks run inside PollUntil on this thread.
    r->SetDoneCallback([&](WebRequest&) { ++callbacks; });
    r->Send();
    requests.push_back(r);
  }
  ASSERT_TRUE(Client::Instance().PollUntil([&] { return callbacks == kCount; }, 10s));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(requests[i]->GetResult(), Result::Success);
    // The id in the answer also shows that no request received the body meant for another.
    EXPECT_EQ(requests[i]->Text(), std::to_string(i) + " together");
  }
}

TEST(WebRequest, ReadsFileUrls) {
  testsupport::TempDir dir;
  // 70000 bytes are more than 64 KiB, so a read that stops at a buffer of that size would show.
  auto bytes = Pattern(70000);
  ASSERT_TRUE(engine::files::WriteAllBytes(dir / "pano.jpg", bytes));

  auto r = WebRequest::Get("file://" + (dir / "pano.jpg"));
  r->Send();
  ASSERT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);
  EXPECT_EQ(r->Data(), bytes);
  // A file has no HTTP status, so the code stays 0 even on success, while the headers count as
  // received. Callers that may be given file URLs should go by GetResult, not by a code of 200.
  EXPECT_EQ(r->ResponseCode(), 0);
  EXPECT_TRUE(r->HeadersReceived());

  auto missing = WebRequest::Get("file://" + (dir / "none.jpg"));
  missing->Send();
  ASSERT_TRUE(Wait(*missing));
  // With no status to report, a missing file is a ConnectionError and not the ProtocolError that
  // an HTTP 404 gives.
  EXPECT_EQ(missing->GetResult(), Result::ConnectionError);
  EXPECT_FALSE(missing->HeadersReceived());
  EXPECT_FALSE(missing->Error().empty());
}
