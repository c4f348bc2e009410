#include <gtest/gtest.h>

#include <set>

#include "engine/Guid.h"
#include "engine/Paths.h"

using namespace engine::paths;

TEST(Paths, JoinRefusesEveryNameThatLeavesItsFolder) {
  struct Case { std::string name; bool ok; } cases[] = {
      {"gallery42", true}, {"a.jpg", true}, {"..x", true}, {"", false}, {".", false}, {"..", false},
      {"../etc", false}, {"a/b", false}, {"/abs", false}, {"a\\b", false}, {std::string("a\0b", 3), false},
  };
  for (auto& c : cases) {
    auto joined = Join("/data/Remote", c.name);
    EXPECT_EQ(joined.has_value(), c.ok) << c.name;
    if (c.ok) { EXPECT_EQ(*joined, "/data/Remote/" + c.name); }
  }
  EXPECT_THROW(JoinOrThrow("/data/", ".."), UnsafePathError);
  EXPECT_EQ(JoinOrThrow("/data/", "x"), "/data/x");
}

TEST(Paths, SafeFolderNameKeepsPlainNamesAndSeparatesOthers) {
  EXPECT_EQ(SafeFolderName("user1"), "user1");
  std::string hostile[] = {"..", ".", "", "/", "../../etc", "/abs", std::string("a\0b", 3), "a/b", "a%2Fb", "%"};
  std::set<std::string> seen;
  for (auto& h : hostile) {
    auto f = SafeFolderName(h);
    EXPECT_TRUE(IsSafeName(f)) << f;
    EXPECT_TRUE(seen.insert(f).second) << "collision for " << f;
  }
}

TEST(Guid, LowerCase36CharactersAndUnique) {
  auto a = engine::NewGuid(), b = engine::NewGuid();
  EXPECT_TRUE(engine::IsGuid(a)) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(a[14], '4');
  EXPECT_FALSE(engine::IsGuid("ABCDEF00-0000-4000-8000-000000000000"));
}
