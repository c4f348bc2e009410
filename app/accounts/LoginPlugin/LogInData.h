#pragma once
// The outcome of pairing the device with a portal account, kept under "LoginData" in the
// encrypted preference store and replayed at start as a session renewal.
//
// Stored form: the six stored fields joined with "|" ("{0}|{1}|{2}|{3}|{4}|{5}": integers
// in decimal, texts as they are), so a pairing for public id P is "0|0|||P|". Inside a
// text "\" is written "\\" and "|" is written "\|"; a "\" before any other character
// stays as it is, so texts stored before these escapes read back unchanged.
#include <memory>
#include <optional>
#include <string>

namespace Varnok {

struct LogInData {
  static constexpr const char* PREFS_KEY = "LoginData";

  int32_t RequestID = 0;
  int32_t Code = 0;
  std::optional<std::string> Error;
  std::optional<std::string> UserName;
  std::optional<std::string> PrimaryCredential;
  std::optional<std::string> SecondaryCredential;
  // Not stored: true for a record read back from storage.
  bool IsSessionRenew = false;

  LogInData() = default;
  LogInData(int32_t requestId, int32_t code, std::string error, std::string userName, std::string primaryCredential,
            std::string secondaryCredential);
  // Parses the stored form; throws std::invalid_argument when there are fewer than two
  // parts or the first two are not integers.
  explicit LogInData(const std::string& paramString);

  std::string ToParamString() const;

  // Failures are logged, never thrown.
  static void SaveInPrefs(const LogInData& logInData);
  // The stored record, marked as a renewal; none when nothing readable is stored.
  static std::shared_ptr<LogInData> LoadFromPrefs();
  static void RemoveFromPrefs();
};

}  // namespace Varnok
