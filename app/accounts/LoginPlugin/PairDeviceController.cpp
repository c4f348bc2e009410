/*
 * Runs the pairing as a single coroutine, Flow, which asks for a code, polls for its confirmation
 * and then reports the result through the static events. The shared source_ is both the way to
 * cancel and the identity of the current flow: a flow whose source is no longer source_ has been
 * replaced by Reset and must not raise events or clear the flags. The portal is reached only
 * through the PostForm seam, and every failure on the way ends up as an exception caught in Flow.
 */
#include "accounts/LoginPlugin/PairDeviceController.h"

#include <stdexcept>

#include "accounts/LoginPlugin/AccountsServices.h"
#include "engine/Timeline.h"
#include "engine/Log.h"
#include "foundation/requests/HttpResponseException.h"

namespace Varnok {
namespace {

// The member pointers belong to PortalResponse, so they are cast to pointers of the derived type T
// that the table is made for.
template <class T>
void AddBaseFields(engine::json::MemberTable<T>& t) {
  t.Field("Message", static_cast<std::string T::*>(&PortalResponse::Message))
      .Field("UrlRedirect", static_cast<std::string T::*>(&PortalResponse::UrlRedirect))
      .Field("Status", static_cast<std::string T::*>(&PortalResponse::Status))
      .Field("StatusCode", static_cast<int32_t T::*>(&PortalResponse::StatusCode));
}

// With the seam unfilled this throws the same kind of exception as a failed request, so Flow needs
// no separate case for it.
engine::Task<std::string> Post(std::string endpoint, AccountsServices::FormFields fields,
                               engine::CancellationToken token) {
  if (!AccountsServices::PostForm) throw HttpResponseException(-1, "Network error");
  auto request = AccountsServices::PostForm(std::move(endpoint), std::move(fields), token);
  co_return co_await request;
}

// Carries the result out of Flow's try block, because C++ allows no co_await inside a catch
// handler and the events wait for the end of the frame.
enum class Outcome { Success, Cancelled, Failed };

}  // namespace

const engine::json::MemberTable<PairingCodeResponse>& PairingCodeResponse::JsonTable() {
  static const auto t = [] {
    engine::json::MemberTable<PairingCodeResponse> table;
    AddBaseFields(table);
    table.Field("PairingCode", &PairingCodeResponse::PairingCode)
        .Field("ExpiresInSeconds", &PairingCodeResponse::ExpiresInSeconds);
    return table;
  }();
  return t;
}

const engine::json::MemberTable<ExchangeCredentialsResponse>& ExchangeCredentialsResponse::JsonTable() {
  static const auto t = [] {
    engine::json::MemberTable<ExchangeCredentialsResponse> table;
    AddBaseFields(table);
    table.Field("PublicId", &ExchangeCredentialsResponse::PublicId);
    return table;
  }();
  return t;
}

bool PairDeviceController::PairDevice() {
  if (isPairing_) return false;
  isPairing_ = true;
  source_ = std::make_shared<engine::CancellationTokenSource>();
  engine::Spawn(Flow(source_));
  return true;
}

void PairDeviceController::CancelPairing() {
  // Only asks for the end: isPairing_ stays true until the flow has noticed and raised its
  // cancelled event.
  if (source_) source_->Cancel();
}

bool PairDeviceController::TryRenewSession() {
  auto stored = LogInData::LoadFromPrefs();
  if (!stored) return false;
  E_OnLoginSuccess(*stored);
  return true;
}

engine::Task<void> PairDeviceController::Flow(std::shared_ptr<engine::CancellationTokenSource> source) {
  const engine::CancellationToken token = source->Token();
  Outcome outcome = Outcome::Failed;
  std::string publicId;
  try {
    const std::string instanceId = AccountsServices::AppInstanceId ? AccountsServices::AppInstanceId() : std::string();
    // Sent without the flow's token, so a cancel during this request takes effect only once the
    // answer is in, at the check before the code is shown.
    auto codeRequest = Post(getPairingCodeEndpoint, {{"appInstanceId", instanceId}}, engine::CancellationToken::None());
    const std::string codeText = co_await codeRequest;
    const auto codeAnswer = engine::json::FromText<PairingCodeResponse>(codeText);
    codeAnswer.ThrowIfClientErrorCode();
    // A code the portal did not hand out cannot be confirmed: polling it would go on for ever.
    if (codeAnswer.PairingCode.empty()) throw std::runtime_error("the portal sent no pairing code");
    // A StatusCode of 0 is let through; otherwise 299 passes and 300 is refused.
    if (codeAnswer.StatusCode != 0 && (codeAnswer.StatusCode < 200 || codeAnswer.StatusCode > 299))
      throw std::runtime_error("pairing code refused: " + std::to_string(codeAnswer.StatusCode));
    token.ThrowIfCancellationRequested();
    co_await engine::EndOfFrame{};
    E_PairingCodeReceived(codeAnswer.PairingCode);

    // An answer that does not say how long the code lasts still gets a lifetime: a code
    // nobody confirms must not be polled for ever.
    const int lifetime = codeAnswer.ExpiresInSeconds > 0 ? codeAnswer.ExpiresInSeconds : DefaultCodeLifetimeSeconds;
    // The lifetime is counted from after the code was announced, on the realtime clock.
    const double expiresAt = engine::Delay::RealtimeNow() + lifetime;
    for (;;) {
      token.ThrowIfCancellationRequested();
      if (engine::Delay::RealtimeNow() >= expiresAt)
        throw std::runtime_error("timed out: the pairing code expired after " + std::to_string(lifetime) + " s");
      auto exchange = Post(exchangeCredentialsEndpoint, {{"pairingCode", codeAnswer.PairingCode}}, token);
      const std::string text = co_await exchange;
      const auto answer = engine::json::FromText<ExchangeCredentialsResponse>(text);
      answer.ThrowIfClientErrorCode();
      engine::Timeline::Mark("pairing answer " + std::to_string(answer.StatusCode));
      if (answer.StatusCode == 202) {
        int wait = PollIntervalMs;
        bool expiring = false;
        // The last wait is cut to what remains of the lifetime. With 12 s, a 5000 ms interval and
        // instant answers, requests go out at 0, 5 and 10 s; then left is 2000, the wait shrinks
        // to 2000 ms and the flow fails without asking again.
        const double left = (expiresAt - engine::Delay::RealtimeNow()) * 1000.0;
        if (left <= wait) wait = left > 0 ? static_cast<int>(left) : 0, expiring = true;
        co_await engine::Delay(wait, token);
        if (expiring)
          throw std::runtime_error("timed out: the pairing code expired after " + std::to_string(lifetime) + " s");
        continue;
      }
      if (answer.StatusCode == 200) {
        publicId = answer.PublicId;
        break;
      }
      throw std::runtime_error("Unexpected StatusCode returned in portal response! StatusCode value: " +
                               std::to_string(answer.StatusCode));
    }
    // From here on a cancel changes nothing: the success is still reported.
    outcome = Outcome::Success;
  } catch (const engine::OperationCanceled&) {
    outcome = Outcome::Cancelled;
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("device pairing failed: ") + e.what());
    outcome = Outcome::Failed;
  }
  co_await engine::EndOfFrame{};
  // A Reset in between (tests) started over: this flow has nobody left to tell.
  if (source_ != source) co_return;
  switch (outcome) {
    case Outcome::Success:
      // The public id travels as PrimaryCredential, the field a stored pairing replays it from.
      E_OnLoginSuccess(LogInData(0, 0, "", "", publicId, ""));
      break;
    case Outcome::Cancelled:
      E_OnLoginCancelled();
      break;
    case Outcome::Failed:
      E_OnLoginFailed(LogInData(0, 0, kPairingFailed, "", "", ""));
      break;
  }
  // Checked again because a handler may have called Reset and even started a new flow, whose state
  // must stay untouched. While handlers run isPairing_ is still true, so PairDevice called from
  // one answers false.
  if (source_ == source) {
    source_.reset();
    isPairing_ = false;
  }
}

void PairDeviceController::Reset() {
  // The events are cleared before the cancel, so the cancelled flow finds no listeners.
  E_OnLoginSuccess.Clear();
  E_OnLoginFailed.Clear();
  E_OnLoginCancelled.Clear();
  E_PairingCodeReceived.Clear();
  if (source_) source_->Cancel();
  source_.reset();
  isPairing_ = false;
  PollIntervalMs = 5000;
  DefaultCodeLifetimeSeconds = 300;
}

}  // namespace Varnok
