#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "engine/HttpClient.h"

namespace engine::http {

namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Headers that carry the caller's identity; they stay with the host they were meant for.
bool IsBoundToHost(std::string_view name) {
  return EqualsIgnoreCase(name, "X-API-KEY") || EqualsIgnoreCase(name, "COOKIE") ||
         StartsWithIgnoreCase(name, "X-QUILLO-");
}

bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::string LowerHost(const std::string& url) {
  std::string host;
  CURLU* u = curl_url();
  if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* h = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
    curl_free(h);
  }
  curl_url_cleanup(u);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

// `location` taken relative to `base`; only http and https targets.
std::optional<std::string> ResolveRedirect(const std::string& base, const std::string& location) {
  std::optional<std::string> out;
  CURLU* u = curl_url();
  if (!u) return out;
  char* url = nullptr;
  char* scheme = nullptr;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      (EqualsIgnoreCase(scheme, "http") || EqualsIgnoreCase(scheme, "https")) &&
      curl_url_get(u, CURLUPART_URL, &url, 0) == CURLUE_OK) {
    out = url;
  }
  curl_free(url);
  curl_free(scheme);
  curl_url_cleanup(u);
  return out;
}

bool IsRedirectStatus(int64_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// One hop of a request: a libcurl easy handle and what its response has said so far.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  int64_t status = 0;
  std::string statusLine;
  HeaderMap headers;
  bool headerBlockDone = false;
  std::optional<std::string> redirectTo;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_mime_free(mime);
    curl_slist_free_all(headerList);
  }
};

void MultipartForm::AddField(std::string name, std::string value) {
  Part p;
  p.name = std::move(name);
  p.value = std::move(value);
  parts_.push_back(std::move(p));
}

void MultipartForm::AddFile(std::string name, std::string fileName, std::vector<uint8_t> data,
                            std::string contentType) {
  Part p;
  p.name = std::move(name);
  p.isFile = true;
  p.fileName = std::move(fileName);
  p.data = std::move(data);
  p.contentType = std::move(contentType);
  parts_.push_back(std::move(p));
}

std::string EscapeUrl(std::string_view text) {
  if (text.empty()) return {};
  // The handle argument is ignored by libcurl since 7.82.
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) throw std::bad_alloc();
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

std::string EscapeForm(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

WebRequest::WebRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  std::shared_ptr<WebRequest> r(new WebRequest(Method::Get, std::move(url)));
  r->handler_ = std::make_shared<DownloadHandlerBuffer>();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest(Method::Head, std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += EscapeForm(name);
    body += '=';
    body += EscapeForm(value);
  }
  return PostRaw(std::move(url), std::string_view(body), "application/x-www-form-urlencoded");
}

std::shared_ptr<WebRequest> WebRequest::PostRaw(std::string url, std::vector<uint8_t> body,
                                                std::string contentType) {
  std::shared_ptr<WebRequest> r(new WebRequest(Method::Post, std::move(url)));
  r->body_ = std::move(body);
  r->contentType_ = std::move(contentType);
  r->handler_ = std::make_shared<DownloadHandlerBuffer>();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::PostRaw(std::string url, std::string_view body,
                                                std::string contentType) {
  return PostRaw(std::move(url), std::vector<uint8_t>(body.begin(), body.end()), std::move(contentType));
}

std::shared_ptr<WebRequest> WebRequest::PostMultipart(std::string url, MultipartForm form) {
  std::shared_ptr<WebRequest> r(new WebRequest(Method::Post, std::move(url)));
  r->multipart_ = std::move(form);
  r->handler_ = std::make_shared<DownloadHandlerBuffer>();
  return r;
}

std::shared_ptr<WebRequest> WebRequest::WithBody(Method method, std::string url, std::vector<uint8_t> body,
                                                 std::string contentType) {
  std::shared_ptr<WebRequest> r(new WebRequest(method, std::move(url)));
  r->body_ = std::move(body);
  r->contentType_ = std::move(contentType);
  r->handler_ = std::make_shared<DownloadHandlerBuffer>();
  return r;
}

void WebRequest::RequireNotSent() const {
  if (sent_) throw std::logic_error("WebRequest: cannot change a request after Send");
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  RequireNotSent();
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(c); }))
    throw std::invalid_argument("WebRequest: invalid header name");
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw std::invalid_argument("WebRequest: invalid header value");
  for (auto& h : headers_) {
    if (EqualsIgnoreCase(h.first, name)) {
      h.second = std::string(value);
      return;
    }
  }
  headers_.emplace_back(std::string(name), std::string(value));
}

void WebRequest::SetRedirectLimit(int limit) {
  RequireNotSent();
  redirectLimit_ = std::max(0, limit);
}

void WebRequest::SetTimeout(std::chrono::milliseconds timeout) {
  RequireNotSent();
  timeout_ = timeout;
}

void WebRequest::SetConnectTimeout(std::chrono::milliseconds timeout) {
  RequireNotSent();
  connectTimeout_ = timeout;
}

void WebRequest::SetLowSpeedTimeout(long bytesPerSecond, std::chrono::seconds duration) {
  RequireNotSent();
  lowSpeedLimit_ = bytesPerSecond;
  lowSpeedTime_ = duration;
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
  RequireNotSent();
  handler_ = std::move(handler);
}

void WebRequest::SetDoneCallback(DoneCallback callback) {
  doneCallback_ = std::move(callback);
  if (IsDone()) QueueDoneCallback();
}

const std::vector<uint8_t>& WebRequest::Data() const {
  static const std::vector<uint8_t> kEmpty;
  return handler_ ? handler_->Data() : kEmpty;
}

std::string WebRequest::Text() const { return handler_ ? handler_->Text() : std::string(); }

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  if (!responseHeaders_) return std::nullopt;
  return responseHeaders_->Get(name);
}

void WebRequest::Send() {
  if (sent_) return;
  sent_ = true;
  if (IsDone()) return;  // aborted before it was sent
  hopUrl_ = url_;
  originalHost_ = LowerHost(url_);
  if (timeout_.count() > 0) deadline_ = std::chrono::steady_clock::now() + timeout_;
  if (handler_ && !handler_->Begin()) {
    Settle(Result::DataProcessingError, handler_->ErrorText());
    return;
  }
  if (!StartTransfer()) Complete(Result::ConnectionError, "Cannot start the request", false);
}

void WebRequest::Abort() {
  if (IsDone()) return;
  auto self = shared_from_this();  // the client may hold the last reference
  if (transfer_) {
    Client::Instance().Remove(transfer_->easy);
    transfer_.reset();
  }
  if (sent_) {
    Complete(Result::ConnectionError, "Request aborted", false);
  } else {
    Settle(Result::ConnectionError, "Request aborted");
  }
}

bool WebRequest::StartTransfer() {
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return false;
  CURL* e = t->easy;

  curl_easy_setopt(e, CURLOPT_URL, hopUrl_.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_PRIVATE, this);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeaderLine);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  // Redirects are followed here, hop by hop, so that headers can be held back per host.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);

  const bool sameHost = LowerHost(hopUrl_) == originalHost_;
  bool userContentType = false;
  for (const auto& [name, value] : headers_) {
    if (IsBoundToHost(name) && !sameHost) continue;
    if (EqualsIgnoreCase(name, "Content-Type")) userContentType = true;
    // "Name;" is libcurl's way of sending a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headerList = curl_slist_append(t->headerList, line.c_str());
  }

  switch (method_) {
    case Method::Get:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Head:
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      break;
    case Method::Delete:
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case Method::Put:
    case Method::Post:
      if (method_ == Method::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      if (multipart_) {
        t->mime = curl_mime_init(e);
        for (const auto& part : multipart_->Parts()) {
          curl_mimepart* p = curl_mime_addpart(t->mime);
          curl_mime_name(p, part.name.c_str());
          if (part.isFile) {
            curl_mime_data(p, reinterpret_cast<const char*>(part.data.data()), part.data.size());
            curl_mime_filename(p, part.fileName.c_str());
            curl_mime_type(p, part.contentType.c_str());
          } else {
            curl_mime_data(p, part.value.data(), part.value.size());
          }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
      } else {
        static const char kEmpty[] = "";
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS,
                         body_.empty() ? kEmpty : reinterpret_cast<const char*>(body_.data()));
        if (!userContentType && !contentType_.empty())
          t->headerList = curl_slist_append(t->headerList, ("Content-Type: " + contentType_).c_str());
      }
      // No "Expect: 100-continue" round trip before the body.
      t->headerList = curl_slist_append(t->headerList, "Expect:");
      break;
  }
  if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  if (timeout_.count() > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, left.count())));
  }
  if (connectTimeout_.count() > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
  if (lowSpeedLimit_ > 0 && lowSpeedTime_.count() > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimit_);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime_.count()));
  }

  transfer_ = std::move(t);
  if (!Client::Instance().Add(shared_from_this(), e)) {
    transfer_.reset();
    return false;
  }
  return true;
}

std::size_t WebRequest::OnHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<WebRequest*>(self)->HeaderLine(std::string_view(data, size * count));
  return size * count;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* r = static_cast<WebRequest*>(self);
  const std::size_t n = size * count;
  if (r->transfer_->redirectTo) return n;  // body of a redirect being followed
  r->downloaded_ += n;
  if (r->handler_ && !r->handler_->Receive(std::span(reinterpret_cast<const uint8_t*>(data), n))) {
    r->handlerFailed_ = true;
    return n == 0 ? 1 : 0;  // any other count than n stops the transfer
  }
  return n;
}

bool WebRequest::ShouldFollow(const HeaderMap& headers, std::string& target) const {
  if (!IsRedirectStatus(transfer_->status) || redirectsFollowed_ >= redirectLimit_) return false;
  auto location = headers.Get("Location");
  if (!location || location->empty()) return false;
  auto resolved = ResolveRedirect(hopUrl_, *location);
  if (!resolved) return false;
  target = std::move(*resolved);
  return true;
}

void WebRequest::HeaderLine(std::string_view raw) {
  Transfer& t = *transfer_;
  std::string_view line = Trim(raw);
  if (line.substr(0, 5) == "HTTP/") {
    // A new response starts: an interim (1xx) one, or the real one after it.
    t.status = 0;
    t.statusLine = std::string(line);
    t.headers = HeaderMap();
    t.headerBlockDone = false;
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      auto code = Trim(line.substr(sp + 1, 4));
      int64_t v = 0;
      for (char c : code) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
      }
      t.status = v;
    }
    return;
  }
  if (t.headerBlockDone) return;  // trailers after the body
  if (line.empty()) {
    if (t.status >= 100 && t.status < 200) return;
    t.headerBlockDone = true;
    std::string target;
    if (ShouldFollow(t.headers, target)) {
      t.redirectTo = std::move(target);
      return;
    }
    responseCode_ = t.status;
    responseHeaders_ = std::move(t.headers);
    return;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return;
  t.headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
}

void WebRequest::OnTransferDone(int curlCode) {
  std::unique_ptr<Transfer> t = std::move(transfer_);
  if (handlerFailed_) {
    std::string text = handler_ ? handler_->ErrorText() : std::string();
    Complete(Result::DataProcessingError, text.empty() ? "Failed to process the downloaded data" : text, false);
    return;
  }
  if (curlCode != CURLE_OK) {
    std::string text = t->errorBuffer[0] ? std::string(t->errorBuffer)
                                         : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    Complete(Result::ConnectionError, std::move(text), false);
    return;
  }
  if (t->redirectTo) {
    ++redirectsFollowed_;
    if (method_ == Method::Post && (t->status == 301 || t->status == 302 || t->status == 303)) {
      method_ = Method::Get;
      body_.clear();
      multipart_.reset();
      contentType_.clear();
    }
    hopUrl_ = *t->redirectTo;
    t.reset();
    if (!StartTransfer()) Complete(Result::ConnectionError, "Cannot follow the redirect", false);
    return;
  }
  // A file:// read has no header block: it answered, with no headers.
  if (!responseHeaders_) responseHeaders_.emplace();
  if (responseCode_ >= 400)
    Complete(Result::ProtocolError, t->statusLine, true);
  else
    Complete(Result::Success, {}, true);
}

void WebRequest::Complete(Result result, std::string error, bool transferOk) {
  if (handler_ && !handler_->Finish(transferOk) &&
      (result == Result::Success || result == Result::ProtocolError)) {
    result = Result::DataProcessingError;
    error = handler_->ErrorText();
    if (error.empty()) error = "Failed to process the downloaded data";
  }
  Settle(result, std::move(error));
}

void WebRequest::Settle(Result result, std::string error) {
  result_ = result;
  error_ = std::move(error);
  QueueDoneCallback();
}

void WebRequest::QueueDoneCallback() {
  if (callbackQueued_ || !doneCallback_) return;
  callbackQueued_ = true;
  Client::Instance().QueueDone(shared_from_this());
}

WebRequest::DoneCallback WebRequest::TakeDoneCallback() {
  callbackQueued_ = false;
  DoneCallback cb = std::move(doneCallback_);
  doneCallback_ = nullptr;
  return cb;
}

}  // namespace engine::http
