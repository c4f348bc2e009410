#pragma once
// One HTTP (or file://) request, held by shared_ptr. Configure it, then Send(): the shared
// Client runs it on libcurl's multi interface, advanced by Client::Poll once per frame on
// the main thread. Everything here is main-thread only.
//
// Life: configure -> Send() -> in progress -> done (IsDone(); the done callback then runs
// from the next Poll, once). While it runs the Client keeps it alive, so a request may be
// sent and forgotten. Configuration setters throw std::logic_error once the request is sent.
//
// Outcome (GetResult) is settled only when done and is exactly one of:
//   Success              a response with status < 400 (or a file:// read);
//   ConnectionError      no response: DNS, refused, TLS, time-out, transport failure, Abort();
//   ProtocolError        a response with status >= 400; Error() is its status line;
//   DataProcessingError  the download handler failed (e.g. the file could not be written).
// Error() never holds request header names or values.
//
// Response headers are those of the final response: absent (std::nullopt) until a response
// arrives and when none does; present and possibly empty once its header block is complete
// (HeadersReceived()), which is before the body and so before IsDone(). A transfer that
// fails after its headers (a stalled body, Abort) keeps them beside its ConnectionError.
//
// Redirects (301, 302, 303, 307, 308 with a "Location") are followed up to the redirect
// limit, then the next response is final whatever it is; limit 0 means the first response
// is final. 303, and 301/302 after a POST, continue as GET without a body. Only http and
// https targets are followed. "X-API-KEY", any "X-QUILLO-*" and "COOKIE" are sent only to
// the host of the original URL.
//
// Time-outs are off unless set. TLS peers are verified against the system CA store.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/DownloadHandler.h"
#include "engine/HeaderMap.h"

namespace engine::http {

enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
enum class Method { Get, Head, Post, Put, Delete };

// Name/value pairs kept in insertion order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// A multipart/form-data body: text fields and file parts, sent in insertion order.
class MultipartForm {
 public:
  void AddField(std::string name, std::string value);
  void AddFile(std::string name, std::string fileName, std::vector<uint8_t> data,
               std::string contentType = "application/octet-stream");

  struct Part {
    std::string name;
    std::string value;  // text fields
    bool isFile = false;
    std::string fileName;
    std::vector<uint8_t> data;
    std::string contentType;
  };
  const std::vector<Part>& Parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

// Form encoding of one name or value: letters, digits and "*-._" stay, a blank becomes "+",
// every other byte "%XX".
std::string EscapeForm(std::string_view text);
// Percent-encoding of a URL part (a path segment or a query value): the unreserved
// characters (letters, digits, "-._~") stay, every other byte becomes "%XX".
std::string EscapeUrl(std::string_view text);

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  static constexpr int kDefaultRedirectLimit = 32;
  using DoneCallback = std::function<void(WebRequest&)>;

  // GET and POST start with a buffer handler; HEAD with none.
  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Head(std::string url);
  // Body "a=1&b=2" as application/x-www-form-urlencoded.
  static std::shared_ptr<WebRequest> PostForm(std::string url, const FormFields& fields);
  static std::shared_ptr<WebRequest> PostRaw(std::string url, std::vector<uint8_t> body,
                                             std::string contentType);
  static std::shared_ptr<WebRequest> PostRaw(std::string url, std::string_view body,
                                             std::string contentType);
  static std::shared_ptr<WebRequest> PostMultipart(std::string url, MultipartForm form);
  // Any method with a raw body (Get and Head ignore it; an empty body is sent as zero bytes
  // for Post and Put). Starts with a buffer handler.
  static std::shared_ptr<WebRequest> WithBody(Method method, std::string url, std::vector<uint8_t> body,
                                              std::string contentType);

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Headers go out in the order first set; setting a name again (ignoring case) replaces
  // its value in place. An empty value is sent as an empty header. Names must be tokens and
  // values single-line, else std::invalid_argument.
  void SetRequestHeader(std::string_view name, std::string_view value);
  const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return headers_; }

  void SetRedirectLimit(int limit);
  int RedirectLimit() const { return redirectLimit_; }
  // Whole request, redirects included; zero turns it off.
  void SetTimeout(std::chrono::milliseconds timeout);
  void SetConnectTimeout(std::chrono::milliseconds timeout);
  // Fails the request when fewer than bytesPerSecond arrive for `duration`; zero turns it off.
  void SetLowSpeedTimeout(long bytesPerSecond, std::chrono::seconds duration);

  // nullptr: the body is dropped (bytes are still counted).
  void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
  const std::shared_ptr<DownloadHandler>& GetDownloadHandler() const { return handler_; }

  // Runs once, from Client::Poll, after the request is done; set after that it runs at the
  // next Poll. Setting it again before it ran replaces it.
  void SetDoneCallback(DoneCallback callback);

  // Starts the request on the shared client. A second call does nothing.
  void Send();
  // Ends a request in progress at once: done, ConnectionError, "Request aborted". Does
  // nothing once done. Not to be called from inside a download handler.
  void Abort();

  bool IsSent() const { return sent_; }
  bool IsDone() const { return result_ != Result::InProgress; }
  Result GetResult() const { return result_; }
  // Status of the final response; 0 before it and for file:// reads.
  int64_t ResponseCode() const { return responseCode_; }
  // Empty on success.
  const std::string& Error() const { return error_; }

  // Body as kept by the download handler (empty without one that keeps it).
  const std::vector<uint8_t>& Data() const;
  std::string Text() const;
  // Body bytes of the final response received so far.
  uint64_t DownloadedBytes() const { return downloaded_; }

  bool HeadersReceived() const { return responseHeaders_.has_value(); }
  const std::optional<HeaderMap>& ResponseHeaders() const { return responseHeaders_; }
  std::optional<std::string> GetResponseHeader(std::string_view name) const;

  const std::string& Url() const { return url_; }
  Method GetMethod() const { return method_; }

 private:
  friend class Client;
  struct Transfer;

  WebRequest(Method method, std::string url);
  void RequireNotSent() const;
  bool StartTransfer();
  void OnTransferDone(int curlCode);
  // Lets the handler finish, then settles.
  void Complete(Result result, std::string error, bool transferOk);
  void Settle(Result result, std::string error);
  void QueueDoneCallback();
  DoneCallback TakeDoneCallback();

  // libcurl callbacks (run inside Client::Poll).
  static std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  void HeaderLine(std::string_view line);
  bool ShouldFollow(const HeaderMap& headers, std::string& target) const;

  Method method_;
  std::string url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<uint8_t> body_;
  std::string contentType_;
  std::optional<MultipartForm> multipart_;
  int redirectLimit_ = kDefaultRedirectLimit;
  std::chrono::milliseconds timeout_{0};
  std::chrono::milliseconds connectTimeout_{0};
  long lowSpeedLimit_ = 0;
  std::chrono::seconds lowSpeedTime_{0};
  std::shared_ptr<DownloadHandler> handler_;
  DoneCallback doneCallback_;
  bool callbackQueued_ = false;

  bool sent_ = false;
  Result result_ = Result::InProgress;
  int64_t responseCode_ = 0;
  std::string error_;
  uint64_t downloaded_ = 0;
  std::optional<HeaderMap> responseHeaders_;

  // The current hop.
  std::unique_ptr<Transfer> transfer_;
  std::string hopUrl_;
  std::string originalHost_;
  int redirectsFollowed_ = 0;
  std::chrono::steady_clock::time_point deadline_{};
  bool handlerFailed_ = false;
};

}  // namespace engine::http
