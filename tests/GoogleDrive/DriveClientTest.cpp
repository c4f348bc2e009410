#include "DriveFixture.h"

namespace drivetest {
namespace {

using Exception = GoogleDrive::Exception;

// Gives the operation's exception, or records a test failure and returns a static placeholder with
// code 999, so the caller's next checks fail instead of dereferencing null. The reference comes
// from the operation, so callers that pass a temporary read it within the same expression.
const Exception& Failure(const GoogleDrive::DriveRoutine& op) {
  static const Exception none(999, "no failure");
  const Exception* e = GoogleDrive::GetException(op);
  EXPECT_NE(e, nullptr);
  return e ? *e : none;
}

TEST_F(DriveTest, FirstStartWithNothingStoredAsksWithAnEmptyRefreshTokenAndStaysUnauthorized) {
  StartServer();
  GoogleDrive drive;
  auto init = Run(drive.Initialize());
  EXPECT_FALSE(drive.IsAuthorized());
  EXPECT_EQ(server.LastQuery("GET", "/atforrt"), "rt=");
  // The service names its error as plain text without a number, which gives code -1 and the text
  // as message.
  EXPECT_EQ(Failure(init).Code, -1);
  EXPECT_EQ(Failure(init).Message, "invalid_grant");
  EXPECT_FALSE(drive.AccessToken());
}

TEST_F(DriveTest, ProvidedCredentialsWithoutExpiryNeverRefreshAndAreStoredEncrypted) {
  StartServer();
  // The empty expiry is read as TimePoint::max, so the token never counts as expired and no
  // refresh is requested.
  GiveToken("token-A", "");
  GoogleDrive drive;
  Run(drive.Initialize());
  EXPECT_TRUE(drive.IsAuthorized());
  EXPECT_EQ(CountRequests("GET /atforrt"), 0);
  EXPECT_EQ(drive.TokenExpirationDate(), GoogleDrive::TimePoint::max());
  EXPECT_EQ(engine::SecurePrefs::GetString(GoogleDrive::ACCESS_TOKEN_KEY), "token-A");
  EXPECT_EQ(engine::SecurePrefs::GetString(GoogleDrive::REFRESH_TOKEN_KEY), "refresh-1");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(GoogleDrive::ACCESS_TOKEN_KEY));
  EXPECT_EQ(engine::PlayerPrefs::GetString(GoogleDrive::USER_ACCOUNT_KEY), "device@example.com");
  // TimePoint::max is stored as the last second of the year 9999, and ParseDate turns that text
  // back into max.
  EXPECT_EQ(engine::PlayerPrefs::GetString(GoogleDrive::TOKEN_EXPIRATION_DATE_KEY), "9999-12-31T23:59:59Z");
  // Neither store file holds a token in the clear.
  for (const auto& path : {engine::PlayerPrefs::FilePath(), engine::SecurePrefs::FilePath()}) {
    // A store file that cannot be read counts as empty text here.
    auto text = engine::files::ReadAllText(path).value_or("");
    EXPECT_EQ(text.find("token-A"), std::string::npos) << path;
    EXPECT_EQ(text.find("refresh-1"), std::string::npos) << path;
  }
}

TEST_F(DriveTest, CredentialsBridgeReadsThePlugInOnce) {
  struct Case {
    std::string refresh, expected;
  };
  // Each %2F in the refresh token becomes a slash, so 1%2F%2Fabc%2Fd gives 1//abc/d; text without
  // it passes unchanged. Credentials takes its values during construction, so each case writes the
  // file first and then builds a new object.
  for (const Case& c : {Case{"1%2F%2Fabc%2Fd", "1//abc/d"}, Case{"plain", "plain"}, Case{"", ""}}) {
    WriteCredentials({{"accessToken", "a%2Fb"}, {"refreshToken", c.refresh}, {"tokenExpirationDate", "2027-01-02T03:04:05Z"}});
    Credentials credentials;
    EXPECT_EQ(credentials.RefreshToken(), c.expected);
    EXPECT_EQ(credentials.AccessToken(), "a%2Fb");  // the access token is never rewritten
    EXPECT_EQ(GoogleDrive::FormatDate(credentials.TokenExpirationDate()), "2027-01-02T03:04:05Z");
  }
  // No file: nothing is set and the client takes nothing.
  engine::files::Delete(data + "/" + native::android::kGoogleCredentialsFile);
  EXPECT_FALSE(Credentials().AreSet());
  // An expiry that is no date fails the construction; a missing plug-in class too.
  WriteCredentials({{"accessToken", "a"}, {"tokenExpirationDate", "soon"}});
  EXPECT_THROW(Credentials(), std::exception);
  // The fixture's SetUp registers the class again, so its removal does not reach the next test.
  engine::android::JavaBridge::RemoveClass(Credentials::JAVA_CLASS);
  EXPECT_THROW(Credentials(), engine::android::JavaException);
}

TEST_F(DriveTest, ExpiredTokenIsRenewedOnTheInjectedClockBeforeTheNextOperation) {
  StartServer();
  PutText("notes.txt", "hello");
  server.SetEmail("owner@example.com");
  // The token lasts 60 s on the injected clock. It is still valid during Initialize and the first
  // GetFile, so the server has issued nothing by then.
  GiveToken("token-A", GoogleDrive::FormatDate(clock + std::chrono::seconds(60)));
  GoogleDrive drive;
  Run(drive.Initialize());
  ASSERT_TRUE(drive.IsAuthorized());
  EXPECT_EQ(server.TokensIssued(), 0);

  auto before = Run(drive.GetFile(IdOf("notes.txt")));
  EXPECT_NE(GoogleDrive::GetResult<GoogleDrive::FilePtr>(before), nullptr);
  EXPECT_EQ(server.TokensIssued(), 0);

  // One second past the expiry, so the next operation has to renew the token before it sends its
  // own request.
  clock += std::chrono::seconds(61);
  // Capture starts here so that the lines checked below are those of the renewal and the request
  // after it.
  testsupport::LogCapture log;
  auto after = Run(drive.GetFile(IdOf("notes.txt")));
  auto file = GoogleDrive::GetResult<GoogleDrive::FilePtr>(after);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Title, "notes.txt");
  EXPECT_EQ(server.TokensIssued(), 1);
  EXPECT_EQ(drive.AccessToken(), "access-1");
  // The file request already carries the new token, which shows that the renewal finished before
  // it was sent.
  EXPECT_EQ(server.LastHeaders("GET", "/drive/v2/files/" + IdOf("notes.txt")).find("Authorization")->second,
            "Bearer access-1");
  // The account is now the one the server reports, not the userName from the credentials.
  EXPECT_EQ(drive.UserAccount(), "owner@example.com");
  // The new lifetime counts from the injected clock: 61 s after the start plus 3600 s puts the
  // expiry at 3661 s.
  EXPECT_EQ(engine::PlayerPrefs::GetString(GoogleDrive::TOKEN_EXPIRATION_DATE_KEY),
            GoogleDrive::FormatDate(clock + std::chrono::seconds(3600)));
  EXPECT_EQ(engine::SecurePrefs::GetString(GoogleDrive::ACCESS_TOKEN_KEY), "access-1");
  // The refresh and token check carry tokens in their queries: logged without them.
  EXPECT_TRUE(log.Contains("/atforrt"));
  for (const auto& [level, line] : log.Lines()) {
    EXPECT_EQ(line.find("refresh-1"), std::string::npos) << line;
    EXPECT_EQ(line.find("access-1"), std::string::npos) << line;
  }
}

TEST_F(DriveTest, FailedRefreshKeepsTheOldTokenAndSendsNoRequest) {
  StartServer();
  PutText("notes.txt", "hello");
  GiveToken("token-A", GoogleDrive::FormatDate(clock + std::chrono::seconds(60)));
  GoogleDrive drive;
  Run(drive.Initialize());
  clock += std::chrono::hours(1);
  const auto expiry = drive.TokenExpirationDate();

  struct Case {
    tools::drive::Fault fault;
    int32_t code;
  };
  using Kind = tools::drive::Fault::Kind;
  // These faults are limited to the token path, so a file request would still get through if the
  // client sent one. No answer gives -1, and a service error gives its own code, 400. The HTML
  // page also gives -1: during a refresh the HTTP status 502 is not used as the code.
  const tools::drive::Fault drop{Kind::Drop, 0, "", "/atforrt", -1};
  const tools::drive::Fault refused{Kind::Status, 400, R"({"error": {"code": 400, "message": "bad"}})", "/atforrt", -1};
  const tools::drive::Fault page{Kind::Status, 502, "<html>bad gateway</html>", "/atforrt", -1};
  for (const Case& c : {Case{drop, -1}, Case{refused, 400}, Case{page, -1}}) {
    // The token stays expired after each failure, so every GetFile in this loop tries the refresh
    // again and meets the new fault.
    server.SetFault(c.fault);
    auto op = Run(drive.GetFile(IdOf("notes.txt")));
    EXPECT_EQ(Failure(op).Code, c.code);
    EXPECT_EQ(drive.AccessToken(), "token-A");
    EXPECT_EQ(drive.TokenExpirationDate(), expiry);
  }
  // The operation ends with the refresh error, so its own request is never sent.
  EXPECT_EQ(CountRequests("GET /drive/v2/files/"), 0);
  // The exchange that got no answer carries the transport's text.
  server.SetFault(drop);
  auto op = Run(drive.GetFile(IdOf("notes.txt")));
  EXPECT_FALSE(Failure(op).Message.value_or("").empty());
}

TEST_F(DriveTest, AnswersAndFailuresOfTheDriveOperations) {
  StartServer();
  PutText("notes.txt", "hello");
  auto drive = SignedIn();
  const std::string id = IdOf("notes.txt");

  // Service errors: an object with code and message, one without code, a text.
  auto missing = Run(drive->GetFile("nope"));
  EXPECT_EQ(Failure(missing).Code, 404);
  EXPECT_EQ(Failure(missing).Message, "File not found: nope");
  EXPECT_EQ(GoogleDrive::GetResult<GoogleDrive::FilePtr>(missing), nullptr);
  // Both answers have status 200, so the error member alone makes them failures. An error object
  // without a code gives 0, a plain text error gives -1.
  for (auto [body, code, message] : {std::tuple{R"({"error": {"message": "m"}})", 0, "m"},
                                     std::tuple{R"({"error": "text error"})", -1, "text error"}}) {
    server.SetFault({tools::drive::Fault::Kind::ErrorBody, 200, body, "", 1});
    auto op = Run(drive->GetFile(id));
    EXPECT_EQ(Failure(op).Code, code);
    EXPECT_EQ(Failure(op).Message, message);
  }
  // A non-2xx answer without a service error, an unreadable body, a dropped connection.
  server.SetFault({tools::drive::Fault::Kind::Status, 503, "<html>busy</html>", "", 1});
  // With no service error in the body, the HTTP status becomes the code. This differs from the
  // token refresh, where such a page gives -1.
  EXPECT_EQ(Failure(Run(drive->GetFile(id))).Code, 503);
  server.SetFault({tools::drive::Fault::Kind::ErrorBody, 200, "not json", "", 1});
  EXPECT_EQ(Failure(Run(drive->GetFile(id))).Message, "GetFile response parsing failed.");
  server.SetFault({tools::drive::Fault::Kind::Drop, 0, "", "", 1});
  EXPECT_EQ(Failure(Run(drive->GetFile(id))).Code, -1);
  // A body nested past the readers' limit is refused before it is parsed.
  server.SetFault({tools::drive::Fault::Kind::ErrorBody, 200,
                   "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "", 1});
  EXPECT_EQ(Failure(Run(drive->GetFile(id))).Message, "GetFile response parsing failed.");
  // The size arrives as text and must be a number as a whole: 12a fails the record instead of
  // being read as 12.
  server.SetFault({tools::drive::Fault::Kind::ErrorBody, 200, R"({"id": "x", "fileSize": "12a"})", "", 1});
  EXPECT_EQ(Failure(Run(drive->GetFile(id))).Message, "GetFile response parsing failed.");

  // Downloads: the content, an error page is a failure, no address fails without a request.
  auto file = GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->GetFile(id)));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->FileSize, 5);
  auto bytes = GoogleDrive::GetResult<GoogleDrive::Bytes>(Run(drive->DownloadFile(*file)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
  server.SetFault({tools::drive::Fault::Kind::Status, 500, "<html>oops</html>", "", 1});
  auto page = Run(drive->DownloadFile(*file));
  EXPECT_EQ(Failure(page).Code, 500);
  EXPECT_EQ(GoogleDrive::GetResult<GoogleDrive::Bytes>(page), nullptr);
  // The count is taken before the call, so an unchanged count proves the missing address was
  // noticed without going to the server.
  const auto sent = server.Requests().size();
  GoogleDrive::File noUrl;
  EXPECT_EQ(Failure(Run(drive->DownloadFile(noUrl))).Message, "No download URL.");
  EXPECT_EQ(server.Requests().size(), sent);
  // A result read as another type is an error of the caller.
  auto again = Run(drive->GetFile(id));
  // GetResult returns null for a failed operation, but throws when a result exists and is of
  // another type.
  EXPECT_THROW(GoogleDrive::GetResult<GoogleDrive::Bytes>(again), std::bad_any_cast);
}

TEST_F(DriveTest, ListingFollowsPagesAndEncodesTheQuery) {
  StartServer();
  for (int i = 0; i < 5; ++i) PutText("folder/f" + std::to_string(i) + ".txt", "x");
  PutText("my_text.txt", "{}");
  // Seven entries at two per page need four requests: 2 + 2 + 2 + 1.
  server.SetPageSize(2);
  auto drive = SignedIn();

  auto all = GoogleDrive::GetResult<GoogleDrive::FileList>(Run(drive->ListAllFiles()));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->size(), 7u);  // the folder, its five files, my_text.txt
  // The prefix would also match requests for single files, so this count relies on none having
  // been made yet.
  EXPECT_EQ(CountRequests("GET /drive/v2/files"), 4);
  GoogleDrive::File folder;
  // ListFiles needs no more than the ID to name the parent folder.
  folder.ID = IdOf("folder");
  auto children = GoogleDrive::GetResult<GoogleDrive::FileList>(Run(drive->ListFiles(folder)));
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->size(), 5u);
  auto byTitle = GoogleDrive::GetResult<GoogleDrive::FileList>(Run(drive->ListFilesByQueary("title = 'my_text.txt'")));
  ASSERT_NE(byTitle, nullptr);
  ASSERT_EQ(byTitle->size(), 1u);
  EXPECT_EQ((*byTitle)[0]->Title, "my_text.txt");
  // A failing page fails the whole listing.
  server.SetFault({tools::drive::Fault::Kind::Status, 500, R"({"error": {"code": 500, "message": "x"}})", "", -1});
  EXPECT_EQ(Failure(Run(drive->ListAllFiles())).Code, 500);
  // The ampersand, equals sign and slash must be encoded, or a query containing them would split
  // into further parameters. A space becomes %20, not a plus sign.
  EXPECT_EQ(GoogleDrive::Escape("'a b' in parents&x=/"), "%27a%20b%27%20in%20parents%26x%3D%2F");
}

TEST_F(DriveTest, UploadUpdateTouchCopyAndDelete) {
  StartServer();
  PutText("docs/keep.txt", "k");
  auto drive = SignedIn();
  GoogleDrive::File docs;
  docs.ID = IdOf("docs");

  // A new file: a resumable start, then the content to its "Location".
  auto up = Run(drive->UploadFile("my_screen.png", "image/png", &docs, std::vector<uint8_t>{1, 2, 3}));
  auto made = GoogleDrive::GetResult<GoogleDrive::FilePtr>(up);
  ASSERT_NE(made, nullptr);
  // The parent passed as a File ends up in the new record as its ID.
  EXPECT_EQ(made->Parents, std::vector<std::string>{*docs.ID});
  auto start = server.LastHeaders("POST", "/upload/drive/v2/files");
  // The start request announces the size of the content, three bytes, before any of it is sent.
  EXPECT_EQ(start.find("X-Upload-Content-Length")->second, "3");
  EXPECT_EQ(start.find("X-Upload-Content-Type")->second, "image/png");
  EXPECT_EQ(CountRequests("PUT /upload/drive/v2/files"), 1);
  // Its content replaced with one PUT.
  auto replaced = Run(drive->UploadFile(*made, std::vector<uint8_t>{9, 9}));
  ASSERT_NE(GoogleDrive::GetResult<GoogleDrive::FilePtr>(replaced), nullptr);
  // Still the one POST from the first upload, so replacing the content needs no resumable start.
  EXPECT_EQ(CountRequests("POST /upload"), 1);
  EXPECT_EQ(server.LastBody("PUT", "/upload/drive/v2/files/" + *made->ID), std::string("\x09\x09"));
  // A start without "Location" fails.
  server.SetFault({tools::drive::Fault::Kind::ErrorBody, 200, "{}", "/upload", 1});
  EXPECT_EQ(Failure(Run(drive->UploadFile("x.txt", "text/plain", std::vector<uint8_t>{1}))).Message,
            "UploadFile response parsing failed.");

  // The change is local until UpdateFile sends it; the record checked below is the one the server
  // returned.
  made->Description = "described";
  auto updated = GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->UpdateFile(*made)));
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->Description, "described");
  EXPECT_NE(GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->TouchFile(*made))), nullptr);

  // Without a parent argument the copy keeps the parents of its source. An explicit nullptr is a
  // different request: it sends an empty parents list.
  auto copyKept = GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->DuplicateFile(*made, "copy1")));
  ASSERT_NE(copyKept, nullptr);
  EXPECT_EQ(copyKept->Parents, made->Parents);
  auto copyRoot = GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->DuplicateFile(*made, "copy2", nullptr)));
  ASSERT_NE(copyRoot, nullptr);
  EXPECT_EQ(nlohmann::json::parse(server.LastBody("POST", "/drive/v2/files/" + *made->ID + "/copy"))["parents"],
            nlohmann::json::array());
  EXPECT_EQ(copyRoot->Title, "copy2");

  auto folder = GoogleDrive::GetResult<GoogleDrive::FilePtr>(Run(drive->InsertFolder("sub", &docs)));
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->IsFolder());

  auto deleted = Run(drive->DeleteFile(*copyRoot));
  EXPECT_TRUE(GoogleDrive::IsDone(deleted));
  EXPECT_EQ(GoogleDrive::GetException(deleted), nullptr);
  EXPECT_FALSE(server.Find(*copyRoot->ID));
  // The first delete ends without a result to read, only done and without an exception. Deleting
  // the same ID again is a failure, not a silent success.
  EXPECT_EQ(Failure(Run(drive->DeleteFile(*copyRoot))).Code, 404);
}

TEST_F(DriveTest, StoredFormsOfTheExpiryAndAnOldPlainToken) {
  using namespace std::chrono;
  const auto t = GoogleDrive::ParseDate("2026-12-27T18:45:04Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(GoogleDrive::FormatDate(*t), "2026-12-27T18:45:04Z");
  // Fractions of a second are dropped, so this equals the time without them.
  EXPECT_EQ(GoogleDrive::ParseDate("2026-12-27T18:45:04.250Z"), t);
  // The two ends of the calendar stand for no limit and no date, and map to max and min rather
  // than to real times.
  EXPECT_EQ(GoogleDrive::ParseDate("9999-12-31T23:59:59Z"), GoogleDrive::TimePoint::max());
  EXPECT_EQ(GoogleDrive::ParseDate("0001-01-01T00:00:00Z"), GoogleDrive::TimePoint::min());
  // Older local forms.
  EXPECT_TRUE(GoogleDrive::ParseDate("12/27/2026 6:45:04 PM"));
  EXPECT_TRUE(GoogleDrive::ParseDate("12/27/2026 18:45:04"));
  EXPECT_TRUE(GoogleDrive::ParseDate("01-01-1990"));
  EXPECT_FALSE(GoogleDrive::ParseDate("soon"));

  // A token in the plain store is moved on load: it is read, written to the secure store and
  // deleted from the plain one. The expiry lies in 2099 so that it stays ahead of the fixed clock.
  engine::PlayerPrefs::SetString(GoogleDrive::ACCESS_TOKEN_KEY, "old-plain");
  engine::PlayerPrefs::SetString(GoogleDrive::TOKEN_EXPIRATION_DATE_KEY, "12/27/2099 6:45:04 PM");
  GoogleDrive drive;
  drive.LoadSavedPreferences();
  EXPECT_EQ(drive.AccessToken(), "old-plain");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(GoogleDrive::ACCESS_TOKEN_KEY));
  EXPECT_EQ(engine::SecurePrefs::GetString(GoogleDrive::ACCESS_TOKEN_KEY), "old-plain");
  EXPECT_GT(drive.TokenExpirationDate(), clock);
  // Setting null deletes the key; setting the same value writes nothing.
  drive.SetAccessToken(std::nullopt);
  EXPECT_FALSE(engine::SecurePrefs::HasKey(GoogleDrive::ACCESS_TOKEN_KEY));
  drive.SetUserAccount("u@example.com");
  // The key is deleted behind the client's back. The second set compares with the value in memory,
  // finds it equal and writes nothing, so the key stays absent.
  engine::PlayerPrefs::DeleteKey(GoogleDrive::USER_ACCOUNT_KEY);
  drive.SetUserAccount("u@example.com");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(GoogleDrive::USER_ACCOUNT_KEY));
}

TEST_F(DriveTest, FileRecordsReadAndWrite) {
  // The second parent has no id and is skipped, which leaves p1 and p2. The size is text and is
  // read as the number 42.
  GoogleDrive::File f(GoogleDrive::Json::parse(R"({"id": "1", "title": "t", "mimeType": "image/jpeg",
      "explicitlyTrashed": true, "createdDate": "2026-01-02T03:04:05.000Z", "fileSize": "42",
      "parents": [{"id": "p1"}, {"kind": "x"}, {"id": "p2"}], "description": 5})"));
  EXPECT_EQ(f.ID, "1");
  EXPECT_TRUE(f.IsTrashed);
  EXPECT_EQ(f.FileSize, 42);
  EXPECT_EQ(f.Parents, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_FALSE(f.Description);  // another kind of value reads as null
  // A date missing from the record reads as TimePoint::min.
  EXPECT_EQ(f.ModifiedDate, GoogleDrive::TimePoint::min());
  EXPECT_EQ(GoogleDrive::FormatDate(f.CreatedDate), "2026-01-02T03:04:05Z");
  // The id, size and dates are left out of the written form, while an unset description is written
  // as null. The comparison is on exact text, so it also fixes the order of the keys.
  EXPECT_EQ(f.ToJSON().dump(),
            R"({"title":"t","mimeType":"image/jpeg","description":null,"parents":[{"id":"p1"},{"id":"p2"}]})");
  EXPECT_EQ(f.ToString(), "{ title: t, mimeType: image/jpeg, fileSize: 42, id: 1, parents: [p1, p2] }");
}

}  // namespace
}  // namespace drivetest
