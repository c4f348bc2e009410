/*
 * Makes a uniquely named folder with mkdtemp and deletes it with its contents when the object
 * goes.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "viewer-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  // Copied only now: mkdtemp writes the real name over the X's.
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error_code a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FixturePath(const std::string& name) { return std::string(VIEWER_TEST_SOURCE_DIR) + "/tests/fixtures/" + name; }

}  // namespace testsupport
