#pragma once
// Leases in Redis that make one keeper of several the owner of a room (or of the lobby):
// a key set only when absent, holding the owner's token, expiring unless renewed. A
// keeper that stops renewing loses its rooms to another within the lease's time.
#include <chrono>
#include <string>
#include <vector>

struct redisContext;

namespace roomkeeper {

struct RedisSettings {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: no Redis, one keeper owns everything
  std::string password;
};

class RoomLeases {
 public:
  RoomLeases(RedisSettings settings, std::string token, std::chrono::milliseconds ttl);
  ~RoomLeases();
  RoomLeases(const RoomLeases&) = delete;
  RoomLeases& operator=(const RoomLeases&) = delete;

  // Whether each key is now this keeper's: taken when free or already held. False for all
  // while Redis cannot be reached (it is tried again at the next call).
  std::vector<bool> Acquire(const std::vector<std::string>& keys);
  bool AcquireOne(const std::string& key) { return Acquire(std::vector<std::string>{key}).front(); }
  // Extends the keys held; false where the key is no longer this keeper's.
  std::vector<bool> Renew(const std::vector<std::string>& keys);
  // Gives a held key up at once.
  void Release(const std::string& key);
  const std::string& token() const { return token_; }

 private:
  bool Connect();
  // Sends the commands in one round trip; one integer or status answer each, or none.
  std::vector<long long> Run(const std::vector<std::vector<std::string>>& commands, std::vector<bool>& answered);
  // One script per key with this keeper's token and the lease time; true where it returned 1.
  std::vector<bool> RunOnEach(const char* script, const std::vector<std::string>& keys);
  RedisSettings settings_;
  std::string token_;
  std::chrono::milliseconds ttl_;
  redisContext* ctx_ = nullptr;
  bool unreachable_ = false;
};

}  // namespace roomkeeper
