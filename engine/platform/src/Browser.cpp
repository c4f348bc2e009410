/*
 * Opens web addresses, through the installed opener if there is one and otherwise by starting
 * xdg-open. Anything that is not a plain http or https address is refused with a warning. A true
 * result means the address was handed on, not that a browser appeared: a failed start is only
 * logged.
 */
#include "engine/platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>
#include <vector>

#include "engine/Log.h"

extern char** environ;

namespace engine::platform {

namespace {
Browser::Opener& CurrentOpener() {
  static Browser::Opener opener;
  return opener;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

void SpawnXdgOpen(const std::string& url) {
  std::string program = "xdg-open";
  // The address is one argument of its own and passes through no shell, so characters such as & or
  // ; stay part of it.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::Warning("cannot start the system browser (xdg-open)");
    return;
  }
  // Reaped off the main thread; the frame loop never waits for the browser.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
}  // namespace

bool Browser::IsWebAddress(const std::string& url) {
  if (!(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))) return false;
  // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative signed values they would
  // count as control characters.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool Browser::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("not a web address, not opened: " + url.substr(0, 200));
    return false;
  }
  if (CurrentOpener())
    CurrentOpener()(url);
  else
    SpawnXdgOpen(url);
  return true;
}

void Browser::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

}  // namespace engine::platform
