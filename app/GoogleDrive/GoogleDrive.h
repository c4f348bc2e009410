#pragma once
// Client of the Google Drive web API (version 2) for one account. Tokens come from the
// preference stores and, when the device holds a set, from the credentials plug-in; an
// expired access token is renewed through the maker's token service ("/atforrt?rt=") and
// checked at the drive's token-information endpoint.
//
// Every operation is a DriveRoutine: step it (co_await it inside a routine, or start its
// Routine()) until it ends, then read its result with GetResult<T>. While it waits its
// current value is empty; at its end it holds an AsyncSuccess or an Exception (the token
// routines hold their own records). Failures are results, never thrown: an exchange that
// got no answer is Exception(-1, transport text), a non-2xx answer without a service error
// is Exception(status, ...).
//
// Tokens live in the encrypted store and are never logged; addresses are logged without
// their query. Ids and query texts are percent-encoded. Main thread only; the exchanges run
// on the shared HTTP client.
#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "GoogleDrive/DriveValues.h"
#include "engine/Routine.h"

class GoogleDrive {
 public:
  using Clock = std::chrono::system_clock;
  using TimePoint = Clock::time_point;
  using Text = std::optional<std::string>;
  using Json = nlohmann::ordered_json;

  static constexpr const char* ACCESS_TOKEN_KEY = "OmbraGoogleDrive_Token_";
  static constexpr const char* REFRESH_TOKEN_KEY = "OmbraGoogleDrive_RefreshToken_";
  static constexpr const char* USER_ACCOUNT_KEY = "OmbraGoogleDrive_UserAccount_";
  static constexpr const char* TOKEN_EXPIRATION_DATE_KEY = "OmbraGoogleDrive_TokenExpirationDate_";
  static constexpr const char* FOLDER_MIME = "application/vnd.google-apps.folder";

  class Exception {
   public:
    Exception(int32_t code, Text message) : Code(code), Message(std::move(message)) {}
    int32_t Code = -1;
    Text Message;
  };

  class AsyncSuccess {
   public:
    AsyncSuccess() = default;
    explicit AsyncSuccess(std::any result) : Result(std::move(result)) {}
    std::any Result;  // empty for null
  };

  class File {
   public:
    File() = default;
    explicit File(const Json& json);

    Text ID, Title, MimeType, Description;
    bool IsTrashed = false;
    TimePoint CreatedDate = TimePoint::min();
    TimePoint ModifiedDate = TimePoint::min();
    Text ThumbnailLink, DownloadUrl, MD5Checksum;
    int64_t FileSize = 0;
    std::vector<std::string> Parents;

    bool IsFolder() const { return MimeType && *MimeType == FOLDER_MIME; }
    Json ToJSON() const;
    std::string ToString() const;
  };
  using FilePtr = std::shared_ptr<File>;
  using FileList = std::shared_ptr<std::vector<FilePtr>>;
  using Bytes = std::shared_ptr<std::vector<uint8_t>>;

  struct TokenResponse {
    std::optional<Exception> error;
    Text accessToken, refreshToken;
    int32_t expiresIn = 0;
    Text tokenType;
    static TokenResponse FromJson(const Json& json);
  };

  struct TokenInfoResponse {
    std::optional<Exception> error;
    Text audience, scope, userId;
    int32_t expiresIn = 0;
    Text email;
    static TokenInfoResponse FromJson(const Json& json);
  };

  using Value = std::variant<std::monostate, AsyncSuccess, Exception, TokenResponse, TokenInfoResponse>;

  // An operation: awaitable once inside a routine; its Current() stays readable after.
  class DriveRoutine {
   public:
    DriveRoutine(std::shared_ptr<Value> current, engine::Routine routine)
        : current_(std::move(current)), routine_(std::move(routine)) {}
    const Value& Current() const { return *current_; }
    // The routine to start on a host (once).
    engine::Routine Routine() { return std::move(routine_); }

    bool await_ready() const noexcept { return routine_.await_ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) { routine_.await_suspend(parent); }
    void await_resume() const noexcept {}

   private:
    std::shared_ptr<Value> current_;
    engine::Routine routine_;
  };

  GoogleDrive();

  std::string ClientID, ClientSecret;
  File AppData;

  bool IsAuthorized() const { return s_->isAuthorized; }
  const Text& AccessToken() const { return s_->accessToken; }
  const Text& RefreshToken() const { return s_->refreshToken; }
  const Text& UserAccount() const { return s_->userAccount; }
  TimePoint TokenExpirationDate() const { return s_->expiration; }
  void SetAccessToken(const Text& value) { s_->SetAccessToken(value); }
  void SetRefreshToken(const Text& value) { s_->SetRefreshToken(value); }
  void SetUserAccount(const Text& value) { s_->SetUserAccount(value); }
  void SetTokenExpirationDate(TimePoint value) { s_->SetExpiration(value); }

  // Result protocol.
  static bool IsDone(const DriveRoutine& routine) {
    return std::holds_alternative<AsyncSuccess>(routine.Current()) || std::holds_alternative<Exception>(routine.Current());
  }
  // The success's Result as T (std::bad_any_cast when it holds another type); T{} when empty
  // or when the routine did not end in a success.
  template <class T>
  static T GetResult(const DriveRoutine& routine) {
    const auto* ok = std::get_if<AsyncSuccess>(&routine.Current());
    if (!ok || !ok->Result.has_value()) return T{};
    return std::any_cast<T>(ok->Result);
  }
  static const Exception* GetException(const DriveRoutine& routine) { return std::get_if<Exception>(&routine.Current()); }
  template <class T>
  static T TryGet(const Json& object, const std::string& key) { return drive_values::TryGet<T>(object, key); }
  static std::optional<Exception> GetError(const Json& object);

  // Token management.
  DriveRoutine Initialize();
  void LoadSavedPreferences();
  // Fails (std::exception) when the plug-in cannot be read.
  void LoadProvidedCredentials();
  DriveRoutine CheckExpiration();
  DriveRoutine RefreshAccessToken();
  static DriveRoutine GetAccessTokenByRefreshToken(const Text& refreshToken);
  static DriveRoutine ValidateToken(const Text& accessToken);

  // Drive operations.
  DriveRoutine GetFile(const std::string& id);
  // Follows "nextPageToken" to the last page.
  DriveRoutine ListFilesByQueary(const std::string& query);
  DriveRoutine ListAllFiles();
  DriveRoutine ListFiles(const File& parentFolder);
  DriveRoutine InsertFolder(const std::string& title, const File* parentFolder);
  DriveRoutine InsertFolder(const std::string& title) { return InsertFolder(title, nullptr); }
  DriveRoutine DeleteFile(const File& file);
  DriveRoutine UpdateFile(const File& file);
  DriveRoutine TouchFile(const File& file);
  DriveRoutine DuplicateFile(const File& file, const File& newFile);
  DriveRoutine DuplicateFile(const File& file, const std::string& newTitle);
  DriveRoutine DuplicateFile(const File& file, const std::string& newTitle, const File* newParentFolder);
  DriveRoutine UploadFile(const File& file, std::vector<uint8_t> data);
  DriveRoutine UploadFile(const std::string& title, const std::string& mimeType, const File* parentFolder,
                          std::vector<uint8_t> data);
  DriveRoutine UploadFile(const std::string& title, const std::string& mimeType, std::vector<uint8_t> data) {
    return UploadFile(title, mimeType, nullptr, std::move(data));
  }
  DriveRoutine DownloadFile(const File& file);
  DriveRoutine DownloadFile(const std::string& url);

  // Settings: the drive API's base address and the token service's (no trailing "/").
  static std::string ApiBaseUrl();
  static std::string TokenServiceBaseUrl();
  static void SetApiBaseUrl(std::string url);
  static void SetTokenServiceBaseUrl(std::string url);
  // The current time; tests inject a clock.
  static inline std::function<TimePoint()> Now;
  static TimePoint CurrentTime() { return Now ? Now() : Clock::now(); }
  // Base addresses and clock back to their defaults.
  static void Reset();

  // The stored expiry text and its readable forms (see drive_values).
  static std::string FormatDate(TimePoint date) { return drive_values::FormatDate(date); }
  static std::optional<TimePoint> ParseDate(const std::string& text) { return drive_values::ParseDate(text); }
  // RFC 3986 percent-encoding: unreserved characters stay.
  static std::string Escape(const std::string& text);

  struct State;

 private:
  std::shared_ptr<State> s_;

 public:
  struct State {
    bool isAuthorized = false;
    Text accessToken, refreshToken, userAccount;
    TimePoint expiration = TimePoint::max();
    void SetAccessToken(const Text& value);
    void SetRefreshToken(const Text& value);
    void SetUserAccount(const Text& value);
    void SetExpiration(TimePoint value);
  };
};
