/*
 * Turns a pairing record into one line of text for the encrypted store and back. ToParamString
 * writes through Escaped and the parsing constructor reads through SplitParts, so a change to one
 * side needs the matching change to the other. The methods that touch the store catch exceptions
 * themselves, so a failing store costs a session renewal and throws nothing at the caller.
 */
#include "accounts/LoginPlugin/LogInData.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "engine/Log.h"
#include "engine/SecurePrefs.h"

namespace Varnok {
namespace {

// An unset text is written like an empty one, so it reads back as an empty string and no longer as
// unset.
std::string Escaped(const std::optional<std::string>& text) {
  std::string out;
  if (!text) return out;
  for (char c : *text) {
    if (c == '\\' || c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Yields at least one part, even for empty text, and keeps empty parts: 0|0|||P| gives six, the
// fifth being P. A lone backslash at the very end is kept.
std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '|')) {
      parts.back() += text[++i];
    } else if (c == '|') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

int32_t ParseInt(const std::string& part) {
  int32_t value = 0;
  const char* begin = part.data();
  const char* end = begin + part.size();
  if (begin != end && *begin == '+') ++begin;
  auto r = std::from_chars(begin, end, value);
  // The ptr check refuses trailing characters, as in 12x; a number too big for 32 bits fails
  // through ec.
  if (part.empty() || r.ec != std::errc() || r.ptr != end) throw std::invalid_argument("not an integer");
  return value;
}

}  // namespace

LogInData::LogInData(int32_t requestId, int32_t code, std::string error, std::string userName,
                     std::string primaryCredential, std::string secondaryCredential)
    : RequestID(requestId),
      Code(code),
      Error(std::move(error)),
      UserName(std::move(userName)),
      PrimaryCredential(std::move(primaryCredential)),
      SecondaryCredential(std::move(secondaryCredential)) {}

LogInData::LogInData(const std::string& paramString) {
  auto parts = SplitParts(paramString);
  if (parts.size() < 2) throw std::invalid_argument("stored login data has too few parts");
  RequestID = ParseInt(parts[0]);
  Code = ParseInt(parts[1]);
  // Fields are matched by position, so this order must stay that of ToParamString. Missing
  // trailing parts leave their fields unset, and parts past the sixth are ignored.
  std::optional<std::string>* texts[] = {&Error, &UserName, &PrimaryCredential, &SecondaryCredential};
  for (size_t i = 0; i < 4 && i + 2 < parts.size(); ++i) *texts[i] = parts[i + 2];
}

std::string LogInData::ToParamString() const {
  return std::to_string(RequestID) + "|" + std::to_string(Code) + "|" + Escaped(Error) + "|" + Escaped(UserName) + "|" +
         Escaped(PrimaryCredential) + "|" + Escaped(SecondaryCredential);
}

void LogInData::SaveInPrefs(const LogInData& logInData) {
  try {
    engine::SecurePrefs::SetString(PREFS_KEY, logInData.ToParamString());
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("login data not saved: ") + e.what());
  }
}

std::shared_ptr<LogInData> LogInData::LoadFromPrefs() {
  try {
    auto stored = engine::SecurePrefs::GetString(PREFS_KEY);
    if (!stored) return nullptr;
    auto data = std::make_shared<LogInData>(*stored);
    data->IsSessionRenew = true;
    return data;
  } catch (const std::exception&) {
    // Damaged text counts as no record; it stays in the store until it is overwritten or removed.
    return nullptr;
  }
}

void LogInData::RemoveFromPrefs() {
  try {
    engine::SecurePrefs::DeleteKey(PREFS_KEY);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("login data not removed: ") + e.what());
  }
}

}  // namespace Varnok
