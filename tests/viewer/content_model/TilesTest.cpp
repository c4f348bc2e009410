// Tiles: templates, wiring to their content, lock bits, the removal button, and the GIF
// thumbnail animation's timing.
#include <gtest/gtest.h>

#include <cmath>

#include "ViewerContentFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CurvedCanvas.h"
#include "viewer/ViewableObjects/GifAnimator.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Picture.h"

using namespace Varnok::Pano;

namespace {

using Texture2D = engine::render::Texture2D;

// Each call gives a separate texture object, which RunGif needs to tell frames apart by pointer.
std::shared_ptr<Texture2D> TextureOf(int width, int height) {
  return std::make_shared<Texture2D>(width, height, engine::render::TextureFormat::RGB24, false);
}

// A removable pano with a tile, downloaded.
std::shared_ptr<Pano> TiledPano(const std::string& id, ViewableSource source = ViewableSource::LocalStorage) {
  // The attribute is None because Hidden content gets no tile. Source and DownloadStatus are set
  // before Setup, which makes the tile, so ViewObject is ready when this returns.
  auto pano = std::make_shared<Pano>(id, "Name of " + id, PanoType::SphericalMonoStandard, nullptr, nullptr, nullptr,
                                     nullptr, false, ContentAttribute::None);
  pano->Source = source;
  pano->DownloadStatus = DownloadStatus::Downloaded;
  pano->Setup();
  return pano;
}

// A GIF picture whose textures are the frames.
std::shared_ptr<Picture> Gif(int frames, std::optional<std::vector<float>> times) {
  // The number of times is independent of the number of frames, so a test can pass too few or
  // none. Frame widths count up from 10: three frames are 10, 11 and 12 wide.
  auto picture = std::make_shared<Picture>("/data/anim.gif", FileSource::Local, "image/gif", 1, 1);
  picture->Textures = std::make_shared<std::vector<TextureRef>>();
  for (int i = 0; i < frames; ++i) picture->Textures->push_back(TextureOf(10 + i, 10));
  picture->FrameTimes = std::move(times);
  return picture;
}

class Tiles : public viewertest::ViewerTest {};

TEST_F(Tiles, ATileIsMadeWiredAndCurvedForItsContent) {
  auto pano = TiledPano("p");
  auto tile = pano->ViewObject;
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->gameObject()->name(), "PanoViewObjectNonVR");
  EXPECT_TRUE(tile->gameObject()->Find("Thumbnail")->GetComponent<engine::ui::CurvedVertexEffect>()->dirty());

  std::vector<std::string> events;
  pano->Selected += [&](const std::shared_ptr<ViewableContent>& c) { events.push_back("selected " + c->Id()); };
  pano->RemovalRequested += [&](const std::shared_ptr<ViewableContent>& c) { events.push_back("remove " + c->Id()); };
  Step(1.0 / 60);
  // The clicks go through the tile's own buttons, and the content raises the events, each with
  // itself as argument. This shows that the tile was wired to its pano during Setup, without a
  // call to Configure.
  EXPECT_TRUE(engine::ui::ExecuteClick(tile->Button->gameObject()));
  EXPECT_TRUE(engine::ui::ExecuteClick(tile->RemovalButton->gameObject()));
  EXPECT_EQ(events, (std::vector<std::string>{"selected p", "remove p"}));

  // Hidden content and video panos get no tile.
  auto hidden = std::make_shared<Pano>("h", std::nullopt, PanoType::SphericalMonoStandard, nullptr, nullptr, nullptr,
                                       nullptr, false, ContentAttribute::Hidden);
  hidden->Setup();
  EXPECT_FALSE(hidden->ViewObject);
  EXPECT_FALSE(ViewableObject::CreateFromTemplate(ViewableType::VideoPano));
  EXPECT_TRUE(ViewableObject::CreateFromTemplate(ViewableType::Gallery));
  EXPECT_TRUE(ViewableObject::CreateFromTemplate(ViewableType::Project));
}

// Locks combine as bits. With two set and one removed, the other still blocks the button, and
// ExecuteClick returns false. The button becomes clickable again once the last bit is gone.
TEST_F(Tiles, ClickableOnlyWhileNoLockBitIsSet) {
  auto tile = TiledPano("p")->ViewObject;
  Step(1.0 / 60);
  EXPECT_TRUE(tile->Button->IsClickable());
  tile->Lock(ViewableLocks::ContentDownloadStatus);
  tile->Lock(ViewableLocks::SpaceType);
  tile->RemoveLock(ViewableLocks::ContentDownloadStatus);
  EXPECT_FALSE(tile->Button->IsClickable());
  EXPECT_EQ(tile->Locks(), ViewableLocks::SpaceType);
  EXPECT_FALSE(engine::ui::ExecuteClick(tile->Button->gameObject()));
  tile->RemoveLock(ViewableLocks::SpaceType);
  EXPECT_TRUE(tile->Button->IsClickable());
}

// The two panos differ only in id and source, so the difference in the removal button comes from
// the source: shown for local storage, switched off for the web portal.
TEST_F(Tiles, ConfigureShowsTheThumbnailNameAndRemovalButtonBySource) {
  auto local = TiledPano("local", ViewableSource::LocalStorage);
  auto portal = TiledPano("portal", ViewableSource::RemoteWebPortal);
  for (auto& pano : {local, portal}) {
    auto thumbnail = std::make_shared<Picture>("/data/t.jpg", FileSource::Local, "image/jpeg", 1, 1);
    thumbnail->SetTexture(TextureOf(64, 32));
    pano->SetThumbnail(thumbnail);
    pano->ViewObject->Configure(*pano);
  }
  auto tile = local->ViewObject;
  EXPECT_EQ(tile->NameLabel->text, "Name of local");
  ASSERT_TRUE(tile->Thumbnail->activeSprite());
  // The sprite spans the whole 64 by 32 texture.
  const engine::Rect rect = tile->Thumbnail->activeSprite()->rect();
  EXPECT_EQ(rect, (engine::Rect{0, 0, 64, 32}));
  EXPECT_EQ(tile->ContentSource, ViewableSource::LocalStorage);
  EXPECT_TRUE(tile->RemovalButton->gameObject()->activeSelf());
  EXPECT_FALSE(portal->ViewObject->RemovalButton->gameObject()->activeSelf());

  // The tile owns its sprite: a new configuration replaces it, destruction destroys it.
  auto first = tile->thumbnailSprite();
  tile->Configure(*local);
  EXPECT_FALSE(first->IsAlive());
  auto second = tile->thumbnailSprite();
  engine::DestroyImmediate(tile->gameObject());
  EXPECT_FALSE(second->IsAlive());
}

// The frame count decides whether an animator is added, and the times decide whether it runs.
// Three frames with two times get an animator that stays disabled, as do three frames without
// times. It is enabled when there is one time per frame.
TEST_F(Tiles, GifThumbnailsAnimateOnlyWithMoreThanTwoFramesAndTheirTimes) {
  struct Case {
    int frames;
    std::optional<std::vector<float>> times;
    bool animator;  // a GifAnimator is added
    bool enabled;
  };
  const Case cases[] = {
      {1, std::vector<float>{0.1f}, false, false},
      {2, std::vector<float>{0.1f, 0.1f}, false, false},
      {3, std::nullopt, true, false},
      {3, std::vector<float>{0.1f, 0.1f}, true, false},
      {3, std::vector<float>{0.1f, 0.1f, 0.1f}, true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.frames);
    auto pano = TiledPano("gif");
    pano->SetThumbnail(Gif(c.frames, c.times));
    pano->ViewObject->Configure(*pano);
    // The animator sits on the thumbnail's object, not on the tile's root. A null result is
    // expected for one and two frames.
    auto animator = pano->ViewObject->Thumbnail->gameObject()->GetComponent<GifAnimator>();
    EXPECT_EQ(animator != nullptr, c.animator);
    if (animator) {
      EXPECT_EQ(animator->enabled(), c.enabled);
    }
  }
}

// Steps the engine in 1/100 s frames and notes when the shown frame changes.
std::vector<std::pair<double, int>> RunGif(const std::vector<float>& times, double seconds) {
  // Must come before the tile is made, so that the animation and the recorded times count from the
  // same zero.
  engine::Engine::Get().Reset();  // engine time from 0
  auto pano = TiledPano("gif");
  auto picture = Gif(static_cast<int>(times.size()), times);
  pano->SetThumbnail(picture);
  pano->ViewObject->Configure(*pano);
  auto image = pano->ViewObject->Thumbnail;
  std::vector<std::pair<double, int>> swaps;
  // The sprite shown at the start is the baseline and isn't recorded, so the list holds changes
  // only.
  std::shared_ptr<engine::ui::Sprite> shown = image->overrideSprite;
  // Rounded, not truncated, so that a product just below a whole number doesn't lose a step. 1.05
  // s gives 105 steps.
  const int frames = static_cast<int>(std::lround(seconds * 100));
  for (int i = 0; i < frames; ++i) {
    engine::Engine::Get().Step(0.01);
    if (image->overrideSprite != shown) {
      shown = image->overrideSprite;
      auto& textures = *picture->Textures;
      // Finds the frame's index by comparing texture pointers, which works because each frame has
      // its own texture.
      for (size_t k = 0; k < textures.size(); ++k)
        if (shown->texture() == textures[k]) swaps.emplace_back(engine::Time::time(), static_cast<int>(k));
    }
  }
  return swaps;
}

TEST_F(Tiles, GifFramesFollowTheirDisplayTimes) {
  // Equal times: about ten changes a second, back to the first frame after the last.
  auto even = RunGif({0.1f, 0.1f, 0.1f}, 1.05);
  // A change can be seen only at a 0.01 s step, so one may come a step late. Nine changes 0.11 s
  // apart take 0.99 s and fit in 1.05 s, while ten need gaps nearer 0.1 s.
  ASSERT_GE(even.size(), 9u);
  ASSERT_LE(even.size(), 10u);
  // The first recorded change is to frame 0, not frame 1, and the order then runs 0, 1, 2, 0.
  for (size_t i = 0; i < even.size(); ++i) EXPECT_EQ(even[i].second, static_cast<int>(i % 3));
  // The tolerance is about one and a half steps of 0.01 s.
  for (size_t i = 1; i < even.size(); ++i) EXPECT_NEAR(even[i].first - even[i - 1].first, 0.1, 0.0151);

  // 0.1, 0.5, 0.1: frame 0 stays 0.5 s, frame 1 0.1 s, frame 2 0.1 s.
  auto uneven = RunGif({0.1f, 0.5f, 0.1f}, 1.6);
  ASSERT_GE(uneven.size(), 5u);
  EXPECT_NEAR(uneven[0].first, 0.1, 0.0151);
  // Each time is the wait before its own frame appears. Frame 0 comes at about 0.1 s, frame 1 at
  // 0.6, frame 2 at 0.7, frame 0 again at 0.8 and frame 1 at 1.3. The gaps between these are the
  // values here, and the five changes fit within the 1.6 s run.
  const double expected[] = {0.5, 0.1, 0.1, 0.5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(uneven[i].second, static_cast<int>(i % 3));
    EXPECT_NEAR(uneven[i + 1].first - uneven[i].first, expected[i], 0.0151) << i;
  }
}

}  // namespace
