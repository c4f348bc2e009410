/*
 * Keeps time-limited leases on Redis keys, where a key's value is the holder's token and its
 * expiry is the lease. Acquire and Renew send one script call per key through RunOnEach, and
 * Release sends a single one; all go through Run, which connects on demand. The connection in ctx_
 * is owned here and stays null after a failure, so the next non-empty Run tries again. Results
 * line up by index with the keys passed in.
 */
#include "roomkeeper/RoomLeases.h"

#include <hiredis/hiredis.h>

#include <cstdio>

namespace roomkeeper {

namespace {
// Only the holder extends or gives up a key: compare and act in one step.
constexpr const char* kTakeOrKeep =
    "local v = redis.call('get', KEYS[1]) "
    "if v == ARGV[1] then redis.call('pexpire', KEYS[1], ARGV[2]) return 1 end "
    "if v then return 0 end "
    "redis.call('set', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1";
// A key that has expired yields 0 here and is not set again, unlike in kTakeOrKeep.
constexpr const char* kRenew =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('pexpire', KEYS[1], ARGV[2]) end return 0";
constexpr const char* kRelease =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) end return 0";
}  // namespace

RoomLeases::RoomLeases(RedisSettings settings, std::string token, std::chrono::milliseconds ttl)
    : settings_(std::move(settings)), token_(std::move(token)), ttl_(ttl) {}

RoomLeases::~RoomLeases() {
  if (ctx_) redisFree(ctx_);
}

bool RoomLeases::Connect() {
  // hiredis keeps err set once a context has failed, so such a context is freed and replaced, not
  // reused.
  if (ctx_ && !ctx_->err) return true;
  if (ctx_) redisFree(ctx_);
  ctx_ = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, timeval{1, 0});
  if (!ctx_ || ctx_->err) {
    // Said once per outage, not at every try.
    if (!unreachable_) std::printf("roomkeeper: cannot reach redis: %s\n", ctx_ ? ctx_->errstr : "out of memory");
    unreachable_ = true;
    std::fflush(stdout);
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    return false;
  }
  unreachable_ = false;
  redisSetTimeout(ctx_, timeval{1, 0});
  if (!settings_.password.empty()) {
    auto* r = static_cast<redisReply*>(redisCommand(ctx_, "AUTH %b", settings_.password.data(), settings_.password.size()));
    const bool ok = r && r->type == REDIS_REPLY_STATUS;
    if (r) freeReplyObject(r);
    if (!ok) {
      std::printf("roomkeeper: redis refused the password\n");
      std::fflush(stdout);
      redisFree(ctx_);
      ctx_ = nullptr;
      return false;
    }
  }
  return true;
}

// Pipelines the commands: appending only fills the output buffer, and the first redisGetReply
// sends it. Replies come back in command order, so out[i] belongs to commands[i]. The answered
// flag tells a real 0 from no integer reply at all.
std::vector<long long> RoomLeases::Run(const std::vector<std::vector<std::string>>& commands, std::vector<bool>& answered) {
  std::vector<long long> out(commands.size(), 0);
  answered.assign(commands.size(), false);
  if (commands.empty() || !Connect()) return out;
  for (auto& c : commands) {
    std::vector<const char*> argv;
    std::vector<size_t> len;
    for (auto& a : c) {
      argv.push_back(a.data());
      len.push_back(a.size());
    }
    redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), len.data());
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    void* reply = nullptr;
    if (redisGetReply(ctx_, &reply) != REDIS_OK) {
      // The link is gone mid-way: what was not answered counts as not held.
      redisFree(ctx_);
      ctx_ = nullptr;
      return out;
    }
    auto* r = static_cast<redisReply*>(reply);
    // An error reply, say from a failing script, leaves this entry unanswered while the loop reads
    // on.
    if (r->type == REDIS_REPLY_INTEGER) {
      out[i] = r->integer;
      answered[i] = true;
    }
    freeReplyObject(r);
  }
  return out;
}

std::vector<bool> RoomLeases::RunOnEach(const char* script, const std::vector<std::string>& keys) {
  std::vector<std::vector<std::string>> commands;
  // The "1" is the key count: k becomes KEYS[1], the token ARGV[1] and the milliseconds ARGV[2].
  for (auto& k : keys) commands.push_back({"EVAL", script, "1", k, token_, std::to_string(ttl_.count())});
  std::vector<bool> answered;
  auto got = Run(commands, answered);
  std::vector<bool> out(keys.size());
  // With three keys, replies 1 and 0 and then a lost link give true, false, false.
  for (size_t i = 0; i < keys.size(); ++i) out[i] = answered[i] && got[i] == 1;
  return out;
}

std::vector<bool> RoomLeases::Acquire(const std::vector<std::string>& keys) { return RunOnEach(kTakeOrKeep, keys); }

std::vector<bool> RoomLeases::Renew(const std::vector<std::string>& keys) { return RunOnEach(kRenew, keys); }

void RoomLeases::Release(const std::string& key) {
  std::vector<bool> answered;
  Run({{"EVAL", kRelease, "1", key, token_}}, answered);
}

}  // namespace roomkeeper
