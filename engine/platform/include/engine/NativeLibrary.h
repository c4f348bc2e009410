#pragma once
// Native libraries loaded by name, with their C entry points looked up by name.
//
// Load("texplugin") opens "lib<name>.so" from, in order: a file mapped to the name
// (MapName, for tests), the folder in VIEWER_NATIVE_LIB_DIR, the executable's "../lib" and
// its own folder, then the system's search path. A library stays loaded until the process
// ends (its threads may outlive every caller); loading the same file again gives the same
// object. Thread-safe. Header-only: it needs nothing but the C library's dlopen.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class NativeLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NativeLibrary {
 public:
  // Throws NativeLibraryError("Unable to load DLL '<name>'...") when no file loads.
  static std::shared_ptr<NativeLibrary> Load(const std::string& name) {
    std::lock_guard lock(State().mutex);
    std::string tried;
    for (const std::string& path : Candidates(name)) {
      auto cached = State().byPath.find(path);
      if (cached != State().byPath.end()) return cached->second;
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* why = dlerror();
        if (why && tried.empty()) tried = why;
        continue;
      }
      std::shared_ptr<NativeLibrary> lib(new NativeLibrary(name, path, handle));
      State().byPath[path] = lib;
      return lib;
    }
    throw NativeLibraryError("Unable to load DLL '" + name + "'" + (tried.empty() ? "" : ": " + tried));
  }

  // Makes Load(name) open `path` instead; an empty path removes the mapping.
  static void MapName(const std::string& name, const std::string& path) {
    std::lock_guard lock(State().mutex);
    if (path.empty()) {
      State().mapped.erase(name);
    } else {
      State().mapped[name] = path;
    }
  }

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }

  // The address of an exported symbol, nullptr when there is none.
  void* Symbol(const char* symbol) const { return dlsym(handle_, symbol); }

  // An exported function as the given pointer type; throws NativeLibraryError when absent.
  template <class Fn>
  Fn Function(const char* symbol) const {
    void* address = Symbol(symbol);
    if (!address) {
      throw NativeLibraryError("Unable to find an entry point named '" + std::string(symbol) + "' in DLL '" + name_ +
                               "'");
    }
    return reinterpret_cast<Fn>(address);
  }

 private:
  NativeLibrary(std::string name, std::string path, void* handle)
      : name_(std::move(name)), path_(std::move(path)), handle_(handle) {}

  struct Registry {
    std::mutex mutex;
    std::map<std::string, std::string> mapped;
    std::map<std::string, std::shared_ptr<NativeLibrary>> byPath;
  };
  static Registry& State() {
    static Registry* registry = new Registry();  // never destroyed: libraries stay loaded
    return *registry;
  }

  static std::vector<std::string> Candidates(const std::string& name) {
    auto mapped = State().mapped.find(name);
    if (mapped != State().mapped.end()) return {mapped->second};
    const std::string file = "lib" + name + ".so";
    std::vector<std::string> out;
    if (const char* dir = std::getenv("VIEWER_NATIVE_LIB_DIR"); dir && *dir) out.push_back(std::string(dir) + "/" + file);
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
      std::string folder(exe, static_cast<size_t>(n));
      folder = folder.substr(0, folder.find_last_of('/'));
      out.push_back(folder + "/../lib/" + file);
      out.push_back(folder + "/" + file);
    }
    out.push_back(file);
    return out;
  }

  std::string name_;
  std::string path_;
  void* handle_;
};

}  // namespace engine
