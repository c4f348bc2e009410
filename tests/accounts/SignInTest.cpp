// The device sign-in, the renewal rule and sign-out, against the local portal.
#include <chrono>
#include <optional>
#include <string>

#include "AccountsFixture.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "records/LoginPlugin/UserInfo.h"

using Varnok::DeviceAuthRequest;
using Varnok::LogInData;
using Varnok::UserAuthenticator;
using Varnok::UserInfo;
using tools::portal::CannedResponse;
using tools::portal::Fault;
using tools::portal::PortalServer;

namespace {

// Fixture that signs in through one authenticator and counts its three events. The counters are
// members, so a test that signs in more than once must set finished, succeeded and failed back to
// 0 first: SignIn waits for succeeded + failed to exceed 0, and an old count would already satisfy
// that.
class SignInTest : public AccountsTest {
 public:
  // The argument is the time limit in seconds; the time-out test builds its own authenticator with
  // 3 so it need not wait for 120.
  std::shared_ptr<UserAuthenticator> auth = std::make_shared<UserAuthenticator>(120);
  int finished = 0, succeeded = 0, failed = 0;
  int32_t failCode = 0;
  std::string failMessage;

  void SetUp() override {
    AccountsTest::SetUp();
    auth->AuthenticationFinished += [this] { ++finished; };
    auth->AuthenticationSucceeded += [this] {
      // The finish is counted before the outcome, so inside this handler finished is one ahead: 1
      // == 0 + 0 + 1 on a first sign-in. An outcome raised first gives 0 against 1, and a second
      // outcome for the same finish gives 1 against 2, so both mistakes fail here.
      EXPECT_EQ(finished, succeeded + failed + 1) << "Finished comes first";
      ++succeeded;
    };
    auth->AuthenticationFailed += [this](int32_t code, const std::string& message) {
      EXPECT_EQ(finished, succeeded + failed + 1) << "Finished comes first";
      ++failed, failCode = code, failMessage = message;
    };
  }
  // Returns false when neither outcome arrives within the step limit, which is why callers assert
  // on it before they read the counters. True means only that the sign-in ended, not that it
  // succeeded.
  bool SignIn(const std::string& login) {
    auth->Authenticate(std::make_shared<DeviceAuthRequest>(login));
    return StepUntil([&] { return succeeded + failed > 0; }, 60 * 200);
  }
  // Pairs through the portal the way a person would.
  std::string Pair() {
    // Optionals keep "not raised yet" apart from an empty string, so the waits below end on the
    // event itself. Both handlers write to these locals by reference and must not run once Pair
    // has returned.
    std::optional<std::string> code, id;
    Varnok::PairDeviceController::E_PairingCodeReceived += [&](const std::string& c) { code = c; };
    Varnok::PairDeviceController::E_OnLoginSuccess += [&](const LogInData& d) { id = d.PrimaryCredential; };
    Varnok::PairDeviceController::PairDevice();
    EXPECT_TRUE(StepUntil([&] { return code.has_value(); }));
    // EXPECT is used because ASSERT needs a function returning void. After a failed wait the code
    // goes on, and value_or keeps it from reading an empty optional; the caller then gets an empty
    // id.
    EXPECT_TRUE(portal.ApprovePairingCode(code.value_or("")));
    EXPECT_TRUE(StepUntil([&] { return id.has_value(); }, 60 * 20));
    Varnok::PairDeviceController::Reset();
    return id.value_or("");
  }
};

// Follows one session from pairing to use: the form that is posted, the user and cookie that are
// stored, then the cookie that a later portal request sends.
TEST_F(SignInTest, APairedDeviceSignsInAndTheGalleryRequestCarriesTheCookie) {
  const std::string publicId = Pair();
  ASSERT_TRUE(SignIn(publicId));
  ASSERT_EQ(succeeded, 1) << failMessage;
  EXPECT_FALSE(auth->IsAuthenticating());

  auto form = RequestsTo("/restLogin").at(0);
  // rfind with position 0 can match only at the start, so this is a prefix test. It fixes the
  // order of the form fields and leaves the value of appInstanceId open.
  EXPECT_EQ(form.body.rfind("authType=DeviceAuth&login=" + publicId + "&operatingSystem=ANDROID&platform=CBD&appInstanceId=", 0),
            0u)
      << form.body;
  EXPECT_FALSE(form.Header("X-API-KEY")) << "the sign-in carries no portal headers";

  ASSERT_TRUE(UserInfo::HasLiveInstance());
  EXPECT_EQ(UserInfo::Instance()->Source, UserInfo::UserInfoSource::Login);
  EXPECT_EQ(engine::PlayerPrefs::GetString(UserAuthenticator::USERNAME_PREFS_KEY), "Demo User");
  ASSERT_EQ(portal.ActiveSessions().size(), 1u);
  // The cookie is stored with its attributes, but the gallery request below sends only the name
  // and value: "JSESSIONID=abc; Path=/; HttpOnly" in storage goes out as "JSESSIONID=abc".
  const std::string cookie = "JSESSIONID=" + portal.ActiveSessions()[0] + "; Path=/; HttpOnly";
  EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), cookie);
  EXPECT_TRUE(UserAuthenticator::LastConnectionTime());

  auto gallery = Varnok::PortalAPI::GetGalleriesJSON(std::nullopt, engine::CancellationToken::None());
  ASSERT_TRUE(Finish(gallery));
  EXPECT_EQ(RequestsTo("/galleries").at(0).Header("COOKIE"), "JSESSIONID=" + portal.ActiveSessions()[0]);
}

// Every row is answered with HTTP 200, so the outcome depends only on the body: its StatusCode,
// whether it has a user record, and that user's status.
TEST_F(SignInTest, AnswersSortIntoSuccessAndFailures) {
  // The placeholders stand without quotes because raw JSON text replaces them: null goes in as it
  // is, while a string must bring its own quotes.
  const std::string user = R"({"Name":"ann","UserFullName":%FULL%,"UserStatus":%STATUS%,"PublicId":"p"})";
  auto answer = [&](int code, const char* full, const char* status, bool withUser = true) {
    std::string u = user;
    // 6 and 8 are the lengths of the placeholders themselves; renaming one means changing its
    // number, or part of it stays in the JSON.
    u.replace(u.find("%FULL%"), 6, full);
    u.replace(u.find("%STATUS%"), 8, status);
    return std::string(R"({"StatusCode":)") + std::to_string(code) + R"(,"Message":"portal says no","SessionId":"S1")" +
           (withUser ? ",\"UserInfo\":" + u : std::string()) + "}";
  };
  struct Case {
    const char* name;
    std::string body;
    bool success;
    // Expected failure code, taken from the StatusCode in the body. A missing user or a suspended
    // one therefore fails with 200. Success rows leave it at 0 and it is not compared.
    int32_t code;
    std::string storedName;  // on success
  };
  // An empty status counts as active, any full name is preferred to Name, and a null full name
  // falls back to it, which is how the second row stores "ann".
  const Case cases[] = {
      {"active", answer(200, R"("Ann A")", R"("ACTIVE")"), true, 0, "Ann A"},
      {"empty status, no full name", answer(200, "null", R"("")"), true, 0, "ann"},
      {"no user record", answer(200, "null", "null", false), false, 200, ""},
      {"another status", answer(200, "null", R"("SUSPENDED")"), false, 200, ""},
      {"portal failure", answer(500, "null", R"("ACTIVE")"), false, 500, ""},
  };
  for (const auto& c : cases) {
    succeeded = failed = finished = 0;
    // An old cookie is planted for each row so that both results show: success must replace it
    // with S1, and a refusal must remove it.
    UserAuthenticator::SetSessionIdCookie("JSESSIONID=old; Path=/; HttpOnly");
    portal.SetPostResponse("/restLogin", {200, c.body});
    ASSERT_TRUE(SignIn("p")) << c.name;
    EXPECT_EQ(finished, 1) << c.name;
    EXPECT_EQ(succeeded, c.success ? 1 : 0) << c.name;
    if (c.success) {
      EXPECT_EQ(engine::PlayerPrefs::GetString(UserAuthenticator::USERNAME_PREFS_KEY), c.storedName) << c.name;
      EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), "JSESSIONID=S1; Path=/; HttpOnly") << c.name;
    } else {
      EXPECT_EQ(failCode, c.code) << c.name;
      EXPECT_EQ(failMessage, "portal says no") << c.name;
      EXPECT_FALSE(UserAuthenticator::GetSessionIdCookie()) << c.name << ": a refused sign-in deletes the cookie";
    }
  }
}

// With neither Name nor UserFullName in the record the sign-in still succeeds, and a placeholder
// is stored in place of a name.
TEST_F(SignInTest, AUserWithoutAnyNameIsStoredAsQuestionMarks) {
  portal.SetPostResponse("/restLogin", {200, R"({"StatusCode":200,"SessionId":"S","UserInfo":{"UserStatus":"ACTIVE"}})"});
  ASSERT_TRUE(SignIn("p"));
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString(UserAuthenticator::USERNAME_PREFS_KEY), "???");
}

// An unusable answer and an unreachable portal end alike: code -1, one fixed message, and the
// stored user restored as offline. Unlike a refusal by the portal, this leaves the session cookie
// in place.
TEST_F(SignInTest, WithoutAPortalTheStoredUserComesBackForViewingOnly) {
  struct Case {
    const char* name;
    std::function<void()> breakPortal;
  };
  const Case cases[] = {
      {"not JSON", [&] { portal.SetFault("/restLogin", Fault{.nonJson = true}); }},
      {"empty body", [&] { portal.SetPostResponse("/restLogin", {200, ""}); }},
      {"no connection", [&] { PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort())); }},
  };
  for (const auto& c : cases) {
    // These three calls undo what the previous row broke. The gateway address has to be restored
    // as well, since a row may have moved it to a closed port.
    PointGatewayAt(portal.BaseUrl());
    portal.ClearFaults();
    portal.ClearPostResponse("/restLogin");
    succeeded = failed = finished = 0;
    auto stored = std::make_shared<UserInfo>();
    stored->Name = "kept";
    UserInfo::Set(stored);  // stores it
    // Puts a blank user in memory, so the name "kept" can come back only from the preferences. Set
    // also stores what it is given, which overwrites the first record, so the next line writes
    // that record back by hand.
    UserInfo::Set(std::make_shared<UserInfo>());
    engine::PlayerPrefs::SetString(UserInfo::PREFS_KEY, engine::json::ToText(*stored));
    UserAuthenticator::SetSessionIdCookie("JSESSIONID=kept; Path=/; HttpOnly");
    c.breakPortal();
    ASSERT_TRUE(SignIn("p")) << c.name;
    EXPECT_EQ(failed, 1) << c.name;
    EXPECT_EQ(failCode, -1) << c.name;
    EXPECT_EQ(failMessage, "We couldn't connect to the server") << c.name;
    ASSERT_TRUE(UserInfo::HasInstance()) << c.name;
    EXPECT_EQ(UserInfo::Instance()->Name, "kept") << c.name;
    // The stored record was never given a source above, so Login is set as part of the restore.
    EXPECT_EQ(UserInfo::Instance()->Source, UserInfo::UserInfoSource::Login) << c.name;
    EXPECT_TRUE(UserInfo::Instance()->IsOffline) << c.name;
    // HasInstance is true for the offline user while HasLiveInstance is false; code that needs a
    // session has to ask the second.
    EXPECT_FALSE(UserInfo::HasLiveInstance()) << c.name << ": nothing that needs a session treats it as signed in";
    EXPECT_EQ(UserAuthenticator::GetSessionIdCookie(), "JSESSIONID=kept; Path=/; HttpOnly") << c.name;
  }
}

// A refused account status does more than fail the sign-in: it runs the sign-out too, so the saved
// login, user and cookie are all gone afterwards.
TEST_F(SignInTest, AnInactiveAccountSignsOutAndFailsWith401) {
  const std::string publicId = Pair();
  // The login and the cookie are put in place first so that their absence at the end proves
  // something. The account turns inactive only after pairing, which leaves the sign-in as the step
  // that meets it.
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", publicId, ""));
  UserAuthenticator::SetSessionIdCookie("JSESSIONID=x; Path=/; HttpOnly");
  portal.SetAccountStatus("INACTIVE");
  ASSERT_TRUE(SignIn(publicId));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(failCode, 401);
  EXPECT_NE(failMessage.find("inactive"), std::string::npos);
  EXPECT_EQ(RequestsTo("/logout").size(), 1u) << "signed out before the failure";
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_FALSE(LogInData::LoadFromPrefs());
  EXPECT_FALSE(UserAuthenticator::GetSessionIdCookie());
}

// Checks that a time-out is final: it is reported once, and an answer that comes later changes
// nothing.
TEST_F(SignInTest, TheTimeOutReportsOnceAndAbandonsTheRequest) {
  portal.SetFault("/restLogin", Fault{.stallAfter = 0});
  auto shortWait = std::make_shared<UserAuthenticator>(3);
  int ended = 0, failures = 0, successes = 0;
  int32_t code = 0;
  shortWait->AuthenticationFinished += [&] { ++ended; };
  shortWait->AuthenticationSucceeded += [&] { ++successes; };
  shortWait->AuthenticationFailed += [&](int32_t c, const std::string& m) {
    ++failures, code = c;
    EXPECT_EQ(m, "Error: Sign in timeout");
  };
  const double start = Now();
  shortWait->Authenticate(std::make_shared<DeviceAuthRequest>("p"));
  shortWait->Authenticate(std::make_shared<DeviceAuthRequest>("p"));  // dropped: one runs
  ASSERT_TRUE(StepUntil([&] { return failures > 0; }, 60 * 10));
  // The wait is measured on the test's clock and may differ from the 3 s limit by up to 0.2 s.
  EXPECT_NEAR(Now() - start, 3, 0.2);
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(shortWait->IsAuthenticating());
  portal.ClearFaults();  // the stalled answer would now come through
  // Gives a late answer two seconds to arrive. The counts below must still be one finish, one
  // failure and no success, and the single request shows that the second Authenticate call sent
  // nothing.
  StepSeconds(2);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(RequestsTo("/restLogin").size(), 1u);
}

TEST_F(SignInTest, RenewalIsAllowedUpTo31DaysAfterTheLastSignIn) {
  using namespace std::chrono;
  // A whole number of seconds, so the equality check on the stored time does not depend on
  // fractions surviving storage.
  const auto t0 = system_clock::from_time_t(1798000000);
  auto now = t0;
  // The lambda reads now by reference, so each assignment to now below moves the time that the
  // renewal rule sees.
  UserAuthenticator::Now = [&] { return now; };
  EXPECT_TRUE(UserAuthenticator::VerifyLastConnectionTime()) << "nothing stored";

  const std::string publicId = Pair();
  ASSERT_TRUE(SignIn(publicId));
  ASSERT_EQ(succeeded, 1);
  ASSERT_EQ(UserAuthenticator::LastConnectionTime(), t0);
  // The limit is inclusive: 31 days are 44640 minutes and pass, 44641 do not. The last row goes
  // back to 0 and passes again, which shows that a refused check leaves the stored time alone.
  for (auto [after, allowed] : {std::pair<minutes, bool>{hours(24 * 31), true},
                                std::pair<minutes, bool>{hours(24 * 31) + minutes(1), false},
                                std::pair<minutes, bool>{hours(0), true}}) {
    now = t0 + after;
    EXPECT_EQ(UserAuthenticator::VerifyLastConnectionTime(), allowed) << after.count();
  }
  // A renewal after 31 days signs in again and moves the time on.
  now = t0 + hours(24 * 32);
  EXPECT_FALSE(UserAuthenticator::VerifyLastConnectionTime());
  succeeded = failed = finished = 0;
  // The 31-day rule does not block an explicit sign-in, and its success stores the new time, so
  // the check passes again.
  ASSERT_TRUE(SignIn(publicId));
  EXPECT_EQ(UserAuthenticator::LastConnectionTime(), now);
  EXPECT_TRUE(UserAuthenticator::VerifyLastConnectionTime());
  // Text that cannot be parsed refuses renewal, whereas a missing value, checked at the top of
  // this test, allows it.
  engine::PlayerPrefs::SetString(UserAuthenticator::LAST_CONNECTION_TIME_PREFS_KEY, "yesterday-ish");
  EXPECT_FALSE(UserAuthenticator::VerifyLastConnectionTime()) << "unparsable";
}

TEST_F(SignInTest, SignOutEndsThePortalSessionAndClearsTheDevice) {
  const std::string publicId = Pair();
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", publicId, ""));
  ASSERT_TRUE(SignIn(publicId));
  ASSERT_EQ(portal.ActiveSessions().size(), 1u);
  // Read before signing out, because the session list is empty afterwards. The logout request must
  // carry this cookie, so it has to be built before the device forgets the cookie.
  const std::string cookie = "JSESSIONID=" + portal.ActiveSessions()[0];

  auto signOut = UserAuthenticator::SignOut();  // no login controller in this scene: runs directly
  ASSERT_TRUE(Finish(signOut));
  EXPECT_EQ(RequestsTo("/logout").at(0).Header("COOKIE"), cookie);
  EXPECT_TRUE(portal.ActiveSessions().empty());
  EXPECT_FALSE(UserInfo::HasInstance());
  EXPECT_FALSE(UserAuthenticator::GetSessionIdCookie());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(UserAuthenticator::USERNAME_PREFS_KEY));
  EXPECT_FALSE(LogInData::LoadFromPrefs());
}

// The portal's answer decides only the result and the report. The local state is cleared in every
// row, and the task completes even without a connection.
TEST_F(SignInTest, SignOutClearsTheDeviceEvenWhenThePortalFails) {
  std::vector<std::string> reported;
  // Subscribed once for all rows, so reported has to be cleared in each; otherwise the third row
  // would count two failures.
  UserAuthenticator::E_PortalSignOutFailed += [&](const std::string& why) { reported.push_back(why); };
  struct Case {
    const char* name;
    std::function<void()> breakPortal;
    bool portalFails;
  };
  const Case cases[] = {
      {"portal answers", [] {}, false},
      {"portal error", [&] { portal.SetFault("/logout", Fault{.status = 500}); }, true},
      {"no connection", [&] { PointGatewayAt("http://127.0.0.1:" + std::to_string(ClosedPort())); }, true},
  };
  for (const auto& c : cases) {
    PointGatewayAt(portal.BaseUrl());
    portal.ClearFaults();
    reported.clear();
    // Everything the sign-out clears is filled in again for each row, since the previous row left
    // it empty and the checks below would then pass without any clearing.
    UserInfo::Set(std::make_shared<UserInfo>());
    UserAuthenticator::SetSessionIdCookie("JSESSIONID=z; Path=/; HttpOnly");
    engine::PlayerPrefs::SetString(UserAuthenticator::USERNAME_PREFS_KEY, "Ann");
    engine::PlayerPrefs::SetString(UserAuthenticator::AUTH_PROVIDER_KEY, "x");
    LogInData::SaveInPrefs(LogInData(0, 0, "", "", "p", ""));
    c.breakPortal();
    auto signOut = UserAuthenticator::SignOutAllAccounts();
    ASSERT_TRUE(Finish(signOut)) << c.name;
    // True only when the portal took the sign-out; a failure gives false and exactly one report.
    EXPECT_EQ(signOut.Result(), !c.portalFails) << c.name;
    EXPECT_EQ(reported.size(), c.portalFails ? 1u : 0u) << c.name;
    EXPECT_FALSE(UserInfo::HasInstance()) << c.name;
    EXPECT_FALSE(UserAuthenticator::GetSessionIdCookie()) << c.name;
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(UserAuthenticator::USERNAME_PREFS_KEY)) << c.name;
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(UserAuthenticator::AUTH_PROVIDER_KEY)) << c.name;
    EXPECT_FALSE(LogInData::LoadFromPrefs()) << c.name;
  }
}

}  // namespace
