/*
 * Checks small helpers for vectors, rectangles, query strings, scene objects, null handling, text,
 * paths and flags. Most tests stand alone and compare a call with a worked result. The scene tests
 * need the engine fixture, because they depend on objects and components being created,
 * deactivated and destroyed. Several cases separate answers that are easily confused, such as a
 * destroyed component and a null reference, or bytes and characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "foundation/Extensions/Extensions.h"
#include "foundation/Extensions/ObjectExtensions.h"
#include "foundation/Extensions/StringExtensions.h"
#include "FoundationFixture.h"

using namespace Varnok;
using engine::Object;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The input holds longitude and latitude in degrees, then the radius. Longitude 90 gives the x
// axis, latitude 90 the y axis, and 0, 0 the z axis.
TEST(SphereCoordinates, LongitudeZeroIsForwardAndGrowsTowardsRight) {
  ExpectNear(Vector3Extensions::CylindricalToCartesian({0, 0, 2.3f}), {0, 0, 2.3f});
  ExpectNear(Vector3Extensions::CylindricalToCartesian({90, 0, 1}), {1, 0, 0});
  ExpectNear(Vector3Extensions::CylindricalToCartesian({0, 90, 1}), {0, 1, 0});

  EXPECT_NEAR(Vector3Extensions::CartesianToCylindrical({0, 0, -1}).x, 180.0f, 1e-4f);
  EXPECT_NEAR(Vector3Extensions::CartesianToCylindrical({-1, 0, 0}).x, -90.0f, 1e-4f);
}

// At latitude 90 or -90 each longitude gives the same point, so it could not be recovered; the
// cases stop at 89.
TEST(SphereCoordinates, ConversionsAreInverseAwayFromThePoles) {
  for (float lon : {-179.0f, -90.0f, -12.5f, 0.0f, 45.0f, 135.0f, 179.0f})
    for (float lat : {-89.0f, -30.0f, 0.0f, 60.0f, 89.0f}) {
      auto back = Vector3Extensions::CartesianToCylindrical(Vector3Extensions::CylindricalToCartesian({lon, lat, 3.0f}));
      EXPECT_NEAR(back.x, lon, 1e-3f) << lon << "," << lat;
      EXPECT_NEAR(back.y, lat, 1e-3f) << lon << "," << lat;
    }
}

TEST(Dimensions, VerticalScrollCountsFromTheTopAndRectsKeepTheirPosition) {
  EXPECT_FLOAT_EQ(Vector2Extensions::GetDimension({0.3f, 0.2f}, OrientationMode::Horizontal), 0.3f);
  // Vertical values are turned round, 1 - 0.2 = 0.8, and setting 0.25 stores 0.75, so reading it
  // back gives 0.25 again.
  EXPECT_FLOAT_EQ(Vector2Extensions::GetDimension({0.3f, 0.2f}, OrientationMode::Vertical), 0.8f);
  auto v = Vector2Extensions::SetDimension({0.3f, 0.2f}, 0.25f, OrientationMode::Vertical);
  EXPECT_FLOAT_EQ(v.x, 0.3f);
  EXPECT_FLOAT_EQ(v.y, 0.75f);

  engine::Rect r{5, 6, 10, 20};
  // For a rectangle the dimension is its width or height, taken as it is, with no turning round.
  EXPECT_EQ(RectExtensions::GetDimension(r, OrientationMode::Vertical), 20);
  EXPECT_EQ(RectExtensions::SetDimension(r, 7, OrientationMode::Horizontal), (engine::Rect{5, 6, 7, 20}));
  EXPECT_EQ(RectExtensions::SetDimension(r, 7, OrientationMode::Vertical), (engine::Rect{5, 6, 10, 7}));
}

TEST(QueryString, ParsesPartsInFirstAppearanceOrder) {
  struct Case {
    const char* uri;
    QueryDictionary expected;
  };
  // Both & and ; separate parts, empty parts are skipped and repeated keys join their values with
  // a comma, so a=1 and a=3 give 1,3. A part with a name alone gets an empty value, and =y counts
  // as such a name. Keys are case sensitive, %20 stays encoded and the fragment is not read, even
  // if it holds a question mark.
  const Case cases[] = {
      {"https://h/p?a=1&b=2;a=3&&c", {{"a", "1,3"}, {"b", "2"}, {"c", ""}}},
      {"https://h/p??x=a==b&=y&z=1=2", {{"x", "a==b"}, {"y", ""}, {"z", "1=2"}}},
      {"https://h/p?a==b&galleryId=YWJjZA==&p=x=", {{"a", "b"}, {"galleryId", "YWJjZA=="}, {"p", "x="}}},
      {"https://h/p?A=1&a=2&k=%20v", {{"A", "1"}, {"a", "2"}, {"k", "%20v"}}},
      {"https://h/p?===&a=1", {{"a", "1"}}},
      {"https://h/p?id=7#frag", {{"id", "7"}}},
      {"https://h/p#frag?id=7", {}},
      {"https://h/p?", {}},
      {"https://h/p", {}},
  };
  for (auto& c : cases) EXPECT_EQ(UriExtensions::ParseQueryString(std::string(c.uri)), c.expected) << c.uri;
}

TEST(QueryString, NoneUriIsAnArgumentError) {
  // Caught by hand because the message matters too: it is the bare parameter name.
  try {
    UriExtensions::ParseQueryString(std::nullopt);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "uri");
  }
}

class SceneHelpers : public foundationtest::EngineTest {};

struct Marker : engine::Component {};

// Depth first means that the X below a is met before the X directly under root, although that one
// is nearer. Root has the same name but is not a candidate, and inactive branches are searched as
// well.
TEST_F(SceneHelpers, FindDescendantReturnsTheFirstMatchInDepthFirstPreOrder) {
  auto root = Object::Create("X");
  auto a = Object::Create("a", root);
  auto deep = Object::Create("X", a);
  Object::Create("X", root);
  auto hidden = Object::Create("hidden", root);
  hidden->SetActive(false);
  auto inside = Object::Create("inside", hidden);

  EXPECT_EQ(TransformExtensions::FindDescendant(root, "X"), deep);
  EXPECT_EQ(TransformExtensions::FindDescendant(root, "inside"), inside);
  EXPECT_EQ(TransformExtensions::FindDescendant(a, "a"), nullptr);  // itself is not compared
}

TEST_F(SceneHelpers, ComponentHelpersTellLivenessFromReference) {
  auto o = Object::Create("o");
  auto first = SceneObjectExtensions::GetOrAddComponent<Marker>(o);
  EXPECT_EQ(SceneObjectExtensions::GetOrAddComponent<Marker>(o), first);

  auto host = o->AddComponent<engine::Component>();
  EXPECT_EQ(BehaviourExtensions::GetComponentIfNull<Marker>(*host, first), first);
  // With a null reference the component is looked up on the host's object, which finds the
  // existing Marker.
  EXPECT_EQ(BehaviourExtensions::GetComponentIfNull<Marker>(*host, nullptr), first);

  // The shared pointer keeps the memory, so the reference is not null although the component is
  // dead.
  engine::DestroyImmediate(first);
  EXPECT_FALSE(ObjectExtensions::IsNull(first));  // destroyed, yet still a reference
  // The dead component counts as missing and the lookup finds no other, so the result is null;
  // this helper does not add one. GetOrAddComponent below does, and then the same call finds it.
  EXPECT_EQ(BehaviourExtensions::GetComponentIfNull<Marker>(*host, first), nullptr);
  auto second = SceneObjectExtensions::GetOrAddComponent<Marker>(o);
  EXPECT_NE(second, first);
  EXPECT_EQ(BehaviourExtensions::GetComponentIfNull<Marker>(*host, first), second);
}

TEST(NullHelpers, ThisOrDefaultAndThrowing) {
  struct Base {
    virtual ~Base() = default;
  };
  struct Derived : Base {};
  struct Other : Base {};
  auto fallback = std::make_shared<Derived>();
  std::shared_ptr<Base> none, derived = std::make_shared<Derived>(), other = std::make_shared<Other>();
  EXPECT_EQ(ObjectExtensions::ThisOrDefault<Derived>(none, fallback), fallback);
  EXPECT_EQ(ObjectExtensions::ThisOrDefault<Derived>(derived, fallback), derived);
  // The fallback replaces only a null input. An object of the wrong type gives null, so callers
  // must still check the result.
  EXPECT_EQ(ObjectExtensions::ThisOrDefault<Derived>(other, fallback), nullptr);
  EXPECT_THROW(ObjectExtensions::ThrowExceptionIfNull(none), NullReferenceError);
  EXPECT_NO_THROW(ObjectExtensions::ThrowExceptionIfNull(derived));
}

// Despite its name, the string helper writes at the info level, while the object helper writes a
// real error. The filled string logs nothing, and a given name is put before the message.
TEST(Strings, EmptyStringMessagesGoToTheInfoLevel) {
  foundationtest::LogRecorder log;
  StringExtensions::LogErrorIfNullOrEmpty(std::string("x"));
  StringExtensions::LogErrorIfNullOrEmpty(std::string());
  StringExtensions::LogErrorIfNullOrEmpty(std::nullopt, "Name");
  ObjectExtensions::LogErrorIfNull(std::shared_ptr<int>());
  using L = engine::LogLevel;
  EXPECT_EQ(log.Lines(), (std::vector<std::pair<L, std::string>>{{L::Info, "String is null/empty"},
                                                                   {L::Info, "Name: String is null/empty"},
                                                                   {L::Error, "Element is null"}}));
}

TEST(Strings, FormFillsNumberedPlaceholders) {
  EXPECT_EQ(StringExtensions::Form("{0} texture not found at path: {1}", "Main", "/a/b.jpg"),
            "Main texture not found at path: /a/b.jpg");
  // Placeholders may repeat and come in any order: x, 1, x, then doubled braces become single
  // ones, and a bool prints as True.
  EXPECT_EQ(StringExtensions::Form("{1}{0}{1} {{0}} {2}", 1, "x", true), "x1x {0} True");
  EXPECT_THROW(StringExtensions::Form("{1}", "only one"), FormatException);
  EXPECT_THROW(StringExtensions::Form("{0", "a"), FormatException);
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(std::nullopt));
  EXPECT_TRUE(StringExtensions::IsNullOrEmpty(std::string()));
  EXPECT_FALSE(StringExtensions::IsNullOrEmpty(std::string(" ")));
}

TEST(SmallHelpers, ToRelativeAndSetFlag) {
  // The path is cut at the first Assets, not the last, or only Assets.png would remain. A path
  // without it throws.
  EXPECT_EQ(PathUtils::ToRelative("/home/u/proj/Assets/Icons/Assets.png"), "Assets/Icons/Assets.png");
  EXPECT_THROW(PathUtils::ToRelative("/home/u/proj/icons"), std::out_of_range);

  enum class Flags : uint8_t { A = 1, B = 2, C = 4 };
  Flags f = Flags::A;
  // 1 with 4 added gives 5, and taking 1 away leaves 4. Clearing B, which was not set, changes
  // nothing.
  EnumHelper::SetFlag(f, Flags::C, true);
  EXPECT_EQ(static_cast<int>(f), 5);
  EnumHelper::SetFlag(f, Flags::A, false);
  EnumHelper::SetFlag(f, Flags::B, false);
  EXPECT_EQ(static_cast<int>(f), 4);
}

}  // namespace

// A word must be bounded by something other than a letter: the comma ends hall, but the s in halls
// and the two-byte é do not. An empty word is never found.
TEST(Strings, WholeWordsAndCharactersNotBytes) {
  struct Case {
    const char* text;
    const char* word;
    bool found;
  };
  for (const Case& c : {Case{"go to the hall", "hall", true}, Case{"shall we", "hall", false},
                        Case{"halls", "hall", false}, Case{"hall, please", "hall", true},
                        Case{"the hallé", "hall", false}, Case{"anything", "", false}})
    EXPECT_EQ(Varnok::StringExtensions::ContainsWholeWord(c.text, c.word), c.found) << c.text << " / " << c.word;
  // 11 characters but 13 bytes in UTF-8, since é and ü take two each.
  EXPECT_EQ(Varnok::StringExtensions::CharacterCount("Café Zürich"), 11u);
  EXPECT_EQ(Varnok::StringExtensions::DropLastCharacters("Grüße aus Köln", 5), "Grüße aus");
  EXPECT_EQ(Varnok::StringExtensions::DropLastCharacters("Köln", 2), "Kö");
  // Dropping more than there is gives an empty string and no error.
  EXPECT_EQ(Varnok::StringExtensions::DropLastCharacters("ab", 5), "");
}
