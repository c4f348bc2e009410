// The invite status on the stepped clock, and deep links resolved through the local portal.
#include <optional>
#include <string>

#include "AccountsFixture.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/links/DeepLink.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "engine/platform/DynamicLinks.h"

using Varnok::DeepLink;
using Varnok::DynamicLinkInvitesController;
using Varnok::LogInData;
using engine::platform::DynamicLinks;
using engine::platform::LinkMatchStrength;
using tools::portal::Fault;

namespace {

// Starts the invite receiver by hand, so a test can set the platform flag, the launch key or an
// early link before the receiver looks at them.
class InviteStatusTest : public AccountsTest {
 public:
  // The outer optional tells whether the callback has run, the inner one whether it brought a
  // link. A time-out is therefore a set outer value holding an empty inner one, and
  // EXPECT_FALSE(*status) checks the inner.
  std::optional<std::optional<std::string>> status;
  double resolvedAt = -1;

  void StartReceiver() {
    DynamicLinkInvitesController::SubscribeToInviteStatusResolved([this](const std::optional<std::string>& link) {
      status = link;
      resolvedAt = Now();
    });
    // Adding the component is what starts the receiver and its time-out, so times are measured
    // from here.
    engine::Object::Create("DynamicLinkInvitesController")->AddComponent<DynamicLinkInvitesController>();
  }
};

// The wait for a link depends on the start: 2 s as a rule, 15 s for the first launch on iOS, 7 s
// once a link verification was announced.
TEST_F(InviteStatusTest, TheTimeOutsResolveAsNoLink) {
  struct Case {
    const char* name;
    bool ios, launchedBefore, verification;
    double wantSeconds;
  };
  for (const Case& c : {Case{"second launch", false, true, false, 2}, Case{"first launch", false, false, false, 2},
                        Case{"first launch on iOS", true, false, false, 15}, Case{"second launch on iOS", true, true, false, 2},
                        Case{"link verification", false, true, true, 7}}) {
    // Each row needs a start of its own: the engine reset removes the receiver of the row before,
    // and the manual clock is chosen again so that the waits run on stepped time.
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    DynamicLinkInvitesController::Reset();
    status.reset();
    // A finished run leaves this key behind, as the last check of the loop shows. If it stayed,
    // the row "first launch on iOS" would count as a second launch and resolve after 2 s instead
    // of 15.
    engine::PlayerPrefs::DeleteKey(DynamicLinkInvitesController::kWasEverLaunched);
    if (c.launchedBefore) engine::PlayerPrefs::SetInt(DynamicLinkInvitesController::kWasEverLaunched, 1);
    DynamicLinkInvitesController::RunsOnIOS = c.ios;
    // Announced before the receiver starts, so the longer wait is already known when the time-out
    // is chosen.
    if (c.verification) DynamicLinkInvitesController::SignalLinkVerificationStarted();
    const double start = Now();
    StartReceiver();
    // 60 * 20 steps of 1/60 s are 20 s, more than the longest wait of 15 s.
    ASSERT_TRUE(StepUntil([&] { return status.has_value(); }, 60 * 20)) << c.name;
    EXPECT_FALSE(*status) << c.name;
    EXPECT_NEAR(resolvedAt - start, c.wantSeconds, 0.1) << c.name;
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(DynamicLinkInvitesController::kWasEverLaunched)) << c.name;
  }
}

// The weaker link comes at 0.5 s and the perfect one at 1 s, both inside the 2 s wait, so
// resolvedAt must be 1. The weaker one neither resolves the status nor ends the wait.
TEST_F(InviteStatusTest, OnlyAPerfectMatchResolvesWithTheLink) {
  StartReceiver();
  StepSeconds(0.5);
  DynamicLinks::Deliver("https://tour.example/v?galleryId=a", LinkMatchStrength::Strong);
  StepSeconds(0.5);
  EXPECT_FALSE(status) << "a weaker match is ignored";
  DynamicLinks::Deliver("https://tour.example/v?galleryId=b", LinkMatchStrength::Perfect);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, "https://tour.example/v?galleryId=b");
  EXPECT_NEAR(resolvedAt, 1, 0.05);
  StepSeconds(3);  // the time-out ends and changes nothing
  EXPECT_EQ(*status, "https://tour.example/v?galleryId=b");

  // The status is kept after it resolves, so a subscriber needs no step of the engine to get it.
  std::optional<std::string> late;
  DynamicLinkInvitesController::SubscribeToInviteStatusResolved([&](const std::optional<std::string>& l) { late = l; });
  EXPECT_EQ(late, "https://tour.example/v?galleryId=b") << "a late subscriber is called at once";
}

// No step is taken between StartReceiver and the check: a link held from before is handed over
// while the receiver starts. Deliver without a strength counts as a perfect match.
TEST_F(InviteStatusTest, ALinkFromTheCommandLineWaitsForTheReceiver) {
  DynamicLinks::Deliver("https://tour.example/v?galleryId=early");
  StartReceiver();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, "https://tour.example/v?galleryId=early");
}

TEST_F(InviteStatusTest, OnIOSLinksAreIgnored) {
  DynamicLinkInvitesController::RunsOnIOS = true;
  // Marks a second launch, so the wait is 2 s and fits the 5 s limit below. A first launch on iOS
  // would take 15 s.
  engine::PlayerPrefs::SetInt(DynamicLinkInvitesController::kWasEverLaunched, 1);
  StartReceiver();
  DynamicLinks::Deliver("https://tour.example/v?galleryId=a");
  ASSERT_TRUE(StepUntil([&] { return status.has_value(); }, 60 * 5));
  EXPECT_FALSE(*status);
}

// Drives links through the portal. The helpers wait on IsResolvingDeeplink, since a resolution
// runs over several engine steps.
class DeepLinkTest : public AccountsTest {
 public:
  int sets = 0;
  void SetUp() override {
    AccountsTest::SetUp();
    // Subscribed after the base SetUp, because that resets the accounts' state.
    DeepLink::E_Set += [this] { ++sets; };
  }
  // A link stacks unless it says otherwise, so the parameter is added just for the case that must
  // replace the stack.
  static std::string Link(const std::string& id, bool stackable = true) {
    return "https://tours.example/share?galleryId=" + id + "&shareType=Gallery" +
           (stackable ? "" : "&magicLinkStackable=false");
  }
  // True means that the resolution ended within the step limit, not that the link was adopted. A
  // refused link also returns true, so callers check IsSet or errNumber.
  bool Resolve(const std::string& link) {
    DeepLink::SetFresh(link, true);
    return StepUntil([] { return !DeepLink::IsResolvingDeeplink; });
  }
  // Lists the stack from front to back, newest first. A null entry or one without an id stays
  // visible as "null" or "?" instead of shortening the list.
  static std::vector<std::string> StackIds() {
    std::vector<std::string> ids;
    for (auto& q : DeepLink::GetStackedQueries()) ids.push_back(q ? q->Id().value_or("?") : "null");
    return ids;
  }
};

// Follows one link from the invite to the files. The stored pairing is there to be removed:
// adopting a link ends the session with /logout, then asks /galleries and drops the pairing on
// success.
TEST_F(DeepLinkTest, AnInviteLinkIsResolvedStoredAndEntered) {
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "p", ""));
  DeepLink::Initialize();
  // A second subscription would resolve the link twice, which the single E_Set and the single
  // /galleries request below rule out.
  DeepLink::Initialize();  // subscribes once
  DynamicLinkInvitesController::InjectDeepLink(Link("city-walk"));
  EXPECT_TRUE(DeepLink::InviteStatusResolved);
  EXPECT_TRUE(DeepLink::IsResolvingDeeplink) << "set before the status counts as handled";
  ASSERT_TRUE(StepUntil([] { return !DeepLink::IsResolvingDeeplink; }));
  EXPECT_TRUE(DeepLink::IsSet);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(DeepLink::AbsoluteUrl(), Link("city-walk"));
  EXPECT_EQ(DeepLink::ViewableId, "city-walk") << "one gallery and no projects: entered directly";
  EXPECT_EQ(engine::PlayerPrefs::GetString(DeepLink::PREFS_KEY), Link("city-walk"));
  EXPECT_EQ(StackIds(), std::vector<std::string>{"city-walk"});
  EXPECT_TRUE(engine::files::FileExists(DeepLink::TempJsonPath()));
  EXPECT_FALSE(LogInData::LoadFromPrefs()) << "an adopted link unpairs the device";
  EXPECT_EQ(RequestsTo("/logout").size(), 1u) << "any session ends before the link is resolved";
  ASSERT_EQ(RequestsTo("/galleries").size(), 1u);
  // The link's own query is passed on as it stands, so the portal sees the same id and share type.
  EXPECT_EQ(RequestsTo("/galleries")[0].query, "galleryId=city-walk&shareType=Gallery");
  // The copy the synchroniser reads beside the user's galleries.
  EXPECT_TRUE(engine::files::FileExists(Varnok::Directories::USER_GALLERIES() + "city-walk.json"));
}

// The pairing may be dropped only after the portal accepts the link. The 404 here comes before
// that point, so the stored login, the link state and the cache file are left alone.
TEST_F(DeepLinkTest, ARefusedLinkChangesNothingAndKeepsThePairing) {
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "p", ""));
  ASSERT_TRUE(Resolve(Link("no-such-gallery")));
  EXPECT_FALSE(DeepLink::IsSet);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(DeepLink::errNumber, 404);
  EXPECT_TRUE(DeepLink::DoNotAutoEnterTour);
  EXPECT_TRUE(LogInData::LoadFromPrefs()) << "a failed resolution leaves the device paired";
  EXPECT_FALSE(engine::files::FileExists(DeepLink::TempJsonPath()));

  // The next good link is adopted and puts errNumber back to -1, yet the earlier client error
  // still holds back the direct entry, so ViewableId stays empty.
  ASSERT_TRUE(Resolve(Link("outdoors")));
  EXPECT_TRUE(DeepLink::IsSet);
  EXPECT_EQ(DeepLink::errNumber, -1);
  EXPECT_EQ(DeepLink::ViewableId, "") << "no direct entry after a client error in this run";
}

TEST_F(DeepLinkTest, StackableLinksStackAndOthersReplace) {
  ASSERT_TRUE(Resolve(Link("city-walk")));
  ASSERT_TRUE(Resolve(Link("outdoors")));
  EXPECT_EQ(StackIds(), (std::vector<std::string>{"outdoors", "city-walk"}));
  ASSERT_TRUE(Resolve(Link("city-walk")));
  EXPECT_EQ(StackIds(), (std::vector<std::string>{"city-walk", "outdoors"})) << "moved to the front, not doubled";
  ASSERT_TRUE(Resolve(Link("outdoors", false)));
  EXPECT_EQ(StackIds(), std::vector<std::string>{"outdoors"});
  // All four links were adopted, the repeated city-walk included, so E_Set fires for a link
  // already on the stack as well.
  EXPECT_EQ(sets, 4);

  // Damaged stored text reads as an empty stack and does not throw.
  engine::PlayerPrefs::SetString(DeepLink::STACKED_QUERIES_PREFS_KEY, "[{broken");
  EXPECT_TRUE(DeepLink::GetStackedQueries().empty());
}

TEST_F(DeepLinkTest, WithoutAnInviteTheStoredLinkIsRestored) {
  ASSERT_TRUE(Resolve(Link("city-walk")));
  // The next start: a fresh process with the same data folder.
  DeepLink::Reset();
  // Reset also drops the subscribers of E_Set, so the counter is connected again. Had the old
  // subscription survived, sets would reach 2 below.
  DeepLink::E_Set += [this] { ++sets; };
  sets = 0;
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "p", ""));
  // An empty answer means that no invite came, which is the signal to fall back on the link stored
  // by the earlier run.
  DeepLink::OnInviteResponse(std::nullopt);
  EXPECT_TRUE(DeepLink::IsResolvingDeeplink);
  ASSERT_TRUE(StepUntil([] { return !DeepLink::IsResolvingDeeplink; }));
  EXPECT_TRUE(DeepLink::IsSet);
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(DeepLink::AbsoluteUrl(), Link("city-walk"));
  EXPECT_EQ(DeepLink::ViewableId, "city-walk");
  EXPECT_FALSE(LogInData::LoadFromPrefs());

  // An unreadable cached document: nothing restored, the link and the pairing stay stored.
  DeepLink::Reset();
  sets = 0;
  LogInData::SaveInPrefs(LogInData(0, 0, "", "", "p", ""));
  // With /galleries failing, the cached document is what remains to restore from, and the next
  // line makes it unreadable. A failed restore must keep the stored link, so a later start can try
  // again.
  portal.SetFault("/galleries", Fault{.status = 503});
  engine::files::WriteAllText(DeepLink::TempJsonPath(), "{not json");
  DeepLink::OnInviteResponse(std::nullopt);
  ASSERT_TRUE(StepUntil([] { return !DeepLink::IsResolvingDeeplink; }));
  EXPECT_FALSE(DeepLink::IsSet);
  EXPECT_EQ(engine::PlayerPrefs::GetString(DeepLink::PREFS_KEY), Link("city-walk"));
  EXPECT_TRUE(LogInData::LoadFromPrefs());
}

// With nothing stored, the empty invite answer ends the matter: no flag is raised and the portal
// sees no request, not even a logout.
TEST_F(DeepLinkTest, NoStoredLinkMeansNoResolution) {
  DeepLink::OnInviteResponse(std::nullopt);
  EXPECT_FALSE(DeepLink::IsResolvingDeeplink);
  StepSeconds(1);
  EXPECT_FALSE(DeepLink::IsSet);
  EXPECT_TRUE(portal.Requests().empty());
}

// An id becomes a file name in the user's galleries folder. The id ".." would give "...json", or a
// path leading out of the folder, so the document goes to the temporary JSON file alone.
TEST_F(DeepLinkTest, AQueryIdThatNamesNoFileIsNotCached) {
  portal.SetGalleriesDocument(R"({"StatusCode":200,"Projects":[{"Id":"..","Name":"p","Galleries":[]}]})");
  ASSERT_TRUE(Resolve("https://tours.example/share?sharePublicId=..&shareType=Project"));
  ASSERT_TRUE(DeepLink::IsSet);
  // The result is dropped on purpose: the call runs the reading of the stack before the folder is
  // checked for stray files.
  DeepLink::GetStackedQueries();
  EXPECT_TRUE(engine::files::FileExists(DeepLink::TempJsonPath()));
  EXPECT_FALSE(engine::files::FileExists(Varnok::Directories::USER_GALLERIES() + "...json"));
  EXPECT_FALSE(engine::files::FileExists(Varnok::Directories::USER_GALLERIES() + "../.json"));
}

TEST_F(DeepLinkTest, RemoveLockWithoutALinkDoesNothing) {
  // A present user shows whether RemoveLock acted: with no link set it must return without
  // clearing it.
  Varnok::UserInfo::Set(std::make_shared<Varnok::UserInfo>());
  DeepLink::RemoveLock();
  EXPECT_TRUE(Varnok::UserInfo::HasInstance());
}

}  // namespace
