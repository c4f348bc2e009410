#pragma once
// A fresh folder under the system temp folder, removed with the object.
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Source tree folder of test fixtures: tests/fixtures.
std::string FixturePath(const std::string& name);

}  // namespace testsupport
