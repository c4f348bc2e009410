/*
 * Checks the saved preferences and the JSON layer beneath typed records. A record lists its
 * members in a static table, and the same table drives reading and writing: it matches keys,
 * applies the rules for null and enums, and fixes the output order. Input that does not fit its
 * member is refused with a FormatError, while the preferences answer unfit numbers and broken
 * stores with default values. The later tests cover limits on depth and error length, and the
 * agreement of the two reading paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Limits.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"

using namespace engine;

TEST(Prefs, NumbersThatDoNotFitReadAsAbsent) {
  testsupport::TempDir dir;
  platform::SetPersistentDataPath(dir.path());
  // The file is written by hand to get values the setters could not store: 4294967301 is 2^32 + 5,
  // -2147483649 is one below the smallest int, and 1e39 is beyond the largest float.
  ASSERT_TRUE(files::WriteAllText(PlayerPrefs::FilePath(),
                                  R"({"wide":4294967301,"low":-2147483649,"max":2147483647,"huge":1e39,"f":0.5})"));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("wide", -1), -1);  // not 5, its low 32 bits
  EXPECT_EQ(PlayerPrefs::GetInt("low", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetInt("max", -1), 2147483647);
  EXPECT_EQ(PlayerPrefs::GetFloat("huge", 2.0f), 2.0f);
  EXPECT_EQ(PlayerPrefs::GetFloat("f", 2.0f), 0.5f);
  // A store nested past the limit reads as empty, without exhausting the stack.
  ASSERT_TRUE(files::WriteAllText(PlayerPrefs::FilePath(),
                                  "{\"a\":\"x\",\"b\":" + std::string(100000, '[') + std::string(100000, ']') + "}"));
  PlayerPrefs::Reload();
  // "a" stands before the deep part and is well formed, yet it is gone too: the store is refused
  // as a whole.
  EXPECT_EQ(PlayerPrefs::GetString("a"), "");
}

TEST(Prefs, PersistAcrossReloadAndDeleteAll) {
  testsupport::TempDir dir;
  platform::SetPersistentDataPath(dir.path());
  // The preferences are static, so values loaded from an earlier test's folder have to be replaced
  // after the path changes.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  PlayerPrefs::SetString("InstallationChecksum", "abc");
  PlayerPrefs::SetInt("n", 5);
  // No save call stands between the setters and this reload, so the values must already survive
  // without one.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("InstallationChecksum"), "abc");
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 5);
  EXPECT_TRUE(PlayerPrefs::HasKey("n"));
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("n"));
  // A broken store reads as empty instead of failing.
  ASSERT_TRUE(files::WriteAllText(PlayerPrefs::FilePath(), "{not json"));
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("InstallationChecksum"), "");
}

namespace {
// The numeric values matter as much as the names, since an enum can be read from a number and,
// with EnumNumber, is written as one.
enum class Fade { None = 0, CrossFade = 1, ToBlack = 2 };
}
VIEWER_JSON_ENUM(Fade, {{Fade::None, "None"}, {Fade::CrossFade, "CrossFade"}, {Fade::ToBlack, "ToBlack"}})

namespace {
struct Inner {
  std::string id;
  static const json::MemberTable<Inner>& JsonTable() {
    // Built on the first call and shared by later ones; the reference stays valid for the rest of
    // the program.
    static const auto t = json::MemberTable<Inner>().Field("Id", &Inner::id);
    return t;
  }
};

// One member for each kind the table supports: plain fields, properties with getter and setter, an
// optional, an enum, a list, a nested record behind a pointer and a computed value. The defaults
// are unusual on purpose (-1, "default"), so a member that was skipped can be told from one that
// was read.
struct Rec {
  bool flag = false;
  int count = -1;
  float ratio = 0;
  std::string name = "default";
  std::optional<std::string> note;
  Fade fade = Fade::None;
  std::vector<Inner> items;
  std::shared_ptr<Inner> owner;
  // Not in the table, so it is neither read nor written; it just notes the order in which the
  // setters ran.
  std::vector<std::string> setterOrder;
  void SetLanding(float v) { ratio = v; setterOrder.push_back("landing"); }
  float Landing() const { return ratio; }
  void SetAngleSet(bool v) { flag = v; setterOrder.push_back("angle"); }
  bool AngleSet() const { return flag; }

  static const json::MemberTable<Rec>& JsonTable() {
    // The order here is the order of the output. Note and Owner are left out when null, and a null
    // in the input clears Note but leaves a member without NullResets as it was. NameLength has no
    // setter, so it is written but a value for it in the input has no effect.
    static const auto t = json::MemberTable<Rec>()
                              .Property("IsAngleSet", &Rec::AngleSet, &Rec::SetAngleSet)
                              .Field("Count", &Rec::count)
                              .Property("LandingAngle", &Rec::Landing, &Rec::SetLanding)
                              .Field("Name", &Rec::name)
                              .Field("Note", &Rec::note, json::OmitNull() | json::NullResets())
                              .Field("FadeStyle", &Rec::fade)
                              .Field("Items", &Rec::items)
                              .Field("Owner", &Rec::owner, json::OmitNull())
                              .Computed("NameLength", [](const Rec& r) { return static_cast<int>(r.name.size()); });
    return t;
  }
};
}  // namespace

TEST(JsonTable, ReadsInDocumentOrderExactThenIgnoringCase) {
  auto r = json::FromText<Rec>(
      R"({"landingangle": 1.5, "IsAngleSet": true, "count": 3, "NAME": "x", "unknown": [1,2], "Name": "y",
          "FadeStyle": "ToBlack", "Items": [{"Id": "a"}, {"id": "b"}], "Owner": {"Id": "o"}, "NameLength": 99})");
  // The document names the landing angle first and the table names it second; the setters follow
  // the document.
  EXPECT_EQ(r.setterOrder, (std::vector<std::string>{"landing", "angle"}));
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.name, "y");  // later key wins
  EXPECT_EQ(r.fade, Fade::ToBlack);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[1].id, "b");
  ASSERT_TRUE(r.owner);
  EXPECT_EQ(r.owner->id, "o");
}

TEST(JsonTable, NullRulesAndFailures) {
  // Text is not taken for a number, and a fraction is refused for an int, but 2.0 passes because
  // it is whole. Enums take a name, a number or a number as text. A bool does not take 1, and a
  // list does not take an object.
  struct Case {
    const char* doc;
    bool fails;
  } cases[] = {
      {R"({"Count": "3"})", true},       {R"({"Count": 2.5})", true},     {R"({"Count": 2.0})", false},
      {R"({"FadeStyle": "Nope"})", true}, {R"({"FadeStyle": 1})", false}, {R"({"FadeStyle": "2"})", false},
      {R"({"Items": {}})", true},        {R"([1])", true},                {R"({"Name": null})", false},
      {R"({"IsAngleSet": 1})", true},    {"{broken", true},
  };
  for (auto& c : cases) {
    Rec r;
    bool failed = false;
    try {
      // This overload fills an existing record, so members the document does not mention keep what
      // they had.
      json::FromText(c.doc, r);
    } catch (const json::FormatError&) {
      failed = true;
    }
    EXPECT_EQ(failed, c.fails) << c.doc;
  }
  Rec r;
  r.note = "kept?";
  json::FromText(R"({"Name": null, "Note": null})", r);
  EXPECT_EQ(r.name, "default");  // null skipped
  EXPECT_FALSE(r.note);          // null resets
}

TEST(JsonTable, WritesEveryMemberInTableOrderWithFloatsAs32Bit) {
  Rec r;
  r.ratio = 0.1f;
  r.name = "abc";
  r.fade = Fade::CrossFade;
  // The float is written in its own short form; widened to a double, 0.1f would print as
  // 0.10000000149011612. Note and Owner are null and have OmitNull, so their keys are missing,
  // while the empty list is still written.
  EXPECT_EQ(json::ToText(r),
            R"({"IsAngleSet":false,"Count":-1,"LandingAngle":0.1,"Name":"abc","FadeStyle":"CrossFade","Items":[],"NameLength":3})");
}

namespace {
struct BaseRec {
  std::string id = "init";
  int n = 5;
  virtual ~BaseRec() = default;
  static const json::MemberTable<BaseRec>& JsonTable() {
    // An option given to the table is the default for its fields; N overrides it, so null resets
    // Id but leaves N alone.
    static const auto t = json::MemberTable<BaseRec>(json::NullResets())
                              .Field("Id", &BaseRec::id)
                              .Field("N", &BaseRec::n, json::NullSkipped());
    return t;
  }
};

struct DerivedRec : BaseRec {
  std::string tag = "init";
  // Two members whose keys differ only in case, to show that an exact match goes first.
  std::string lower, upper;
  int64_t big = 0;
  uint8_t small = 0;
  std::optional<Fade> fade;
  std::string strict = "x";
  void SetStrict(const std::string& v) {
    // A setter may refuse a value by throwing FormatError. Null reaches it as an empty string
    // because the property has NullResets, so a null "Strict" fails too.
    if (v.empty()) throw json::FormatError("empty");
    strict = v;
  }
  static const json::MemberTable<DerivedRec>& JsonTable() {
    // Base puts the inherited members first in the output and keeps the null rules of their own
    // table; the default of this table applies just to the fields added here.
    static const auto t = json::MemberTable<DerivedRec>()
                              .Base(BaseRec::JsonTable())
                              .Field("Tag", &DerivedRec::tag)
                              .Field("key", &DerivedRec::lower)
                              .Field("Key", &DerivedRec::upper)
                              .Field("Big", &DerivedRec::big)
                              .Field("Small", &DerivedRec::small)
                              .Field("Fade", &DerivedRec::fade, json::EnumIgnoreCase() | json::EnumNumber() | json::OmitNull())
                              .Property(
                                  "Strict", [](const DerivedRec& r) { return r.strict; }, &DerivedRec::SetStrict,
                                  json::NullResets());
    return t;
  }
};
}  // namespace

TEST(JsonTable, BaseMembersAndTableDefaults) {
  auto r = json::FromText<DerivedRec>(R"({"tag": "t", "id": "a", "N": null, "Tag": null, "KEY": "k"})");
  EXPECT_EQ(r.id, "a");
  EXPECT_EQ(r.n, 5);         // the base member skips null
  EXPECT_EQ(r.tag, "t");  // the derived table's default: null skipped
  EXPECT_EQ(r.lower, "k");  // "KEY" matches no key exactly: the first member ignoring case
  EXPECT_EQ(r.upper, "");
  // "Key" would also match `lower` when case is ignored, and `lower` comes first, but the exact
  // match with `upper` wins.
  r = json::FromText<DerivedRec>(R"({"Id": null, "key": "l", "Key": "u"})");
  EXPECT_EQ(r.id, "");  // the base table's default: null resets
  EXPECT_EQ(r.lower, "l");
  EXPECT_EQ(r.upper, "u");
  r.fade = Fade::ToBlack;
  // A fresh record was read in between, so Tag is back at "init". Fade appears as 2 and not as
  // "ToBlack" because of EnumNumber.
  EXPECT_EQ(json::ToText(r),
            R"({"Id":"","N":5,"Tag":"init","key":"l","Key":"u","Big":0,"Small":0,"Fade":2,"Strict":"x"})");
}

TEST(JsonTable, IntegersMustFitAndEnumsReadByNameOrNumber) {
  // Pairs on both sides of each limit: 2147483647 fits an int and one more does not, 255 fits a
  // uint8_t and 256 or -1 does not. 4294967296 is refused for Fade although its low 32 bits are 0,
  // which would be None. Numbers outside the enum, such as 3 or -1, fail as well, also when given
  // as text.
  struct Case {
    const char* doc;
    bool fails;
  } cases[] = {
      {R"({"N": 2147483647})", false},          {R"({"N": 2147483648})", true},
      {R"({"N": -2147483649})", true},          {R"({"N": 1e10})", true},
      {R"({"N": -2147483648.0})", false},       {R"({"Big": 9223372036854775807})", false},
      {R"({"Big": 9223372036854775808})", true}, {R"({"Big": -9.3e18})", true},
      {R"({"Small": 255})", false},             {R"({"Small": 256})", true},
      {R"({"Small": -1})", true},               {R"({"Fade": "toBLACK"})", false},
      {R"({"Fade": "1"})", false},              {R"({"Fade": "Blue"})", true},
      {R"({"Fade": ""})", true},                {R"({"Fade": 4294967296})", true},
      {R"({"Strict": null})", true},            {R"({"Strict": "y"})", false},
      {R"({"Fade": 2})", false},                {R"({"Fade": 3})", true},
      {R"({"Fade": -1})", true},                {R"({"Fade": "3"})", true},
  };
  for (auto& c : cases) {
    bool failed = false;
    try {
      json::FromText<DerivedRec>(c.doc);
    } catch (const json::FormatError& e) {
      failed = true;
      // The setter threw just "empty", so the member's name must have been added on the way out;
      // without it the message would not say which key was at fault.
      if (std::string(c.doc).find("Strict") != std::string::npos) {
        EXPECT_NE(std::string(e.what()).find("\"Strict\""), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(failed, c.fails) << c.doc;
  }
  EXPECT_EQ(json::FromText<DerivedRec>(R"({"Fade": "crossfade"})").fade, Fade::CrossFade);

  // The second argument says whether case is ignored. Failure gives nullopt here, not an
  // exception.
  EXPECT_EQ(json::ParseEnum<Fade>("ToBlack", false), Fade::ToBlack);
  EXPECT_EQ(json::ParseEnum<Fade>("toblack", false), std::nullopt);
  EXPECT_EQ(json::ParseEnum<Fade>("toblack", true), Fade::ToBlack);
  EXPECT_EQ(json::ParseEnum<Fade>("2", false), Fade::ToBlack);
  EXPECT_EQ(json::ParseEnum<Fade>("7", false), std::nullopt);  // a number outside the enum
  EXPECT_EQ(json::ParseEnum<Fade>("", true), std::nullopt);
  EXPECT_EQ(json::ParseEnum<Fade>("2x", true), std::nullopt);
  EXPECT_EQ(json::EnumName(Fade::CrossFade), "CrossFade");
  // A value with no name is written as its number, though ParseEnum above refuses that same 7.
  EXPECT_EQ(json::EnumName(static_cast<Fade>(7)), "7");
}

namespace {
struct Numbers {
  float f = 1;
  double d = 1;
  // Holds raw JSON of whatever shape, which lets the tests below put nested or mixed values into a
  // record.
  json::Json any;
  static const json::MemberTable<Numbers>& JsonTable() {
    static const auto t =
        json::MemberTable<Numbers>().Field("F", &Numbers::f).Field("D", &Numbers::d).Field("Any", &Numbers::any);
    return t;
  }
};

// Nested(2) is "[[]]", a valid document of the given depth.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Gives the message of the refusal, or an empty string if the text was read, so callers can test
// both outcomes without a try block.
std::string ErrorOf(const std::string& text) {
  try {
    json::FromText<Numbers>(text);
  } catch (const json::FormatError& e) {
    return e.what();
  }
  return "";
}
}  // namespace

// The largest float is about 3.4028e38, so 3.4e38 passes and 3.5e38 does not; 1e400 is too large
// even for a double. A value too small to represent, such as 1e-50 in a float, is accepted.
TEST(JsonTable, NumbersMustBeFiniteInTheirType) {
  struct Case {
    const char* doc;
    bool fails;
  } cases[] = {
      {R"({"F": 3.4e38})", false}, {R"({"F": 3.5e38})", true},  {R"({"F": -1e39})", true},
      {R"({"D": 1e308})", false},  {R"({"D": 1e400})", true},   {R"({"D": -1e400})", true},
      {R"({"F": 1e-50})", false},  {R"({"F": 12})", false},
  };
  for (auto& c : cases) EXPECT_EQ(!ErrorOf(c.doc).empty(), c.fails) << c.doc;
  EXPECT_TRUE(json::FitsFloat(-3.4e38));
  EXPECT_FALSE(json::FitsFloat(std::numeric_limits<double>::quiet_NaN()));
}

TEST(JsonParse, NestingIsLimitedBeforeAnythingIsBuilt) {
  // The root object is one level, so "Any" may hold limit - 1 more.
  const int limit = limits::kJsonDepth;
  // With the limit at 64, the object and 63 arrays reach it exactly; one more array goes over.
  EXPECT_EQ(ErrorOf("{\"Any\":" + Nested(limit - 1) + "}"), "");
  EXPECT_NE(ErrorOf("{\"Any\":" + Nested(limit) + "}").find("nested deeper than 64"), std::string::npos);
  // Far deeper than any stack: refused quickly, and as a format error.
  EXPECT_THROW(json::Parse(Nested(500000)), json::FormatError);
  // Objects that are opened and not closed, so the parser cannot count on ever seeing an end.
  EXPECT_THROW(json::Parse("{\"a\":" + std::string(300000, '{')), json::FormatError);
  // Brackets inside strings, also after escaped quotes, are text.
  const std::string inString = "{\"Any\":\"\\\"" + std::string(1000, '[') + "\"}";
  EXPECT_EQ(ErrorOf(inString), "");
  // The escaped quote becomes one character, and with the 1000 brackets that makes 1001. Had the
  // brackets counted as nesting, the text would have been refused.
  EXPECT_EQ(json::FromText<Numbers>(inString).any.get<std::string>().size(), 1001u);
}

TEST(JsonParse, ErrorsQuoteOnlyAnExcerptOfTheInput) {
  // Three broken texts of about a million characters each: a bare word, a string without an end
  // and a malformed number. Quoting the whole token would make the message just as long.
  for (const std::string& text : {"{\"F\":" + std::string(1 << 20, 'x') + "}", "\"" + std::string(1 << 20, 'y'),
                                  "[1," + std::string(1 << 20, '7') + "e]"}) {
    const std::string error = ErrorOf(text);
    EXPECT_FALSE(error.empty());
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
  // The start of the offending token is still there to recognise it.
  EXPECT_NE(ErrorOf("{\"F\":\"" + std::string(1000, 'y')).find("last read: '\"yyyyyyyy"), std::string::npos);
  EXPECT_EQ(limits::Excerpt("short"), "short");
  // Never cut inside a UTF-8 sequence.
  std::string accents = "a";
  // The leading "a" puts the start of each two-byte character at an odd offset, so a cut at an
  // even length would split one.
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
  const std::string cut = limits::Excerpt(accents);
  ASSERT_EQ(cut.substr(cut.size() - 3), "...");
  // The byte before the three dots is 0xA9, the second half of a character, so the cut came after
  // a whole one.
  EXPECT_EQ(static_cast<unsigned char>(cut[cut.size() - 4]), 0xA9) << cut;
}

// Records read from a parsed Document (the fast parser) and from a DOM must agree on every
// text: the same record, or both refusing it.
TEST(JsonDocument, ReadsRecordsAsTheDomDoes) {
  // Accepted and refused texts are mixed: repeated keys, null in a list and after a value,
  // negative zero, a tiny number, integers beyond 64 bits, a lone surrogate, broken UTF-8, empty
  // input, trailing text and a byte order mark.
  const std::string texts[] = {
      R"({"landingangle": 1.5, "IsAngleSet": true, "count": 3, "NAME": "x", "Name": "y", "Items": [{"Id": "a"}, null]})",
      R"({"Count": 7, "Count": 8, "Owner": {"Id": "o"}, "Owner": null, "Note": "n"})",  // repeated keys
      R"({"FadeStyle": 2, "Count": -0, "LandingAngle": 1e-320})",
      R"({"Count": 18446744073709551615})", R"({"Count": 2.0, "Name": "\u00e9\ud83d\ude00\u0000"})",
      R"({"Name": "\ud800"})", "{\"Name\": \"\xC3\x28\"}", R"({"Count": 123456789012345678901234567890})",
      R"([1, 2])", R"({"Items": [{"Id": 1}]})", "", "{} x", "{\"Count\": 1,}", "\xEF\xBB\xBF{}",
  };
  // Turns a refusal into text as well, so both outcomes compare as strings. Records are compared
  // by their JSON, which leaves out setterOrder.
  auto read = [](const std::function<Rec()>& f) {
    try {
      return json::ToText(f());
    } catch (const json::FormatError&) {
      return std::string("refused");
    }
  };
  for (const auto& text : texts) {
    const std::string viaDocument = read([&] { return json::FromText<Rec>(text); });
    const std::string viaDom = read([&] {
      Rec r;
      // Takes the other path: the text is first parsed into a DOM and the record is then read from
      // that, with default options.
      json::Codec<Rec>::Read(json::Parse(text), r, {});
      return r;
    });
    EXPECT_EQ(viaDocument, viaDom) << text;
  }
  // Raw members keep their numbers' kinds and their members' order.
  const std::string any = R"({"Any": {"b": [1, -2, 3.5, 18446744073709551615, true, null, "s"], "a": {}}})";
  EXPECT_EQ(json::FromText<Numbers>(any).any.dump(), json::Parse(any)["Any"].dump());
  // "b" stays ahead of "a", so members are not sorted. 18446744073709551615 is the largest
  // unsigned 64-bit integer and would lose digits if it passed through a double.
  EXPECT_EQ(json::FromText<Numbers>(any).any.dump(), R"({"b":[1,-2,3.5,18446744073709551615,true,null,"s"],"a":{}})");
}
