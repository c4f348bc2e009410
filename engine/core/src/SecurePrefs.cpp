/*
 * Keeps string preferences in a JSON file in which each value is encrypted with libsodium's
 * secretbox, under a key stored in a second file beside it. S() loads both files into one static
 * store on first use and returns that store until the data folder changes, so lookups are answered
 * from memory. A change goes into the map first, then Persist seals every value again and replaces
 * the whole file. Reload forgets the memory copy, so the next access reads the files again.
 */
#include "engine/SecurePrefs.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Limits.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Replaces `path` whole with `bytes`, the new file readable by the owner only.
bool WritePrivateFile(const std::string& path, const std::string& bytes) {
  // The temporary file lies in the target's own folder, so the rename stays within one file system
  // and swaps the files in one step: a reader finds the old content or the new, not a mixture.
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL after the unlink means the file is created here, so mode 0600 applies; opening an
  // existing file would keep that file's mode.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from what was accepted.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The data is synced before the rename, so that after a crash the final name does not stand for
  // content that never reached the disk.
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// The result is base64 of nonce, authentication tag and ciphertext, in that order. For the name
// "ab" and the value "xyz", the plain text is 2 + 1 + 3 = 6 bytes, the sealed bytes 24 + 16 + 6 =
// 46, and the text 64 characters.
std::string Sealed(const Key& key, const std::string& name, const std::string& value) {
  const std::string plain = name + '\0' + value;
  std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  // A nonce must not repeat under one key, so each sealing draws a new one; an unchanged value
  // therefore looks different in the file after every save.
  randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), out.data(), key.data());
  std::string b64(sodium_base64_ENCODED_LEN(out.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), out.data(), out.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating zero, which is cut off here.
  b64.resize(b64.find('\0'));
  return b64;
}

std::optional<std::string> Opened(const Key& key, const std::string& name, const std::string& sealed) {
  // Decoded base64 is shorter than its text, so the text's size is room enough.
  std::vector<unsigned char> bin(sealed.size());
  size_t length = 0;
  if (sodium_base642bin(bin.data(), bin.size(), sealed.data(), sealed.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // Keeps the two unsigned subtractions below from wrapping round. Exactly 40 bytes pass, give an
  // empty plain text and then fail the name check.
  if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const size_t cipherLength = length - crypto_secretbox_NONCEBYTES;
  std::string plain(cipherLength - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), bin.data() + crypto_secretbox_NONCEBYTES,
                                 cipherLength, bin.data(), key.data()) != 0)
    return std::nullopt;
  // The name bound inside keeps a value from being moved under another key.
  if (plain.size() < name.size() + 1 || plain.compare(0, name.size(), name) != 0 || plain[name.size()] != '\0')
    return std::nullopt;
  // A stored empty value comes back as an empty string, not as nullopt.
  return plain.substr(name.size() + 1);
}

// `path` is the file that `values` belongs to; while it is empty, nothing counts as loaded.
struct Store {
  std::string path;
  Key key{};
  bool keyed = false;  // `key` was read or made
  std::map<std::string, std::string> values;  // opened values
};

bool LoadKey(const std::string& path, Key& key) {
  auto bytes = files::ReadAllBytes(path);
  if (!bytes) return false;
  if (bytes->size() == key.size()) {
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return true;
  }
  Log::Warning("encrypted preference store: the key file is damaged; making a new key");
  return false;
}

// Made when the first value is stored, not when the store is first read: a read needs no
// key file, and writing one (synced to disk) held up the first start's sign-in check.
bool MakeKey(const std::string& path, Key& key) {
  crypto_secretbox_keygen(key.data());
  files::CreateDirectories(platform::PersistentDataPath());
  if (!WritePrivateFile(path, std::string(key.begin(), key.end()))) {
    Log::Error("encrypted preference store: could not save its key");
    return false;
  }
  return true;
}

// Gives the store without loading it, which Reload needs: going through S() could read the files
// just to forget them.
Store& Cache() {
  static Store s;
  return s;
}

// The store of the current data folder, read (and its key made) on first use.
Store& S() {
  Store& s = Cache();
  const std::string want = SecurePrefs::FilePath();
  if (s.path == want) return s;
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  // Set before anything is read, so the early returns below leave an empty store that counts as
  // loaded and is not read again on each access.
  s.path = want;
  s.values.clear();
  s.keyed = LoadKey(SecurePrefs::KeyPath(), s.key);
  auto text = files::ReadAllText(want);
  if (!text) return s;
  nlohmann::json j;
  try {
    json::CheckDepth(*text);
    j = nlohmann::json::parse(*text);
  } catch (const std::exception&) {
    Log::Warning("encrypted preference store unreadable; starting empty");
    return s;
  }
  if (!j.is_object()) return s;
  for (auto& [name, sealed] : j.items()) {
    std::optional<std::string> value;
    // Without a key no entry opens. Entries that do not open stay out of the map, so the next
    // Persist writes the file without them.
    if (s.keyed && sealed.is_string()) value = Opened(s.key, name, sealed.get<std::string>());
    if (value)
      s.values[name] = std::move(*value);
    else
      Log::Warning("encrypted preference store: the value of \"" + limits::Excerpt(name) +
                   "\" does not open with this key; ignored");
  }
  return s;
}

// A failed save is only logged; the change stays in memory, and the next Persist writes it along
// with the rest.
void Persist() {
  auto& s = S();
  if (!s.keyed) s.keyed = MakeKey(SecurePrefs::KeyPath(), s.key);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [name, value] : s.values) j[name] = Sealed(s.key, name, value);
  files::CreateDirectories(platform::PersistentDataPath());
  if (!WritePrivateFile(s.path, j.dump())) Log::Error("could not save the encrypted preference store");
}

}  // namespace

std::string SecurePrefs::FilePath() { return platform::PersistentDataPath() + "/secure_prefs.json"; }
std::string SecurePrefs::KeyPath() { return platform::PersistentDataPath() + "/secure_prefs.key"; }

std::optional<std::string> SecurePrefs::GetString(const std::string& key) {
  auto& v = S().values;
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  return it->second;
}

void SecurePrefs::SetString(const std::string& key, const std::string& value) {
  S().values[key] = value;
  Persist();
}

bool SecurePrefs::HasKey(const std::string& key) { return S().values.count(key) > 0; }

void SecurePrefs::DeleteKey(const std::string& key) {
  // Deleting a name that is not there writes nothing.
  if (S().values.erase(key)) Persist();
}

void SecurePrefs::DeleteAll() {
  S().values.clear();
  Persist();
}

void SecurePrefs::Reload() {
  auto& s = Cache();
  // Unlike a plain memset, sodium_memzero is not optimised away.
  sodium_memzero(s.key.data(), s.key.size());
  s.keyed = false;
  s.path.clear();
  s.values.clear();
}

}  // namespace engine
