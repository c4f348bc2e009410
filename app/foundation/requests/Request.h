#pragma once
// Requests, responses and processes. A caller builds a request, subscribes to its
// E_OnRequestResolved, then asks RequestProcessor<TRequest>::Instance() to run a process
// type on it; the process resolves the request with a response. Subscribers are called in
// subscription order, on every resolution. Changing the subscriptions from inside a
// subscriber takes effect but fails the resolution once that subscriber returns.
// Request<> / Response<> are the untyped forms. Main thread only.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Delegate.h"

namespace Varnok {

template <class T = void>
class Request;
template <class T = void>
class Response;

class InvalidOperationError : public std::logic_error {
 public:
  InvalidOperationError() : std::logic_error("Collection was modified; enumeration operation may not execute.") {}
};

class InvalidCastError : public std::bad_cast {
 public:
  const char* what() const noexcept override { return "Specified cast is not valid."; }
};

template <>
class Response<void> {
 public:
  virtual ~Response() = default;
  virtual std::shared_ptr<Request<>> GetRequest() const { return request_; }
  bool IsOperationSuccessful() const { return isOperationSuccessful_; }
  const std::string& ErrorMessage() const { return errorMessage_; }
  int ErrorCode() const { return errorCode_; }

 protected:
  virtual void SetRequest(std::shared_ptr<Request<>> r) { request_ = std::move(r); }
  void SetIsOperationSuccessful(bool v) { isOperationSuccessful_ = v; }
  void SetErrorMessage(std::string v) { errorMessage_ = std::move(v); }
  void SetErrorCode(int v) { errorCode_ = v; }

 private:
  std::shared_ptr<Request<>> request_;
  bool isOperationSuccessful_ = false;
  std::string errorMessage_;
  int errorCode_ = 0;
};

template <>
class Request<void> : public std::enable_shared_from_this<Request<void>> {
 public:
  using Callback = engine::Callback<void(const std::shared_ptr<Response<>>&)>;
  virtual ~Request() = default;

  // E_OnRequestResolved += / -= for untyped callbacks.
  struct UntypedEvent {
    Request* r;
    UntypedEvent& operator+=(Callback cb) { r->SubscribeToRequestResolvedEvent(std::move(cb)); return *this; }
    UntypedEvent& operator-=(const Callback& cb) { r->UnsubscribeFromRequestResolvedEvent(cb); return *this; }
  };
  UntypedEvent E_OnRequestResolved{this};

  void Resolve(std::shared_ptr<Response<>> resp);
  const std::shared_ptr<Response<>>& response() const { return response_; }
  size_t SubscriberCount() const { return l_addedActions.size(); }

 protected:
  void SubscribeToRequestResolvedEvent(Callback cb);
  void UnsubscribeFromRequestResolvedEvent(const Callback& cb);
  void AddSubscription(const engine::CallbackKey& key, std::function<void()> relay);
  void RemoveSubscription(const engine::CallbackKey& key);

  std::vector<engine::CallbackKey> l_addedActions;
  std::vector<std::function<void()>> l_relayedActions;
  std::shared_ptr<Response<>> response_;

 private:
  unsigned version_ = 0;
};

// TResponse derives Response<...>.
template <class TResponse>
class Request : public Request<void> {
 public:
  using TypedCallback = engine::Callback<void(const std::shared_ptr<TResponse>&)>;
  struct TypedEvent {
    Request* r;
    TypedEvent& operator+=(TypedCallback cb) { r->SubscribeTyped(std::move(cb)); return *this; }
    TypedEvent& operator-=(const TypedCallback& cb) { r->RemoveSubscription(cb.key()); return *this; }
    TypedEvent& operator+=(Callback cb) { r->SubscribeToRequestResolvedEvent(std::move(cb)); return *this; }
  };
  TypedEvent E_OnRequestResolved{this};

  void Resolve(std::shared_ptr<TResponse> resp) { Request<void>::Resolve(std::move(resp)); }

 private:
  void SubscribeTyped(TypedCallback cb) {
    auto key = cb.key();
    AddSubscription(key, [this, cb] {
      auto typed = std::dynamic_pointer_cast<TResponse>(response_);
      if (response_ && !typed) throw InvalidCastError();
      cb(typed);
    });
  }
};

// TRequest derives Request<...>.
template <class TRequest>
class Response : public Response<void> {
 public:
  Response(std::shared_ptr<TRequest> request, bool isOperationSuccessful, std::string errorMessage, int errorCode) {
    SetRequest(std::move(request));
    SetIsOperationSuccessful(isOperationSuccessful);
    SetErrorMessage(std::move(errorMessage));
    SetErrorCode(errorCode);
  }
  // The stored request as a TRequest, or none when it is of another type.
  std::shared_ptr<TRequest> TypedRequest() const { return std::dynamic_pointer_cast<TRequest>(GetRequest()); }
};

}  // namespace Varnok
