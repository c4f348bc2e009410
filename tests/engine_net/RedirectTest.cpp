/*
 * Sends requests through chains of redirects on two loopback servers and checks where they end,
 * with which method and body, and with which headers. The fixture's handlers run on server threads
 * and record hops and echoed requests under one mutex, and the tests read them back through locked
 * copies. Both records grow during a test, so the tests look at differences or at the last entry.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "TestServers.h"

using namespace engine::http;
using namespace std::chrono_literals;
using nettest::Wait;

namespace {

struct Seen {
  std::string method;
  std::string body;
  httplib::Headers headers;
};

// "/hop/N" redirects to "/hop/N-1" until "/hop/0" answers "end"; "/echo" keeps what it got.
class Redirects : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both servers record "/echo" into the same list, so a test finds the final request in one
    // place whichever host it reached.
    for (auto* server : {&a_, &b_}) {
      auto echo = [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_);
        seen_.push_back({req.method, req.body, req.headers});
        res.set_content("echo", "text/plain");
      };
      server->http.Get("/echo", echo);
      server->http.Post("/echo", echo);
    }
    a_.http.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      {
        std::lock_guard lock(m_);
        // The final "/hop/0" counts too: a full walk from "/hop/3" adds 4.
        ++hops_;
      }
      if (n == 0) return res.set_content("end", "text/plain");
      res.set_redirect("/hop/" + std::to_string(n - 1), 302);
    });
    a_.http.Post("/see-other", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 303); });
    a_.http.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 301); });
    a_.http.Post("/temporary", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
    a_.http.Get("/near", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 302); });
    a_.http.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
      // Another host name and another port than a_, although both lead to this machine. The port
      // is read when the request comes in, by which time b_ has started.
      res.set_redirect("http://localhost:" + std::to_string(b_.Port()) + "/echo", 302);
    });
    a_.http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname", 302);
    });
    a_.Start();
    b_.Start();
  }

  std::vector<Seen> SeenRequests() {
    std::lock_guard lock(m_);
    return seen_;
  }
  int Hops() {
    std::lock_guard lock(m_);
    return hops_;
  }

  nettest::TestServer a_, b_;
  std::mutex m_;
  std::vector<Seen> seen_;
  int hops_ = 0;
};

}  // namespace

// Starting at "/hop/3", a limit of 2 follows to "/hop/2" and "/hop/1", and the 302 from there,
// pointing at "/hop/0", is the final answer. A limit of 3 reaches "/hop/0" and its "end".
TEST_F(Redirects, FollowedUpToTheLimitThenTheNextAnswerIsFinal) {
  struct Case {
    int limit;  // -1: the default
    int64_t code;
    std::optional<std::string> location;
    std::string body;
  };
  const Case cases[] = {
      {0, 302, "/hop/2", ""},
      {2, 302, "/hop/0", ""},
      {3, 200, std::nullopt, "end"},
      {-1, 200, std::nullopt, "end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const int hopsBefore = Hops();
    auto r = WebRequest::Get(a_.Url("/hop/3"));
    if (c.limit >= 0) r->SetRedirectLimit(c.limit);
    r->Send();
    ASSERT_TRUE(Wait(*r));
    // Running out of redirects is no error: the last 302 is handed over as a Success with its
    // Location.
    EXPECT_EQ(r->GetResult(), Result::Success);
    EXPECT_EQ(r->ResponseCode(), c.code);
    EXPECT_EQ(r->GetResponseHeader("Location"), c.location);
    EXPECT_EQ(r->Text(), c.body);  // bodies of followed redirects are dropped
    // One request for the start plus one for each redirect followed: limit 2 gives min(2, 3) + 1 =
    // 3, the default gives 3 + 1 = 4.
    EXPECT_EQ(Hops() - hopsBefore, (c.limit < 0 ? 3 : std::min(c.limit, 3)) + 1);
  }
}

// After 303 and 301 the POST goes on as a GET without its body, while 307 repeats both method and
// body.
TEST_F(Redirects, MethodAfterARedirectFollowsTheStatus) {
  struct Case {
    const char* path;
    const char* method;
    const char* body;
  };
  for (const Case& c : {Case{"/see-other", "GET", ""}, Case{"/moved", "GET", ""},
                        Case{"/temporary", "POST", "a=1&b=2"}}) {
    SCOPED_TRACE(c.path);
    auto r = WebRequest::PostForm(a_.Url(c.path), {{"a", "1"}, {"b", "2"}});
    r->Send();
    ASSERT_TRUE(Wait(*r));
    EXPECT_EQ(r->GetResult(), Result::Success);
    EXPECT_EQ(r->Text(), "echo");
    auto seen = SeenRequests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, c.method);
    EXPECT_EQ(seen.back().body, c.body);
  }
}

TEST_F(Redirects, IdentityHeadersStayWithTheOriginalHost) {
  // Returns the headers that "/echo" saw last. The names are set in mixed case, so holding them
  // back for another host must not depend on their spelling.
  auto send = [&](const std::string& path) {
    auto r = WebRequest::Get(a_.Url(path));
    r->SetRequestHeader("X-API-KEY", "k");
    r->SetRequestHeader("X-QUILLO-APP-ID", "app");
    r->SetRequestHeader("x-quillo-app-maxres", "4096");
    r->SetRequestHeader("COOKIE", "session=1");
    r->SetRequestHeader("X-Other", "kept");
    r->Send();
    EXPECT_TRUE(Wait(*r));
    EXPECT_EQ(r->Text(), "echo");
    auto seen = SeenRequests();
    return seen.empty() ? httplib::Headers() : seen.back().headers;
  };

  auto near = send("/near");
  EXPECT_EQ(near.count("X-API-KEY"), 1u);
  EXPECT_EQ(near.count("X-QUILLO-APP-ID"), 1u);
  // httplib::Headers compares names without case, so the lower-case name set above is found here,
  // and "COOKIE" as "Cookie" below.
  EXPECT_EQ(near.count("X-QUILLO-APP-MAXRES"), 1u);
  EXPECT_EQ(near.count("Cookie"), 1u);
  EXPECT_EQ(near.count("X-Other"), 1u);

  auto away = send("/away");
  EXPECT_EQ(away.count("X-API-KEY"), 0u);
  EXPECT_EQ(away.count("X-QUILLO-APP-ID"), 0u);
  EXPECT_EQ(away.count("X-QUILLO-APP-MAXRES"), 0u);
  EXPECT_EQ(away.count("Cookie"), 0u);
  // An ordinary header still travels to the other host; just the identifying ones are dropped.
  EXPECT_EQ(away.count("X-Other"), 1u);
}

// Following such a target would let a server make the client read a local file. The 302 itself
// becomes the answer, with its Location untouched.
TEST_F(Redirects, OnlyHttpTargetsAreFollowed) {
  auto r = WebRequest::Get(a_.Url("/to-file"));
  r->Send();
  ASSERT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);
  EXPECT_EQ(r->ResponseCode(), 302);
  EXPECT_EQ(r->GetResponseHeader("Location"), "file:///etc/hostname");
}
