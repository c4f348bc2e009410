#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"

using namespace engine;

TEST(Prefs, PersistAcrossReloadAndDeleteAll) {
  testsupport::TempDir dir;
  platform::SetPersistentDataPath(dir.path());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  PlayerPrefs::SetString("InstallationChecksum", "abc");
  PlayerPrefs::SetInt("n", 5);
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
enum class Fade { None = 0, CrossFade = 1, ToBlack = 2 };
}
VIEWER_JSON_ENUM(Fade, {{Fade::None, "None"}, {Fade::CrossFade, "CrossFade"}, {Fade::ToBlack, "ToBlack"}})

namespace {
struct Inner {
  std::string id;
  static const json::MemberTable<Inner>& JsonTable() {
    static const auto t = json::MemberTable<Inner>().Field("Id", &Inner::id);
    return t;
  }
};

struct Rec {
  bool flag = false;
  int count = -1;
  float ratio = 0;
  std::string name = "default";
  std::optional<std::string> note;
  Fade fade = Fade::None;
  std::vector<Inner> items;
  std::shared_ptr<Inner> owner;
  std::vector<std::string> setterOrder;
  void SetLanding(float v) { ratio = v; setterOrder.push_back("landing"); }
  float Landing() const { return ratio; }
  void SetAngleSet(bool v) { flag = v; setterOrder.push_back("angle"); }
  bool AngleSet() const { return flag; }

  static const json::MemberTable<Rec>& JsonTable() {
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
  EXPECT_EQ(json::ToText(r),
            R"({"IsAngleSet":false,"Count":-1,"LandingAngle":0.1,"Name":"abc","FadeStyle":"CrossFade","Items":[],"NameLength":3})");
}
