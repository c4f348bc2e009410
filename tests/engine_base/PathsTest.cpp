/*
 * Checks how untrusted names become path parts. Join accepts a name only if it stays one entry
 * inside its folder, while SafeFolderName turns any of the tried names into a usable one and keeps
 * different names apart. Both are held to the same rule through IsSafeName, including the length
 * limit of 255 bytes. A short test of generated GUIDs follows.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Guid.h"
#include "engine/Paths.h"

using namespace engine::paths;

TEST(Paths, JoinRefusesEveryNameThatLeavesItsFolder) {
  // The explicit length 3 keeps the zero byte inside the name; built from the literal alone, the
  // string would end at "a".
  struct Case { std::string name; bool ok; } cases[] = {
      {"gallery42", true}, {"a.jpg", true}, {"..x", true}, {"", false}, {".", false}, {"..", false},
      {"../etc", false}, {"a/b", false}, {"/abs", false}, {"a\\b", false}, {std::string("a\0b", 3), false},
  };
  for (auto& c : cases) {
    auto joined = Join("/data/Remote", c.name);
    EXPECT_EQ(joined.has_value(), c.ok) << c.name;
    if (c.ok) { EXPECT_EQ(*joined, "/data/Remote/" + c.name); }
  }
  // The folder may already end in a slash: "/data/" and "x" give "/data/x", with no second slash.
  EXPECT_THROW(JoinOrThrow("/data/", ".."), UnsafePathError);
  EXPECT_EQ(JoinOrThrow("/data/", "x"), "/data/x");
}

TEST(Paths, SafeFolderNameKeepsPlainNamesAndSeparatesOthers) {
  EXPECT_EQ(SafeFolderName("user1"), "user1");
  // "a/b" stands beside "a%2Fb" because an escape that left the percent sign alone could map both
  // to the same folder.
  std::string hostile[] = {"..", ".", "", "/", "../../etc", "/abs", std::string("a\0b", 3), "a/b", "a%2Fb", "%"};
  std::set<std::string> seen;
  for (auto& h : hostile) {
    auto f = SafeFolderName(h);
    EXPECT_TRUE(IsSafeName(f)) << f;
    // insert reports false in `second` when an earlier name already produced this folder.
    EXPECT_TRUE(seen.insert(f).second) << "collision for " << f;
  }
}

TEST(Paths, NamesLongerThanTheFileSystemTakesAreRefusedOrShortened) {
  EXPECT_TRUE(IsSafeName(std::string(255, 'n')));
  EXPECT_FALSE(IsSafeName(std::string(256, 'n')));
  EXPECT_FALSE(Join("/data/", std::string(256, 'n')).has_value());

  // Long names keep a prefix, stay within 255 bytes and apart from each other and from
  // every short name, escapes and UTF-8 sequences included.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  // The counts sit around the limit. An escape takes three bytes, so 85 percent signs fill exactly
  // 255 and 86 need 258, while 84 slashes and "ab" make 254. The pair ending in "1" and "2" shares
  // its first 300 characters, so a cut prefix alone could not tell them apart.
  const std::string names[] = {std::string(255, 'n'),       std::string(256, 'n'),        std::string(257, 'n'),
                               std::string(100, '%'),       std::string(85, '%'),         std::string(86, '%'),
                               accents,                     "x" + accents,                accents + "y",
                               std::string(300, 'a') + "1", std::string(300, 'a') + "2", std::string(84, '/') + "ab"};
  std::set<std::string> seen;
  for (auto& name : names) {
    const std::string folder = SafeFolderName(name);
    EXPECT_LE(folder.size(), 255u) << name;
    EXPECT_TRUE(IsSafeName(folder)) << folder;
    EXPECT_TRUE(seen.insert(folder).second) << "collision for " << folder;
    // The kept prefix ends on a whole escape and a whole character.
    const auto hash = folder.rfind("%~");
    // "%~" marks a shortened name; names that fit have no kept prefix to check.
    if (hash != std::string::npos) {
      const std::string prefix = folder.substr(0, hash);
      EXPECT_EQ(prefix, SafeFolderName(name).substr(0, hash));
      for (size_t i = 0; i < prefix.size(); ++i) {
        if (prefix[i] == '%') {
          EXPECT_LE(i + 3, prefix.size()) << folder;
        }
      }
      if (!prefix.empty()) {
        // 0xC3 is the first byte of the two-byte character in `accents`, so a prefix ending on it
        // would have cut that character in half.
        EXPECT_NE(static_cast<unsigned char>(prefix.back()), 0xC3) << folder;
      }
    }
  }
  EXPECT_EQ(SafeFolderName(std::string(255, 'n')), std::string(255, 'n'));
  EXPECT_NE(SafeFolderName(std::string(256, 'n')).find("%~"), std::string::npos);
  EXPECT_EQ(SafeFolderName(std::string(300, 'a')).substr(0, 200), std::string(200, 'a'));
}

TEST(Guid, LowerCase36CharactersAndUnique) {
  auto a = engine::NewGuid(), b = engine::NewGuid();
  EXPECT_TRUE(engine::IsGuid(a)) << a;
  EXPECT_NE(a, b);
  // Index 14 follows 8 digits, a dash, 4 digits and a dash, which makes it the version digit.
  EXPECT_EQ(a[14], '4');
  EXPECT_FALSE(engine::IsGuid("ABCDEF00-0000-4000-8000-000000000000"));
}
