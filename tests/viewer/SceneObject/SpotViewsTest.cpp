// Info, image and video spots on a blank engine with their real templates: the info box's
// rich text from BBCode or HTML (the first link and picture of an HTML description, the
// picture fetched once from the local portal and kept in the gallery's cache), the
// highlight and tap rules, links opened only when the picture is fully shown, and video
// spots that show their first frame, play on hover and stop on exit (clips made with the
// ffmpeg tool).
#include "OverlayFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/platform/Browser.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/RectTransform.h"
#include "records/Remote/RemoteMediaSpot.h"
#include "records/Remote/VideoSpotDTO.h"
#include "foundation/Directories.h"
#include "input/InputManagement/StateManager.h"
#include "viewer/SceneObject/SpotManagers.h"
#include "portal/PortalServer.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/VideoData.h"

namespace {

using Varnok::Pano::ImageSpotManager;
using Varnok::Pano::InfoSpotHtml;
using Varnok::Pano::InfoSpotManager;
using Varnok::Pano::InfoSpotView;
using Varnok::Pano::VideoSpotManager;
using engine::ui::RichText;

// Builds a spot with the text fields the info view reads; breakLines asks for the box width to be
// limited.
std::shared_ptr<InfoSpot> Info(const std::string& id, const std::string& title, const std::string& description,
                               bool breakLines = false) {
  auto s = std::make_shared<InfoSpot>();
  s->Id = id;
  s->Title = title;
  s->Description = description;
  s->BreakLines = breakLines;
  return s;
}

// Tags are matched as literal text in two spellings, all lower or all upper case. Anything else,
// such as [Br] or [u], passes through unchanged, so an unknown tag shows up in the box as written.
TEST(InfoSpotTextTest, BBCodeBecomesRichTextInTheTableOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Hall[br]ground floor", "Hall\nground floor"},
      {"a[br/]b[BR]c[BR/]d", "a\nb\nc\nd"},
      {"[b]bold[/b] and [B]BOLD[/B]", "<b>bold</b> and <b>BOLD</b>"},
      {"[i]x[/i][I]y[/I]", "<i>x</i><i>y</i>"},
      {"[Br] [u]u[/u] [bR/]", "[Br] [u]u[/u] [bR/]"},  // mixed case and other tags stay
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(InfoSpotView::BBCodeToRichText(c.in), c.out) << c.in;
  // The title is wrapped in its own size tag and followed by a line break; the converted
  // description comes after it.
  EXPECT_EQ(InfoSpotView::LabelText(48, "Lobby", "Hall[br]ground floor"), "<size=48>Lobby</size>\nHall\nground floor");
  // An empty title still leaves its empty tag and the line break, so the text keeps its place on
  // the second line.
  EXPECT_EQ(InfoSpotView::LabelText(48, "", ""), "<size=48></size>\n");
}

// Layout takes the base text size and a width, where 0 means no wrapping. A span holds its text,
// size, bold and italic.
TEST(InfoSpotTextTest, TheTitleLineIsLaidOutLargerThanTheText) {
  const auto lines = RichText::Layout("<size=48>Lobby</size>\nHall\n<b>ground</b> <i>floor</i>", 30, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].spans, (std::vector<RichText::Span>{{"Lobby", 48, false, false}}));
  EXPECT_EQ(lines[1].spans, (std::vector<RichText::Span>{{"Hall", 30, false, false}}));
  // The space between the two tags forms a plain span of its own, so no blank is lost where the
  // style changes.
  EXPECT_EQ(lines[2].spans, (std::vector<RichText::Span>{{"ground", 30, true, false}, {" ", 30, false, false},
                                                          {"floor", 30, false, true}}));
  // 48 / 30 is 1.6; asking for 1.4 leaves room for rounding in the font's line heights.
  EXPECT_GT(lines[0].height, lines[1].height * 1.4f);
  // Bold is wider than regular; unknown and unbalanced tags are text.
  EXPECT_GT(RichText::Measure("<b>Hall</b>", 30, 0).x, RichText::Measure("Hall", 30, 0).x);
  // A closing tag without its opening one, a tag that is not known and a size that is not a number
  // are all kept as visible text.
  EXPECT_EQ(RichText::PlainText("a</b><u>x</u><size=big>"), "a</b><u>x</u><size=big>");
  // Pixels: the larger title makes taller glyphs than the same word at the text size.
  const auto big = RichText::Rasterize("<size=48>H</size>", 30, 0, {1, 1, 1, 1});
  const auto small = RichText::Rasterize("H", 30, 0, {1, 1, 1, 1});
  EXPECT_GT(big.height, small.height);
  EXPECT_GT(big.width, small.width);
  // Wrapped to a width, the text breaks at spaces.
  EXPECT_EQ(RichText::Layout("Hall ground floor", 30, RichText::Measure("Hall ground", 30, 0).x + 1).size(), 2u);
}

// The width is divided by the smallest whole number that brings it to 900 or less, as though the
// text were spread over that many lines. Without line breaks it stays as measured.
TEST(InfoSpotTextTest, BoxWidthWithLineBreaksStaysWithin900) {
  EXPECT_NEAR(InfoSpotView::BoxWidth(2000, true), 666.67f, 0.01f);
  EXPECT_FLOAT_EQ(InfoSpotView::BoxWidth(1800, true), 900);
  // 1801 / 2 is 900.5, still too wide, so it is divided by 3. One unit more of text thus makes the
  // box narrower, 600.33 after 900.
  EXPECT_NEAR(InfoSpotView::BoxWidth(1801, true), 600.33f, 0.01f);
  EXPECT_FLOAT_EQ(InfoSpotView::BoxWidth(850, true), 850);
  EXPECT_FLOAT_EQ(InfoSpotView::BoxWidth(2000, false), 2000);
}

// Only the first link and the first picture count. Text without markup gives empty results, and
// hasLink depends on an href being there, so a bare anchor yields its text but no link.
TEST(InfoSpotTextTest, HtmlDescriptionsGiveTheirFirstLinkAndPicture) {
  struct Case {
    const char* name;
    std::string html;
    bool containsHtml, hasLink;
    std::string link, linkText;
    bool hasImage;
    // Kept exactly as written in the source; completing an address without a scheme is left until
    // the link is opened.
    std::string src;
  } cases[] = {
      {"plain text", "Hall[br]ground floor", false, false, "", "", false, ""},
      {"a link around a picture",
       "See <a href=\"example.org\"><img src=\"http://h/p.png\"></a> <a href=\"https://b.org\">b</a>", true, true,
       "example.org", "", true, "http://h/p.png"},
      {"a link without href", "<a>Menu card</a>", true, false, "", "Menu card", false, ""},
      {"a link with nested text", "<p>go <a href=\"https://x.org\"><b>now</b> please</a></p>", true, true,
       "https://x.org", "now please", false, ""},
      {"a picture alone", "<div><img src=\"https://h/a.jpg\"><img src=\"https://h/b.jpg\"></div>", true, false, "",
       "", true, "https://h/a.jpg"},
      {"markup without link or picture", "<p>Hi <b>there</b></p>", true, false, "", "", false, ""},
  };
  // One parse per row; each check carries the row's name, so a failure tells which markup it was.
  for (auto& c : cases) {
    const auto html = InfoSpotHtml::Parse(c.html);
    EXPECT_EQ(html.containsHtml, c.containsHtml) << c.name;
    EXPECT_EQ(html.hasLink, c.hasLink) << c.name;
    EXPECT_EQ(html.link, c.link) << c.name;
    EXPECT_EQ(html.linkText, c.linkText) << c.name;
    EXPECT_EQ(html.hasImage, c.hasImage) << c.name;
    EXPECT_EQ(html.imageSrc, c.src) << c.name;
  }
  const auto sized = InfoSpotHtml::Parse("<img src=\"https://h/a.jpg\" width=\"120\" height=\"tall\">");
  EXPECT_EQ(sized.imageWidth, 120.0f);
  // A size that is not a number gives 0, the same as having no size, and the other attribute is
  // still read.
  EXPECT_EQ(sized.imageHeight, 0.0f);
}

// Gives each test a data folder of its own, a selected gallery and a browser that merely records
// what it is asked to open. The video tests build on it.
class SpotViewsTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // The path comes first, since the directories are worked out from it when they are set up
    // again. Otherwise the picture cache would lie outside the temporary folder.
    engine::platform::SetPersistentDataPath(data.path());
    Varnok::Directories::Reinitialize();
    engine::platform::Browser::SetOpener([this](const std::string& url) { opened.push_back(url); });
    // The subclass exists to set the gallery's id, which becomes the folder name in the picture
    // cache.
    struct NamedGallery : Varnok::Pano::Gallery {
      explicit NamedGallery(const std::string& id) { SetId(id); }
    };
    gallery = std::make_shared<NamedGallery>("city-walk");
    Varnok::Pano::ContentManagerLink::SelectedGallery = [this] { return gallery; };
    Step();
  }
  // The opener holds a pointer to this fixture, so the browser is reset while the fixture still
  // exists.
  void TearDown() override {
    engine::platform::Browser::Reset();
    Varnok::Directories::Reset();
    OverlayTest::TearDown();
  }
  // A tap that the input manager hands to the current named state.
  static void Tap() { Varnok::StateManager::HandleInput<InputEventArgs>(Varnok::InputType::Tap, InputEventArgs{}); }
  // Hides the base version and so fixes the frame at 0.05 s; the frame counts in these tests rely
  // on it.
  static void Step(int frames = 1) { OverlayTest::Step(frames); }
  static std::string State(const std::shared_ptr<engine::ui::Animator>& a) { return a->currentState(); }

  testsupport::TempDir data;
  std::shared_ptr<Varnok::Pano::Gallery> gallery;
  std::vector<std::string> opened;
};

// Sizes are checked against a fresh measurement of the same text and not against fixed numbers, so
// the test does not depend on the font.
TEST_F(SpotViewsTest, AnInfoBoxShowsTheTitleLargerAboveTheText) {
  InfoSpotManager manager;
  // 300 letters without a space, then a short word: far wider than the limit, with the line-break
  // option switched on.
  manager.SetupInfo({Info("lobby", "Lobby", "Hall[br]ground floor"), Info("long", "Menu", std::string(300, 'x') + " y", true)});
  ASSERT_EQ(manager.activeInfo().size(), 2u);
  auto view = manager.activeInfo()[0];
  EXPECT_EQ(view->infoLabel->fontSize, 30);
  EXPECT_EQ(view->titleSize, 48);
  EXPECT_EQ(view->infoLabel->text, "<size=48>Lobby</size>\nHall\nground floor");
  EXPECT_TRUE(view->infoLabel->richText);
  EXPECT_FALSE(view->containsHtml);
  // The label's rect is the laid-out text; the background half of it (drawn at half size) and 4 more.
  const glm::vec2 size = RichText::Measure(view->infoLabel->text, 30, 0);
  const auto label = engine::ui::RectTransform::Of(view->infoLabel->gameObject());
  EXPECT_NEAR(label->offsetMax.x - label->offsetMin.x, size.x, 0.01f);
  EXPECT_NEAR(label->offsetMax.y - label->offsetMin.y, size.y, 0.01f);
  const auto bg = engine::ui::RectTransform::Of(view->labelBackground->gameObject());
  // A text 200 wide gets a background of 200 x 0.5 + 4 = 104.
  EXPECT_NEAR(bg->offsetMax.x - bg->offsetMin.x, size.x * 0.5f + 4, 0.01f);
  // A long text with line breaks is cut to at most 900 wide.
  auto wide = manager.activeInfo()[1];
  const auto wideRect = engine::ui::RectTransform::Of(wide->infoLabel->gameObject());
  EXPECT_LE(wideRect->offsetMax.x - wideRect->offsetMin.x, 900.0f);
  EXPECT_TRUE(wide->infoLabel->wrap);
}

// The click that opens a box can also arrive as a tap, so taps within the first quarter second are
// ignored. A remote highlight follows its own rule: it holds until the remote side ends it.
TEST_F(SpotViewsTest, AClickOpensTheBoxAndATapAfterAQuarterSecondClosesIt) {
  InfoSpotManager manager;
  manager.SetupInfo({Info("lobby", "Lobby", "Hall")});
  auto view = manager.activeInfo()[0];
  Step();
  EXPECT_EQ(State(view->animator), "Normal");
  // Without a picture, entering makes the text raycast.
  ASSERT_TRUE(view->textGraphicRaycaster && view->graphicRaycaster);
  EXPECT_FALSE(view->textGraphicRaycaster->enabled());
  engine::ui::PointerEventData enter;
  view->OnPointerEnter(enter);
  EXPECT_TRUE(view->textGraphicRaycaster->enabled());
  EXPECT_FALSE(view->graphicRaycaster->enabled());
  view->OnPointerClick();
  Step();
  EXPECT_EQ(State(view->animator), "ManualHighlight");
  Step(2);  // 0.1 s: the tap that opened it does not close it
  // 0.15 s after the click: one frame to open the box and the two just run.
  Tap();
  Step();
  EXPECT_EQ(State(view->animator), "ManualHighlight");
  // Four frames and the one before them bring the time since the click to 0.4 s, past the quarter
  // second.
  Step(4);
  Tap();
  Step();
  EXPECT_EQ(State(view->animator), "Normal");
  // A remote hover highlights until it ends; an unknown id does nothing.
  manager.HandleInfoSpotSEHighlight(true, "nobody");
  // No spot has that id, so the call finds nothing to highlight and the open view keeps its state.
  Step();
  EXPECT_EQ(State(view->animator), "Normal");
  manager.HandleInfoSpotSEHighlight(true, "lobby");
  Step();
  EXPECT_EQ(State(view->animator), "ManualHighlight");
  engine::ui::PointerEventData data;
  // Half a second, so the exit below is ignored because of the remote highlight and not because
  // the box was opened just before.
  Step(10);
  view->OnPointerExit(data);  // ignored during a remote highlight
  Step();
  EXPECT_EQ(State(view->animator), "ManualHighlight");
  // Ending the remote highlight closes the box by itself; no further exit or tap is needed.
  manager.HandleInfoSpotSEHighlight(false, "lobby");
  Step();
  EXPECT_EQ(State(view->animator), "Normal");
}

// The portal counts its requests, which is how the test tells a picture loaded from the cache from
// one fetched again.
TEST_F(SpotViewsTest, AnHtmlPictureIsFetchedOnceAndCachedAndItsLinkOpensWhenTheBoxIsOpen) {
  tools::portal::PortalServer portal(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour");
  ASSERT_TRUE(portal.Start());
  const std::string src = portal.ContentUrl() + "city-walk/thumb.jpg";
  auto spot = Info("pic", "Square", "<a href=\"example.org/square\"><img src=\"" + src + "\" width=\"64\"></a>");
  InfoSpotManager manager;
  manager.SetupInfo({spot});
  auto view = manager.activeInfo()[0];
  EXPECT_TRUE(view->hasImage);
  EXPECT_TRUE(view->hasLink);
  // The markup gives only the link and the picture. It has no text of its own, so nothing follows
  // the title's line.
  EXPECT_EQ(view->infoLabel->text, "<size=48>Square</size>\n");
  engine::ui::PointerEventData enter;
  view->OnPointerEnter(enter);
  EXPECT_TRUE(view->graphicRaycaster->enabled()) << "with a picture, the picture raycasts";
  EXPECT_FALSE(view->textGraphicRaycaster->enabled());
  // The download takes real time while the frames advance engine time, so each turn does both. It
  // gives up after 400 turns, about two seconds of sleeping, and the sprite check below then
  // fails.
  for (int i = 0; i < 400 && !view->imageRequestDone(); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto sprite = view->htmlImage->activeSprite();
  ASSERT_TRUE(sprite);
  const auto picture = engine::ui::RectTransform::Of(view->htmlImage->gameObject());
  EXPECT_NEAR(picture->offsetMax.x - picture->offsetMin.x, 64, 0.01f);  // the width attribute
  // The markup has no height, so the texture's own height is used; it is not scaled along with the
  // width of 64.
  EXPECT_NEAR(picture->offsetMax.y - picture->offsetMin.y, sprite->texture()->Height(), 0.01f);
  // The name is the spot's id, an underscore and the picture's name without its ending: pic and
  // thumb.jpg give pic_thumb.
  const std::string cached = Varnok::Directories::USER_GALLERIES() + "city-walk/pic_thumb";
  EXPECT_TRUE(engine::files::FileExists(cached));
  // The cache holds the bytes as they were served, not a picture encoded anew.
  EXPECT_EQ(engine::files::ReadAllBytes(cached), engine::files::ReadAllBytes(std::string(VIEWER_TEST_SOURCE_DIR) +
                                                                              "/samples/tour/content/city-walk/thumb.jpg"));
  EXPECT_EQ(portal.Requests().size(), 1u);

  // The closed box highlights; the fully open one follows the link, "https://" added.
  view->OnPointerClick();
  // The box is not visible yet, so the first click only opens it.
  EXPECT_TRUE(opened.empty());
  Step(20);
  // The link is followed only at full opacity, so the fade must have ended before the second
  // click.
  ASSERT_EQ(view->CanvasGroupAlpha->alpha, 1.0f);
  view->OnPointerClick();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/square"}));

  // Shown again, the picture comes from the cache; a corrupt cache file is fetched again.
  manager.RemoveInfo();
  // Lets the removed view finish and disappear before the same spot is shown again.
  Step(2);
  manager.SetupInfo({spot});
  // No frame has run since the setup: a cached picture is read during the setup itself.
  EXPECT_TRUE(manager.activeInfo()[0]->htmlImage->activeSprite());
  EXPECT_EQ(portal.Requests().size(), 1u);
  manager.RemoveInfo();
  Step(2);
  // The file exists but cannot be decoded, so finding it in the cache is not enough to use it.
  ASSERT_TRUE(engine::files::WriteAllText(cached, "not a picture"));
  manager.SetupInfo({spot});
  // The earlier view belonged to the removed spot; the loop has to wait on the new one.
  view = manager.activeInfo()[0];
  for (int i = 0; i < 400 && !view->imageRequestDone(); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(portal.Requests().size(), 2u);
  EXPECT_TRUE(view->htmlImage->activeSprite());
  // The fetched picture has replaced the broken file, so the next showing can use the cache again.
  EXPECT_EQ(engine::files::FileLength(cached),
            engine::files::FileLength(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour/content/city-walk/thumb.jpg"));
}

// Both limits are checked: the scheme of the picture's address, and the ids that go into the cache
// path.
TEST_F(SpotViewsTest, PicturesComeOnlyFromTheWebAndNeverLeaveTheCache) {
  testsupport::LogCapture log;
  InfoSpotManager manager;
  manager.SetupInfo({Info("local", "", "<img src=\"file:///etc/hostname\">")});
  ASSERT_EQ(manager.activeInfo().size(), 1u);
  // An address that is refused counts as finished at once, so nothing waits for a request that was
  // never sent.
  EXPECT_TRUE(manager.activeInfo()[0]->imageRequestDone());
  EXPECT_FALSE(manager.activeInfo()[0]->htmlImage->activeSprite());
  EXPECT_TRUE(log.Contains("not a web address"));
  // The query and the ending are dropped: pic.jpg?v=2 becomes pic. Two addresses that differ only
  // in these share one cache file.
  EXPECT_EQ(InfoSpotView::ImageCachePath("g", "s", "https://h/x/pic.jpg?v=2"), Varnok::Directories::USER_GALLERIES() + "g/s_pic");
  // Only the last segment of the address is used, so the dots in the middle do not reach the path.
  EXPECT_EQ(InfoSpotView::ImageCachePath("g", "s", "https://h/a/../b.png"), Varnok::Directories::USER_GALLERIES() + "g/s_b");
  // An id that is ".." or contains a slash gives no path at all, for the gallery as well as for
  // the spot.
  EXPECT_FALSE(InfoSpotView::ImageCachePath("..", "s", "https://h/p.jpg"));
  EXPECT_FALSE(InfoSpotView::ImageCachePath("g", "a/b", "https://h/p.jpg"));
  EXPECT_FALSE(InfoSpotView::ImageCachePath("g", "..", "https://h/p.jpg"));
}

// Without a texture the picture object still exists but its list is left unset, the case in which
// the manager skips the spot.
std::shared_ptr<ImageSpot> MakeImageSpot(const std::string& id, const std::string& link, bool withTexture) {
  RemoteMediaSpot record;
  auto spot = std::make_shared<ImageSpot>(record);
  spot->Id = id;
  spot->Hyperlink = link;
  spot->Image = std::make_shared<Varnok::Pano::Picture>();
  if (withTexture)
    spot->Image->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>(
        1, std::make_shared<engine::render::Texture2D>(8, 4, engine::render::TextureFormat::RGBA32, false));
  return spot;
}

TEST_F(SpotViewsTest, AnImageSpotOpensItsLinkOnlyOnceThePictureIsFullyShown) {
  testsupport::LogCapture log;
  ImageSpotManager manager;
  // The second of four spots has no texture. With it left out, menu is at index 1 and site at
  // index 2.
  manager.SetupSpots({MakeImageSpot("plain", "", true), MakeImageSpot("bare", "x.org", false),
                      MakeImageSpot("menu", "example.org/menu", true), MakeImageSpot("site", "http://a.org", true)});
  ASSERT_EQ(manager.activeSpots().size(), 3u);  // the one without a texture is left out
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "image spot bare not shown"));
  auto menu = manager.activeSpots()[1];
  auto sprite = menu->SpotImage->activeSprite();
  ASSERT_TRUE(sprite);
  // The sprite covers the whole 8 x 4 texture, with its pivot in a corner.
  EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 8, 4}));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0, 0));

  // Configuring takes the picture's material override away.
  menu->SpotImage->material = std::make_shared<engine::render::Material>("Unlit/Texture");
  // Configured again with the spot it already has, which must be harmless for a view in use.
  menu->Configure(menu->sceneElement);
  EXPECT_FALSE(menu->SpotImage->material);
  ASSERT_TRUE(menu->graphicRaycaster);
  EXPECT_FALSE(menu->graphicRaycaster->enabled());
  engine::ui::PointerEventData enter;
  menu->OnPointerEnter(enter);
  EXPECT_TRUE(menu->graphicRaycaster->enabled()) << "entering makes the picture raycast";
  menu->OnPointerClick();  // highlights; the picture starts to fade in
  // 0.1 s into the fade, so the picture is partly visible and a click must not open the link yet.
  Step(2);
  EXPECT_LT(menu->CanvasGroupAlpha->alpha, 1.0f);
  menu->OnPointerClick();  // still fading: highlights again
  EXPECT_TRUE(opened.empty());
  Step(20);
  // One second is enough for the fade; from here a click follows the link.
  EXPECT_TRUE(menu->TestImageVisibility());
  menu->OnPointerClick();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/menu"}));
  auto site = manager.activeSpots()[2];
  site->OnPointerClick();
  Step(20);
  site->TryOpenLink();
  // A link that already has a scheme is opened unchanged; the menu's link, which had none, was
  // given https.
  EXPECT_EQ(opened.back(), "http://a.org");

  // Moving onto the picture keeps it open; leaving the spot later closes it.
  engine::ui::PointerEventData data;
  // Set before the exit is sent, because the exit handler reads it: while the pointer is over the
  // picture, leaving the icon does not close the spot.
  menu->IsOverImage = true;
  menu->OnPointerExit(data);
  Step();
  EXPECT_EQ(State(menu->animator), "ManualHighlight");
  menu->IsOverImage = false;
  menu->OnPointerExit(data);
  // The state changes first and the opacity follows, so a full second is given before it is
  // compared with 0.
  Step(20);
  EXPECT_EQ(State(menu->animator), "Normal");
  EXPECT_EQ(menu->CanvasGroupAlpha->alpha, 0.0f);
}

// ---- video spots ----

testsupport::TempDir* g_clips = nullptr;
// Stays false when ffmpeg is missing or fails, and SetUp then fails each video test with a clear
// message.
bool g_clipsMade = false;

// Adds a small renderer and a manager to the spot fixture. The clips are made once for the whole
// suite and shared, since the tests only read them.
class VideoSpotViewTest : public SpotViewsTest {
 protected:
  static void SetUpTestSuite() {
    g_clips = new testsupport::TempDir();
    // 1 s at 10 fps, 32 x 16.
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                "color=c=red:s=32x16:r=10:d=1 "
                                "-c:v libx264 -pix_fmt yuv420p -g 2 '" + *g_clips / "spot.mp4" + "'";
    // The broken file is plain text under a video's name. It is written only if ffmpeg succeeded,
    // so the flag stands for both files.
    g_clipsMade = std::system(command.c_str()) == 0 && engine::files::WriteAllText(*g_clips / "broken.mp4", "no video");
  }
  static void TearDownTestSuite() {
    delete g_clips;
    g_clips = nullptr;
  }
  void SetUp() override {
    // Stops here before anything is built. The test framework still calls TearDown afterwards,
    // which is why the renderer is checked for null there.
    ASSERT_TRUE(g_clipsMade) << "the ffmpeg tool could not make the test clip";
    SpotViewsTest::SetUp();
    engine::render::RendererConfig config;
    config.width = 32;
    config.height = 16;
    renderer = std::make_unique<engine::render::Renderer>(config);
    manager = std::make_unique<VideoSpotManager>();
  }
  void TearDown() override {
    // The order matters: first the manager with its views, then the engine's objects, then one
    // last frame end on the renderer, and only after that the renderer itself, which must outlive
    // whatever still uses its textures.
    manager.reset();
    engine::Engine::Get().Reset();
    if (renderer) renderer->EndFrame();
    renderer.reset();
    SpotViewsTest::TearDown();
  }
  std::shared_ptr<VideoSpot> Spot(const std::string& id, const std::string& file, bool autoplay) {
    VideoSpotDTO record;
    auto spot = std::make_shared<VideoSpot>(record);
    spot->Id = id;
    spot->Autoplay = autoplay;
    // Marked as a local file, so the player opens the path directly.
    spot->_videoData = std::make_shared<Varnok::Pano::VideoData>(*g_clips / file, Varnok::Pano::FileSource::Local, "video/mp4");
    return spot;
  }
  // Frames of 0.05 s, giving the decoder thread time to keep up.
  void Run(int frames) {
    // Engine time advances 0.05 s a turn whatever the clock says; the short sleep is real time for
    // the decoder.
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Get().Step(0.05);
      renderer->EndFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Asks before each frame and once more at the end, so a condition met by the last frame still
  // counts. With the default 300 frames it waits at least three seconds of real time.
  bool RunUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) Run(1);
    return done();
  }

  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<VideoSpotManager> manager;
};

TEST_F(VideoSpotViewTest, AVideoSpotShowsItsFirstFramePlaysOnHoverAndStopsOnExit) {
  // The broken file sits beside a good one to show that its failure stays with its own spot.
  manager->SetupSpots({Spot("clip", "spot.mp4", true), Spot("broken", "broken.mp4", true)});
  ASSERT_EQ(manager->activeSpots().size(), 2u);
  auto view = manager->activeSpots()[0];
  auto broken = manager->activeSpots()[1];
  // Opening and decoding take place away from the frame loop, so the number of frames needed is
  // not fixed.
  ASSERT_TRUE(RunUntil([&] { return view->_prepared; }));
  EXPECT_FALSE(view->Player->IsPlaying());
  ASSERT_TRUE(view->_image->activeSprite());
  // The sprite uses the player's own texture, so new frames appear without a new sprite.
  EXPECT_EQ(view->_image->activeSprite()->texture(), view->Player->GetTexture());
  // The screen's material shows the whole frame, whatever scale it was left with.
  ASSERT_TRUE(view->_image->material);
  view->_image->material->SetMainTextureScale({2, 2});
  view->Configure(view->sceneElement);
  EXPECT_EQ(view->_image->material->mainTextureScale(), glm::vec2(1, 1));
  // The screen is shown at a hundredth of its laid-out size: 640 canvas units wide.
  EXPECT_EQ(view->_image->gameObject()->localScale, glm::vec3(0.01f));
  glm::vec3 corners[4];
  engine::ui::RectTransform::Of(view->_image->gameObject())->WorldCorners(corners);
  glm::vec3 viewCorners[4];
  engine::ui::RectTransform::Of(view->spotImage->gameObject())->WorldCorners(viewCorners);
  // Beside the 200-unit icon.
  EXPECT_NEAR(glm::distance(corners[0], corners[1]) / glm::distance(viewCorners[0], viewCorners[1]), 640.0f / 200, 0.01f);
  // The test collider takes pointer enter and exit and leaves the spot as it is.
  auto probe = engine::Object::Create("Probe");
  probe->AddComponent<Varnok::Pano::TestCollider>();
  auto entered = engine::ui::HandlerOn<engine::ui::IPointerEnterHandler>(probe);
  ASSERT_TRUE(entered);
  engine::ui::PointerEventData probeData;
  entered->OnPointerEnter(probeData);
  engine::ui::HandlerOn<engine::ui::IPointerExitHandler>(probe)->OnPointerExit(probeData);
  EXPECT_FALSE(view->IsPlaying);

  engine::ui::PointerEventData data;
  view->OnPointerEnter(data);
  Run(1);
  EXPECT_TRUE(view->IsPlaying);
  EXPECT_EQ(State(view->animator), "Highlighted");
  // Seeing frame 3 proves that the clip is really running and not just showing its preview.
  ASSERT_TRUE(RunUntil([&] { return view->Player->CurrentFrame() >= 3; }, 100));
  view->OnPointerExit(data);
  Run(1);
  // This spot plays by hover and was never clicked, so the exit stops it within a frame.
  EXPECT_FALSE(view->IsPlaying);
  EXPECT_FALSE(view->Player->IsPlaying());
  EXPECT_EQ(State(view->animator), "Hide");

  // A file that cannot be opened leaves the spot without preview; playing does nothing.
  Run(5);
  // The spot is still listed and can be hovered, but it is never prepared, and its enter handler
  // has to cope with that.
  EXPECT_FALSE(broken->_prepared);
  broken->OnPointerEnter(data);
  EXPECT_FALSE(broken->IsPlaying);
}

// Without autoplay the click starts the video. A click can bring an exit with it, so the view
// waits a moment before it believes that the pointer has gone.
TEST_F(VideoSpotViewTest, ClicksToggleAndAFinishedVideoStartsAgain) {
  manager->SetupSpots({Spot("clip", "spot.mp4", false)});
  auto view = manager->activeSpots()[0];
  ASSERT_TRUE(RunUntil([&] { return view->_prepared; }));
  engine::ui::PointerEventData data;
  view->OnPointerEnter(data);  // no autoplay: waits for a click
  Run(1);
  EXPECT_FALSE(view->IsPlaying);
  view->Click();
  EXPECT_TRUE(view->IsPlaying);
  // An exit right after the click is ignored; the pointer really gone, the screen hides.
  view->OnPointerExit(data);
  // 0.05 s after the click: the exit has been received but not acted on.
  Run(1);
  EXPECT_TRUE(view->IsPlaying);
  // No second exit is sent. The earlier one is remembered and takes effect once the delay has
  // passed, by 0.35 s at the latest.
  Run(6);
  EXPECT_FALSE(view->IsPlaying);
  EXPECT_EQ(State(view->animator), "Hide");

  view->OnPointerEnter(data);
  view->Click();
  // The clip lasts one second at 10 frames a second, so it ends well within the 200 frames
  // allowed.
  ASSERT_TRUE(RunUntil([&] { return view->Player->IsFinished(); }, 200));
  EXPECT_FALSE(view->IsPlaying);
  view->Click();
  EXPECT_TRUE(view->IsPlaying);
  // A low frame number while playing shows a start from the beginning; a video resumed at its end
  // would stay near frame 10.
  ASSERT_TRUE(RunUntil([&] { return view->Player->CurrentFrame() <= 2 && view->Player->IsPlaying(); }, 40));
  // A new pano: the playing video is stopped and closed before the view goes.
  manager->RemoveSpots();
  // The test's own pointer keeps the view alive, so the player can be asked after the removal. No
  // frame has run in between: the media is closed during RemoveSpots.
  EXPECT_FALSE(view->Player->HasMedia());
}

}  // namespace
