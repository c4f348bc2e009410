#pragma once
// Fixture pictures of tests/fixtures/images and their reference decodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "support/TempDir.h"

namespace imagetest {

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  auto bytes = engine::files::ReadAllBytes(testsupport::FixturePath("images/" + name));
  if (!bytes) ADD_FAILURE() << "missing fixture " << name;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// One pixel of a reference decode: "x y r g b [a]".
struct Sample {
  int x, y;
  std::vector<int> channels;
};

inline std::vector<Sample> ReadSamples(const std::string& name, int channels) {
  std::ifstream in(testsupport::FixturePath("images/" + name));
  std::vector<Sample> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Sample s{};
    fields >> s.x >> s.y;
    s.channels.resize(static_cast<size_t>(channels));
    for (int& c : s.channels) fields >> c;
    if (fields) out.push_back(s);
  }
  return out;
}

}  // namespace imagetest
