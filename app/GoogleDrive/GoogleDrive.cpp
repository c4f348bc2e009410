#include "GoogleDrive/GoogleDrive.h"

#include <charconv>

#include "GoogleDrive/Credentials.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"

using engine::http::Method;
using engine::http::WebRequest;

namespace {

constexpr const char* kDefaultApiBase = "https://www.googleapis.com";
constexpr const char* kDefaultTokenBase = "https://tokens.varnok.co";
constexpr const char* kUploadParseFailed = "UploadFile response parsing failed.";

std::string& ApiBase() {
  static std::string base = kDefaultApiBase;
  return base;
}
std::string& TokenBase() {
  static std::string base = kDefaultTokenBase;
  return base;
}

using Value = GoogleDrive::Value;
using Json = GoogleDrive::Json;
using Text = GoogleDrive::Text;
using State = GoogleDrive::State;
using TimePoint = GoogleDrive::TimePoint;
using DriveRoutine = GoogleDrive::DriveRoutine;

// The address as it may be logged: tokens travel in queries, so the query is left out.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

struct Answer {
  bool answered = false;
  int64_t status = 0;
  std::string transportError;
  std::string body;
  std::optional<std::string> location;
};

bool Is2xx(int64_t status) { return status >= 200 && status < 300; }

GoogleDrive::Exception HttpFailure(int64_t status) {
  return GoogleDrive::Exception(static_cast<int32_t>(status), "HTTP status " + std::to_string(status) + ".");
}

std::shared_ptr<WebRequest> MakeRequest(Method method, const std::string& url, std::vector<uint8_t> body = {},
                                        const std::string& contentType = {}) {
  return WebRequest::WithBody(method, url, std::move(body), contentType);
}

std::vector<uint8_t> JsonBytes(const Json& json) {
  const std::string text = json.dump();
  return {text.begin(), text.end()};
}

engine::Routine Exchange(std::shared_ptr<WebRequest> request, std::shared_ptr<Answer> out) {
  request->Send();
  co_await engine::http::WaitForDone(request);
  const auto result = request->GetResult();
  const char* method = request->GetMethod() == Method::Post  ? "POST"
                       : request->GetMethod() == Method::Put ? "PUT"
                       : request->GetMethod() == Method::Delete ? "DELETE"
                                                                 : "GET";
  if (result == engine::http::Result::Success || result == engine::http::Result::ProtocolError) {
    out->answered = true;
    out->status = request->ResponseCode();
    out->body = request->Text();
    out->location = request->GetResponseHeader("Location");
    engine::Log::Debug(std::string("GoogleDrive: ") + method + " " + WithoutQuery(request->Url()) + " -> " +
                      std::to_string(out->status));
  } else {
    out->transportError = request->Error().empty() ? std::string("No answer.") : request->Error();
    engine::Log::Warning(std::string("GoogleDrive: ") + method + " " + WithoutQuery(request->Url()) +
                         " failed: " + out->transportError);
  }
}

Json ParseObject(const std::string& text) {
  try {
    engine::json::CheckDepth(text);
  } catch (const std::exception&) {
    return Json();
  }
  Json j = Json::parse(text, nullptr, false);
  return j.is_object() ? j : Json();
}

using Reader = std::any (*)(const Json&);

std::any ReadFile(const Json& j) { return std::make_shared<GoogleDrive::File>(j); }
std::any ReadList(const Json& j) {
  auto list = std::make_shared<std::vector<GoogleDrive::FilePtr>>();
  auto it = j.find("items");
  if (it != j.end() && it->is_array())
    for (const auto& item : *it)
      if (item.is_object()) list->push_back(std::make_shared<GoogleDrive::File>(item));
  return list;
}

// Step 5 of a drive operation: the answer read as a JSON object.
Value JsonResult(const Answer& a, const std::string& parseFailed, Reader read, bool emptyIsSuccess = false) {
  if (!a.answered) return GoogleDrive::Exception(-1, a.transportError);
  const Json j = ParseObject(a.body);
  if (j.is_object())
    if (auto error = GoogleDrive::GetError(j)) return *error;
  if (!Is2xx(a.status)) return HttpFailure(a.status);
  if (!j.is_object()) {
    if (emptyIsSuccess) return GoogleDrive::AsyncSuccess();
    return GoogleDrive::Exception(-1, parseFailed);
  }
  if (!read) return GoogleDrive::AsyncSuccess();
  try {
    return GoogleDrive::AsyncSuccess(read(j));
  } catch (const std::exception&) {
    return GoogleDrive::Exception(-1, parseFailed);
  }
}

DriveRoutine Make(std::shared_ptr<Value> out, engine::Routine routine) { return {std::move(out), std::move(routine)}; }

engine::Routine CopyResult(std::shared_ptr<Value> out, DriveRoutine inner) {
  co_await inner;
  *out = inner.Current();
}

DriveRoutine Forward(DriveRoutine inner) {
  auto out = std::make_shared<Value>();
  return Make(out, CopyResult(out, std::move(inner)));
}

DriveRoutine Failed(GoogleDrive::Exception e) {
  auto out = std::make_shared<Value>(std::move(e));
  return Make(out, engine::Routine());
}

DriveRoutine CheckExpirationOf(std::shared_ptr<State> s);

// A token service GET read as Response: no answer or no JSON object is an exception; an
// answer that names no error of its own but is not 2xx gets the HTTP failure.
template <class Response>
engine::Routine TokenServiceBody(std::shared_ptr<Value> out, std::string url, std::string parseFailed,
                                 bool quoteBody) {
  auto answer = std::make_shared<Answer>();
  co_await Exchange(MakeRequest(Method::Get, url), answer);
  if (!answer->answered) {
    *out = GoogleDrive::Exception(-1, answer->transportError);
    co_return;
  }
  const Json j = ParseObject(answer->body);
  if (!j.is_object()) {
    *out = GoogleDrive::Exception(-1, quoteBody ? parseFailed + " Response: " + answer->body : parseFailed);
    co_return;
  }
  auto response = Response::FromJson(j);
  if (!response.error && !Is2xx(answer->status)) response.error = HttpFailure(answer->status);
  *out = std::move(response);
}

engine::Routine TokenRequestBody(std::shared_ptr<Value> out, Text refreshToken) {
  return TokenServiceBody<GoogleDrive::TokenResponse>(
      std::move(out), TokenBase() + "/atforrt?rt=" + GoogleDrive::Escape(refreshToken.value_or("")),
      "RefreshToken response parsing failed.", true);
}

engine::Routine TokenInfoBody(std::shared_ptr<Value> out, Text accessToken) {
  return TokenServiceBody<GoogleDrive::TokenInfoResponse>(
      std::move(out),
      GoogleDrive::ApiBaseUrl() + "/oauth2/v1/tokeninfo?access_token=" + GoogleDrive::Escape(accessToken.value_or("")),
      "TokenInfo response parsing failed.", false);
}

engine::Routine RefreshBody(std::shared_ptr<Value> out, std::shared_ptr<State> s) {
  auto token = GoogleDrive::GetAccessTokenByRefreshToken(s->refreshToken);
  co_await token;
  if (auto* e = std::get_if<GoogleDrive::Exception>(&token.Current())) {
    // No answer or an unreadable one: the old token stays.
    *out = *e;
    co_return;
  }
  Text newToken;
  int32_t lifetime = 0;
  if (auto* r = std::get_if<GoogleDrive::TokenResponse>(&token.Current())) {
    if (r->error) {
      *out = *r->error;
      co_return;
    }
    newToken = r->accessToken;
    lifetime = r->expiresIn;
  }
  s->SetAccessToken(newToken);
  s->SetExpiration(GoogleDrive::CurrentTime() + std::chrono::seconds(lifetime));
  auto check = GoogleDrive::ValidateToken(s->accessToken);
  co_await check;
  if (auto* e = std::get_if<GoogleDrive::Exception>(&check.Current())) {
    *out = *e;
    co_return;
  }
  if (auto* info = std::get_if<GoogleDrive::TokenInfoResponse>(&check.Current())) {
    if (info->error) {
      *out = *info->error;
      co_return;
    }
    if (info->email) s->SetUserAccount(info->email);
  }
}

DriveRoutine RefreshOf(std::shared_ptr<State> s) {
  auto out = std::make_shared<Value>();
  return Make(out, RefreshBody(out, std::move(s)));
}

engine::Routine CheckBody(std::shared_ptr<Value> out, std::shared_ptr<State> s) {
  if (GoogleDrive::CurrentTime() < s->expiration) co_return;
  auto refresh = RefreshOf(s);
  co_await refresh;
  *out = refresh.Current();
}

DriveRoutine CheckExpirationOf(std::shared_ptr<State> s) {
  auto out = std::make_shared<Value>();
  return Make(out, CheckBody(out, std::move(s)));
}

void Authorize(WebRequest& request, const State& s) {
  request.SetRequestHeader("Authorization", "Bearer " + s.accessToken.value_or(""));
}

struct OperationSpec {
  Method method = Method::Get;
  std::string url;
  std::optional<Json> body;   // sent as application/json
  bool emptyBody = false;     // zero bytes, no content type
  std::string parseFailed;
  Reader read = nullptr;
  bool emptyIsSuccess = false;
};

// The common shape: expiry check, the request with the bearer token, the answer read.
engine::Routine OperationBody(std::shared_ptr<Value> out, std::shared_ptr<State> s, OperationSpec spec) {
  auto check = CheckExpirationOf(s);
  co_await check;
  if (auto* e = std::get_if<GoogleDrive::Exception>(&check.Current())) {
    *out = *e;
    co_return;
  }
  auto request = spec.body ? MakeRequest(spec.method, spec.url, JsonBytes(*spec.body), "application/json")
                           : MakeRequest(spec.method, spec.url);
  Authorize(*request, *s);
  if (spec.body) request->SetRequestHeader("Content-Type", "application/json");
  auto answer = std::make_shared<Answer>();
  co_await Exchange(request, answer);
  *out = JsonResult(*answer, spec.parseFailed, spec.read, spec.emptyIsSuccess);
}

DriveRoutine Operation(std::shared_ptr<State> s, OperationSpec spec) {
  auto out = std::make_shared<Value>();
  return Make(out, OperationBody(out, std::move(s), std::move(spec)));
}

engine::Routine ListBody(std::shared_ptr<Value> out, std::shared_ptr<State> s, std::string query) {
  auto all = std::make_shared<std::vector<GoogleDrive::FilePtr>>();
  std::string pageToken;
  bool first = true;
  while (first || !pageToken.empty()) {
    std::string url = GoogleDrive::ApiBaseUrl() + "/drive/v2/files?q=" + GoogleDrive::Escape(query);
    if (!first) url += "&pageToken=" + GoogleDrive::Escape(pageToken);
    first = false;
    auto check = CheckExpirationOf(s);
    co_await check;
    if (auto* e = std::get_if<GoogleDrive::Exception>(&check.Current())) {
      *out = *e;
      co_return;
    }
    auto request = MakeRequest(Method::Get, url);
    Authorize(*request, *s);
    auto answer = std::make_shared<Answer>();
    co_await Exchange(request, answer);
    Value page = JsonResult(*answer, "ListFiles response parsing failed.", ReadList);
    auto* ok = std::get_if<GoogleDrive::AsyncSuccess>(&page);
    if (!ok) {
      *out = std::move(page);
      co_return;
    }
    auto items = std::any_cast<GoogleDrive::FileList>(ok->Result);
    all->insert(all->end(), items->begin(), items->end());
    pageToken = GoogleDrive::TryGet<std::string>(ParseObject(answer->body), "nextPageToken");
  }
  *out = GoogleDrive::AsyncSuccess(GoogleDrive::FileList(all));
}

engine::Routine UploadBody(std::shared_ptr<Value> out, std::shared_ptr<State> s, GoogleDrive::File file,
                           std::vector<uint8_t> data) {
  auto check = CheckExpirationOf(s);
  co_await check;
  if (auto* e = std::get_if<GoogleDrive::Exception>(&check.Current())) {
    *out = *e;
    co_return;
  }
  std::string uploadUrl;
  if (!file.ID || file.ID->empty()) {
    auto start = MakeRequest(Method::Post, GoogleDrive::ApiBaseUrl() + "/upload/drive/v2/files?uploadType=resumable",
                             JsonBytes(file.ToJSON()), "application/json");
    Authorize(*start, *s);
    start->SetRequestHeader("Content-Type", "application/json");
    start->SetRequestHeader("X-Upload-Content-Type", file.MimeType.value_or(""));
    start->SetRequestHeader("X-Upload-Content-Length", std::to_string(data.size()));
    auto answer = std::make_shared<Answer>();
    co_await Exchange(start, answer);
    if (!answer->answered) {
      *out = GoogleDrive::Exception(-1, answer->transportError);
      co_return;
    }
    if (answer->status != 200) {
      const Json j = ParseObject(answer->body);
      if (!j.is_object()) {
        *out = Is2xx(answer->status) ? GoogleDrive::Exception(-1, kUploadParseFailed) : HttpFailure(answer->status);
        co_return;
      }
      if (auto error = GoogleDrive::GetError(j)) {
        *out = *error;
        co_return;
      }
      if (!Is2xx(answer->status)) {
        *out = HttpFailure(answer->status);
        co_return;
      }
    }
    if (!answer->location || answer->location->empty()) {
      *out = GoogleDrive::Exception(-1, kUploadParseFailed);
      co_return;
    }
    uploadUrl = *answer->location;
    if (uploadUrl.front() == '/') uploadUrl = GoogleDrive::ApiBaseUrl() + uploadUrl;
  } else {
    uploadUrl = GoogleDrive::ApiBaseUrl() + "/upload/drive/v2/files/" + GoogleDrive::Escape(*file.ID);
  }
  auto put = MakeRequest(Method::Put, uploadUrl, std::move(data), "application/octet-stream");
  Authorize(*put, *s);
  put->SetRequestHeader("Content-Type", "application/octet-stream");
  auto answer = std::make_shared<Answer>();
  co_await Exchange(put, answer);
  *out = JsonResult(*answer, kUploadParseFailed, ReadFile);
}

engine::Routine DownloadBody(std::shared_ptr<Value> out, std::shared_ptr<State> s, std::string url) {
  auto check = CheckExpirationOf(s);
  co_await check;
  if (auto* e = std::get_if<GoogleDrive::Exception>(&check.Current())) {
    *out = *e;
    co_return;
  }
  auto request = MakeRequest(Method::Get, url);
  Authorize(*request, *s);
  auto answer = std::make_shared<Answer>();
  co_await Exchange(request, answer);
  if (!answer->answered) {
    *out = GoogleDrive::Exception(-1, answer->transportError);
  } else if (!Is2xx(answer->status)) {
    // An error page is no file content.
    const Json j = ParseObject(answer->body);
    auto error = j.is_object() ? GoogleDrive::GetError(j) : std::nullopt;
    *out = error ? *error : HttpFailure(answer->status);
  } else {
    *out = GoogleDrive::AsyncSuccess(
        GoogleDrive::Bytes(std::make_shared<std::vector<uint8_t>>(answer->body.begin(), answer->body.end())));
  }
}

engine::Routine InitializeBody(std::shared_ptr<Value> out, std::shared_ptr<State> s) {
  auto check = CheckExpirationOf(s);
  co_await check;
  *out = check.Current();
  s->isAuthorized = s->accessToken && !s->accessToken->empty();
}

}  // namespace

// --- records --------------------------------------------------------------------------

std::optional<GoogleDrive::Exception> GoogleDrive::GetError(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find("error");
  if (it == object.end()) return std::nullopt;
  if (it->is_string()) return Exception(-1, it->get<std::string>());
  if (it->is_object()) {
    Text message;
    if (auto m = it->find("message"); m != it->end() && m->is_string()) message = m->get<std::string>();
    return Exception(TryGet<int32_t>(*it, "code"), message);
  }
  return Exception(-1, it->dump());
}

GoogleDrive::TokenResponse GoogleDrive::TokenResponse::FromJson(const Json& json) {
  TokenResponse r;
  if (json.contains("error")) {
    r.error = GetError(json);
    return r;
  }
  r.accessToken = TryGet<Text>(json, "access_token");
  r.refreshToken = TryGet<Text>(json, "refresh_token");
  r.tokenType = TryGet<Text>(json, "token_type");
  r.expiresIn = TryGet<int32_t>(json, "expires_in");
  return r;
}

GoogleDrive::TokenInfoResponse GoogleDrive::TokenInfoResponse::FromJson(const Json& json) {
  TokenInfoResponse r;
  if (json.contains("error")) {
    r.error = GetError(json);
    return r;
  }
  r.audience = TryGet<Text>(json, "audience");
  r.scope = TryGet<Text>(json, "scope");
  r.userId = TryGet<Text>(json, "user_id");
  r.email = TryGet<Text>(json, "email");
  r.expiresIn = TryGet<int32_t>(json, "expires_in");
  return r;
}

GoogleDrive::File::File(const Json& json) {
  ID = TryGet<Text>(json, "id");
  Title = TryGet<Text>(json, "title");
  MimeType = TryGet<Text>(json, "mimeType");
  Description = TryGet<Text>(json, "description");
  IsTrashed = TryGet<bool>(json, "explicitlyTrashed");
  auto date = [&](const char* key) {
    auto text = TryGet<std::string>(json, key);
    return drive_values::ParseIsoDate(text).value_or(TimePoint::min());
  };
  CreatedDate = date("createdDate");
  ModifiedDate = date("modifiedDate");
  ThumbnailLink = TryGet<Text>(json, "thumbnailLink");
  DownloadUrl = TryGet<Text>(json, "downloadUrl");
  MD5Checksum = TryGet<Text>(json, "md5Checksum");
  if (auto it = json.find("fileSize"); it != json.end()) {
    if (it->is_string()) {
      const auto text = it->get<std::string>();
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), FileSize);
      if (ec != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("fileSize");
    } else if (it->is_number_integer()) {
      FileSize = it->get<int64_t>();
    }
  }
  if (auto it = json.find("parents"); it != json.end() && it->is_array())
    for (const auto& p : *it)
      if (p.is_object() && p.contains("id") && p["id"].is_string()) Parents.push_back(p["id"].get<std::string>());
}

GoogleDrive::Json GoogleDrive::File::ToJSON() const {
  auto text = [](const Text& t) { return t ? Json(*t) : Json(nullptr); };
  Json parents = Json::array();
  for (const auto& p : Parents) parents.push_back(Json{{"id", p}});
  return Json{{"title", text(Title)}, {"mimeType", text(MimeType)}, {"description", text(Description)},
              {"parents", parents}};
}

std::string GoogleDrive::File::ToString() const {
  std::string parents;
  for (size_t i = 0; i < Parents.size(); ++i) parents += (i ? ", " : "") + Parents[i];
  return "{ title: " + Title.value_or("") + ", mimeType: " + MimeType.value_or("") +
         ", fileSize: " + std::to_string(FileSize) + ", id: " + ID.value_or("") + ", parents: [" + parents + "] }";
}

// --- tokens and settings --------------------------------------------------------------

namespace {
// A token written by an older version in the plain store moves to the encrypted one.
Text ReadToken(const char* key) {
  if (engine::PlayerPrefs::HasKey(key)) {
    const std::string plain = engine::PlayerPrefs::GetString(key);
    engine::SecurePrefs::SetString(key, plain);
    engine::PlayerPrefs::DeleteKey(key);
    engine::PlayerPrefs::Save();
    return plain;
  }
  auto value = engine::SecurePrefs::GetString(key);
  return value ? Text(*value) : Text();
}
void WriteToken(const char* key, const Text& value) {
  if (value)
    engine::SecurePrefs::SetString(key, *value);
  else
    engine::SecurePrefs::DeleteKey(key);
}
void WritePlain(const char* key, const Text& value) {
  if (value)
    engine::PlayerPrefs::SetString(key, *value);
  else
    engine::PlayerPrefs::DeleteKey(key);
  engine::PlayerPrefs::Save();
}
}  // namespace

void GoogleDrive::State::SetAccessToken(const Text& value) {
  if (value == accessToken) return;
  accessToken = value;
  WriteToken(ACCESS_TOKEN_KEY, value);
}
void GoogleDrive::State::SetRefreshToken(const Text& value) {
  if (value == refreshToken) return;
  refreshToken = value;
  WriteToken(REFRESH_TOKEN_KEY, value);
}
void GoogleDrive::State::SetUserAccount(const Text& value) {
  if (value == userAccount) return;
  userAccount = value;
  WritePlain(USER_ACCOUNT_KEY, value);
}
void GoogleDrive::State::SetExpiration(TimePoint value) {
  if (value == expiration) return;
  expiration = value;
  WritePlain(TOKEN_EXPIRATION_DATE_KEY, FormatDate(value));
}

GoogleDrive::GoogleDrive() : s_(std::make_shared<State>()) {}

std::string GoogleDrive::ApiBaseUrl() { return ApiBase(); }
std::string GoogleDrive::TokenServiceBaseUrl() { return TokenBase(); }
void GoogleDrive::SetApiBaseUrl(std::string url) { ApiBase() = std::move(url); }
void GoogleDrive::SetTokenServiceBaseUrl(std::string url) { TokenBase() = std::move(url); }
void GoogleDrive::Reset() {
  ApiBase() = kDefaultApiBase;
  TokenBase() = kDefaultTokenBase;
  Now = nullptr;
}

std::string GoogleDrive::Escape(const std::string& text) { return engine::http::EscapeUrl(text); }

void GoogleDrive::LoadSavedPreferences() {
  s_->SetAccessToken(ReadToken(ACCESS_TOKEN_KEY));
  s_->SetRefreshToken(ReadToken(REFRESH_TOKEN_KEY));
  s_->SetUserAccount(engine::PlayerPrefs::HasKey(USER_ACCOUNT_KEY)
                         ? Text(engine::PlayerPrefs::GetString(USER_ACCOUNT_KEY))
                         : Text());
  const std::string expiry = engine::PlayerPrefs::GetString(TOKEN_EXPIRATION_DATE_KEY, "01-01-1990");
  s_->SetExpiration(ParseDate(expiry).value_or(ParseDate("01-01-1990").value()));
}

void GoogleDrive::LoadProvidedCredentials() {
  Credentials credentials;
  if (!credentials.AreSet()) return;
  s_->SetAccessToken(credentials.AccessToken());
  s_->SetRefreshToken(credentials.RefreshToken());
  s_->SetUserAccount(credentials.UserName());
  s_->SetExpiration(credentials.TokenExpirationDate());
}

GoogleDrive::DriveRoutine GoogleDrive::Initialize() {
  LoadSavedPreferences();
  try {
    LoadProvidedCredentials();
  } catch (const std::exception& e) {
    // Without the plug-in the stored tokens are all there is.
    engine::Log::Warning(std::string("GoogleDrive: no provided credentials: ") + e.what());
  }
  auto out = std::make_shared<Value>();
  return Make(out, InitializeBody(out, s_));
}

GoogleDrive::DriveRoutine GoogleDrive::CheckExpiration() { return CheckExpirationOf(s_); }
GoogleDrive::DriveRoutine GoogleDrive::RefreshAccessToken() { return RefreshOf(s_); }

GoogleDrive::DriveRoutine GoogleDrive::GetAccessTokenByRefreshToken(const Text& refreshToken) {
  auto out = std::make_shared<Value>();
  return Make(out, TokenRequestBody(out, refreshToken));
}

GoogleDrive::DriveRoutine GoogleDrive::ValidateToken(const Text& accessToken) {
  auto out = std::make_shared<Value>();
  return Make(out, TokenInfoBody(out, accessToken));
}

// --- drive operations ------------------------------------------------------------------

namespace {
std::string FileUrl(const Text& id) { return GoogleDrive::ApiBaseUrl() + "/drive/v2/files/" + GoogleDrive::Escape(id.value_or("")); }
}  // namespace

GoogleDrive::DriveRoutine GoogleDrive::GetFile(const std::string& id) {
  return Operation(s_, {Method::Get, FileUrl(id), std::nullopt, false, "GetFile response parsing failed.", ReadFile});
}

GoogleDrive::DriveRoutine GoogleDrive::ListFilesByQueary(const std::string& query) {
  auto out = std::make_shared<Value>();
  return Make(out, ListBody(out, s_, query));
}

GoogleDrive::DriveRoutine GoogleDrive::ListAllFiles() { return Forward(ListFilesByQueary("")); }

GoogleDrive::DriveRoutine GoogleDrive::ListFiles(const File& parentFolder) {
  // Quotes inside an id would end the query's text literal.
  std::string id;
  for (char c : parentFolder.ID.value_or("")) {
    if (c == '\'' || c == '\\') id += '\\';
    id += c;
  }
  return Forward(ListFilesByQueary("'" + id + "' in parents"));
}

GoogleDrive::DriveRoutine GoogleDrive::InsertFolder(const std::string& title, const File* parentFolder) {
  Json body{{"title", title}, {"mimeType", FOLDER_MIME}};
  if (parentFolder) body["parents"] = Json::array({Json{{"id", parentFolder->ID ? Json(*parentFolder->ID) : Json()}}});
  return Operation(s_, {Method::Post, ApiBaseUrl() + "/drive/v2/files", body, false,
                        "InsertFolder response parsing failed.", ReadFile});
}

GoogleDrive::DriveRoutine GoogleDrive::DeleteFile(const File& file) {
  return Operation(s_, {Method::Delete, FileUrl(file.ID), std::nullopt, false, "", nullptr, true});
}

GoogleDrive::DriveRoutine GoogleDrive::UpdateFile(const File& file) {
  return Operation(s_, {Method::Put, FileUrl(file.ID), file.ToJSON(), false, "UpdateFile response parsing failed.",
                        ReadFile});
}

GoogleDrive::DriveRoutine GoogleDrive::TouchFile(const File& file) {
  return Operation(s_, {Method::Post, FileUrl(file.ID) + "/touch", std::nullopt, true,
                        "TouchFile response parsing failed.", ReadFile});
}

GoogleDrive::DriveRoutine GoogleDrive::DuplicateFile(const File& file, const File& newFile) {
  return Operation(s_, {Method::Post, FileUrl(file.ID) + "/copy", newFile.ToJSON(), false,
                        "DuplicateFile response parsing failed.", ReadFile});
}

GoogleDrive::DriveRoutine GoogleDrive::DuplicateFile(const File& file, const std::string& newTitle) {
  File copy(file.ToJSON());
  copy.Title = newTitle;
  return Forward(DuplicateFile(file, copy));
}

GoogleDrive::DriveRoutine GoogleDrive::DuplicateFile(const File& file, const std::string& newTitle,
                                                     const File* newParentFolder) {
  File copy(file.ToJSON());
  copy.Title = newTitle;
  copy.Parents.clear();
  if (newParentFolder && newParentFolder->ID) copy.Parents.push_back(*newParentFolder->ID);
  return Forward(DuplicateFile(file, copy));
}

GoogleDrive::DriveRoutine GoogleDrive::UploadFile(const File& file, std::vector<uint8_t> data) {
  auto out = std::make_shared<Value>();
  return Make(out, UploadBody(out, s_, file, std::move(data)));
}

GoogleDrive::DriveRoutine GoogleDrive::UploadFile(const std::string& title, const std::string& mimeType,
                                                  const File* parentFolder, std::vector<uint8_t> data) {
  File file(Json{{"title", title}, {"mimeType", mimeType}});
  if (parentFolder && parentFolder->ID) file.Parents = {*parentFolder->ID};
  return Forward(UploadFile(file, std::move(data)));
}

GoogleDrive::DriveRoutine GoogleDrive::DownloadFile(const File& file) {
  if (!file.DownloadUrl || file.DownloadUrl->empty()) return Failed(Exception(-1, "No download URL."));
  return Forward(DownloadFile(*file.DownloadUrl));
}

GoogleDrive::DriveRoutine GoogleDrive::DownloadFile(const std::string& url) {
  auto out = std::make_shared<Value>();
  return Make(out, DownloadBody(out, s_, url));
}
