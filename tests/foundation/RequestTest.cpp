/*
 * Checks how a request hands its response to subscribers and how a processor holds running
 * processes until they report their end. Each test resolves a LoadThing, directly or through a
 * process started with RunProcessFromRequest, and most read the order of calls from a list of
 * strings such as "A:1". One process type resolves inside Run, the other when the test calls
 * Finish. The processor comes from a static Instance, so tests compare its list with the size
 * found at the start instead of with zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ThreadPool.h"
#include "foundation/requests/Process.h"
#include "foundation/requests/Request.h"

using namespace Varnok;

namespace {

// Declared ahead because the response and the request each name the other as a template argument.
struct LoadThing;
struct LoadThingResponse : Response<LoadThing> {
  using Response::Response;
};
// Answers the same request but is not a LoadThingResponse, so it fits the untyped Resolve and
// fails the cast made for typed subscribers.
struct OtherResponse : Response<LoadThing> {
  using Response::Response;
};
struct LoadThing : Request<LoadThingResponse> {
  std::string path;
};
using Calls = std::vector<std::string>;

// The tag travels as the error message of a successful response, so each recorded call shows which
// resolution it belongs to.
std::shared_ptr<LoadThingResponse> Ok(const std::shared_ptr<LoadThing>& r, std::string tag) {
  return std::make_shared<LoadThingResponse>(r, true, std::move(tag), 0);
}

// Subscribers made with Bind compare equal, so they can be subscribed twice and removed.
struct Subscriber {
  // Not owned: the list must outlive every call made through the callback.
  Calls* calls;
  std::string name;
  void OnResolved(const std::shared_ptr<LoadThingResponse>& r) {
    calls->push_back(name + ":" + (r ? r->ErrorMessage() : "none"));
  }
  // The callback is bound to this address, so the subscriber must stay alive and in place while a
  // request can still call it.
  LoadThing::TypedCallback Callback() { return engine::Bind(this, &Subscriber::OnResolved); }
};

TEST(Requests, SubscribersRunInSubscriptionOrderAndUnsubscribeTakesTheFirstMatch) {
  Calls calls;
  Subscriber a{&calls, "A"}, b{&calls, "B"};
  auto req = std::make_shared<LoadThing>();
  req->E_OnRequestResolved += a.Callback();
  req->E_OnRequestResolved += b.Callback();
  req->E_OnRequestResolved += a.Callback();

  req->Resolve(Ok(req, "1"));
  EXPECT_EQ(calls, (Calls{"A:1", "B:1", "A:1"}));

  calls.clear();
  // The order was A, B, A. Taking out the first A leaves B, A; taking out the last would have left
  // A, B.
  req->E_OnRequestResolved -= a.Callback();
  req->Resolve(Ok(req, "2"));
  EXPECT_EQ(calls, (Calls{"B:2", "A:2"}));
}

TEST(Requests, EveryResolutionCallsTheCurrentSubscribersWithTheNewResponse) {
  Calls calls;
  Subscriber a{&calls, "A"}, late{&calls, "late"};
  auto req = std::make_shared<LoadThing>();
  auto first = Ok(req, "1");
  req->Resolve(first);  // nobody listens yet: only stored
  EXPECT_EQ(req->response(), first);
  EXPECT_TRUE(calls.empty());

  req->E_OnRequestResolved += a.Callback();
  req->Resolve(Ok(req, "2"));
  // Joins after the second resolution and records only "late:3": a stored response is not replayed
  // to a new subscriber.
  req->E_OnRequestResolved += late.Callback();
  req->Resolve(Ok(req, "3"));
  EXPECT_EQ(calls, (Calls{"A:2", "A:3", "late:3"}));
  EXPECT_EQ(std::static_pointer_cast<LoadThingResponse>(req->response())->TypedRequest(), req);
}

TEST(Requests, UnsubscribingAStrangerFailsAndChangesNothing) {
  Calls calls;
  Subscriber a{&calls, "A"}, stranger{&calls, "S"};
  auto req = std::make_shared<LoadThing>();
  req->E_OnRequestResolved += a.Callback();
  EXPECT_THROW(req->E_OnRequestResolved -= stranger.Callback(), std::out_of_range);
  EXPECT_EQ(req->SubscriberCount(), 1u);
  req->Resolve(Ok(req, "x"));
  EXPECT_EQ(calls, Calls{"A:x"});
}

TEST(Requests, AFailingSubscriberEndsTheResolution) {
  Calls calls;
  Subscriber a{&calls, "A"}, c{&calls, "C"};
  auto req = std::make_shared<LoadThing>();
  req->E_OnRequestResolved += a.Callback();
  // Sits between A and C, so the exception leaves Resolve after A has run and C is not reached.
  req->E_OnRequestResolved += [](const std::shared_ptr<LoadThingResponse>&) { throw std::runtime_error("boom"); };
  req->E_OnRequestResolved += c.Callback();
  EXPECT_THROW(req->Resolve(Ok(req, "x")), std::runtime_error);
  EXPECT_EQ(calls, Calls{"A:x"});
}

TEST(Requests, TypedSubscribersFailOnAResponseOfAnotherType) {
  Calls calls;
  Subscriber typed{&calls, "T"}, typed2{&calls, "T2"};
  auto req = std::make_shared<LoadThing>();
  // The same request seen through its untyped base, where subscribers and Resolve accept any
  // response type.
  Request<>& untyped = *req;
  untyped.E_OnRequestResolved += [&](const std::shared_ptr<Response<>>& r) {
    calls.push_back(std::string("U:") + (r ? r->ErrorMessage() : "none"));
  };
  req->E_OnRequestResolved += typed.Callback();
  req->E_OnRequestResolved += typed2.Callback();

  // The untyped subscriber has already recorded its call when the cast for the typed ones fails,
  // so neither T nor T2 appears.
  EXPECT_THROW(untyped.Resolve(std::make_shared<OtherResponse>(req, false, "other", 2)), std::bad_cast);
  EXPECT_EQ(calls, Calls{"U:other"});

  calls.clear();
  untyped.Resolve(nullptr);  // none reaches typed subscribers as none
  EXPECT_EQ(calls, (Calls{"U:none", "T:none", "T2:none"}));
}

TEST(Requests, ChangingSubscriptionsDuringAResolutionTakesEffectButFailsIt) {
  Calls calls;
  Subscriber b{&calls, "B"}, c{&calls, "C"};
  auto req = std::make_shared<LoadThing>();
  bool subscribed = false;
  req->E_OnRequestResolved += [&](const std::shared_ptr<LoadThingResponse>&) {
    calls.push_back("A");
    // The flag limits this to the first resolution; otherwise each later one would add another C
    // and fail as well.
    if (!subscribed) req->E_OnRequestResolved += c.Callback();
    subscribed = true;
  };
  req->E_OnRequestResolved += b.Callback();

  // C is already subscribed when Resolve fails, but B has not been called. The next resolution
  // finds a settled list and runs A, B, C.
  EXPECT_THROW(req->Resolve(Ok(req, "1")), InvalidOperationError);
  EXPECT_EQ(calls, Calls{"A"});

  calls.clear();
  req->Resolve(Ok(req, "2"));
  EXPECT_EQ(calls, (Calls{"A", "B:2", "C:2"}));
}

// Resolves inside Run.
struct ImmediateProcess : Process<LoadThing> {
  void Run(std::shared_ptr<LoadThing> request) override {
    // The argument is moved from here on, so the lines below must go through the member.
    Request = std::move(request);
    Request->Resolve(Ok(Request, "now:" + Request->path));
    OnProcessFinished();
  }
};

// Resolves when told, then still uses its own state after reporting its end.
struct LaterProcess : Process<LoadThing> {
  // Start order, not owned. The pointers hold only until the processor releases the processes, so
  // a test clears the list before it starts new ones.
  static inline std::vector<LaterProcess*> started;
  // Finish writes through this without a check, so it must be set before Finish is called.
  Calls* log = nullptr;
  std::string name;
  void Run(std::shared_ptr<LoadThing> request) override {
    Request = std::move(request);
    name = Request->path;
    started.push_back(this);
  }
  // The last line still uses members after OnProcessFinished has taken the process off the
  // processor's list. That works because the release waits for the main-thread queue; an immediate
  // release would leave log and name dangling.
  void Finish(bool ok) {
    Request->Resolve(std::make_shared<LoadThingResponse>(Request, ok, ok ? "" : "failed", ok ? 0 : 3));
    OnProcessFinished();
    log->push_back("ended " + name);
  }
};

TEST(Processes, AProcessThatResolvesInsideRunReachesEarlierSubscribersAndLeavesTheList) {
  auto& processor = RequestProcessor<LoadThing>::Instance();
  size_t before = processor.l_processes.size();
  Calls calls;
  Subscriber s{&calls, "S"};
  auto req = std::make_shared<LoadThing>();
  req->path = "p";
  // Must come before the process starts, since the response arrives before RunProcessFromRequest
  // returns.
  req->E_OnRequestResolved += s.Callback();
  processor.RunProcessFromRequest<ImmediateProcess>(req);
  EXPECT_EQ(calls, Calls{"S:now:p"});
  EXPECT_EQ(processor.l_processes.size(), before);
}

TEST(Processes, ProcessesOnTwoRequestsRunIndependentlyUntilEachReportsItsEnd) {
  auto& processor = RequestProcessor<LoadThing>::Instance();
  size_t before = processor.l_processes.size();
  LaterProcess::started.clear();
  Calls calls, log;
  auto r1 = std::make_shared<LoadThing>(), r2 = std::make_shared<LoadThing>();
  r1->path = "one";
  r2->path = "two";
  std::shared_ptr<LoadThingResponse> got1, got2;
  r1->E_OnRequestResolved += [&](const std::shared_ptr<LoadThingResponse>& r) { got1 = r; };
  r2->E_OnRequestResolved += [&](const std::shared_ptr<LoadThingResponse>& r) { got2 = r; };
  processor.RunProcessFromRequest<LaterProcess>(r1);
  processor.RunProcessFromRequest<LaterProcess>(r2);
  ASSERT_EQ(LaterProcess::started.size(), 2u);
  for (auto* p : LaterProcess::started) p->log = &log;
  EXPECT_EQ(processor.l_processes.size(), before + 2);
  // The first new process sits at index `before`, behind any already there. A weak pointer watches
  // its lifetime without prolonging it.
  std::weak_ptr<Process<LoadThing>> firstProcess = processor.l_processes[before];

  // The second process ends first, to show that neither result nor removal depends on start order.
  LaterProcess::started[1]->Finish(false);
  ASSERT_TRUE(got2);
  EXPECT_FALSE(got1);
  EXPECT_FALSE(got2->IsOperationSuccessful());
  EXPECT_EQ(got2->ErrorMessage(), "failed");
  EXPECT_EQ(got2->ErrorCode(), 3);
  EXPECT_EQ(got2->TypedRequest(), r2);
  EXPECT_EQ(processor.l_processes.size(), before + 1);

  LaterProcess::started[0]->Finish(true);
  ASSERT_TRUE(got1);
  EXPECT_TRUE(got1->IsOperationSuccessful());
  EXPECT_EQ(processor.l_processes.size(), before);
  EXPECT_EQ(log, (Calls{"ended two", "ended one"}));

  // A finished process is released once the main-thread queue has run, not inside its own call.
  EXPECT_FALSE(firstProcess.expired());
  engine::MainThread::RunPending();
  EXPECT_TRUE(firstProcess.expired());
}

}  // namespace
