#pragma once
// An on-screen test harness for the music player, for a developer's test scene: a row of
// buttons preparing one of four playlists (no fallback), "Play preloaded", and "IS PLAYING"
// in green while the music plays, red otherwise. Drawn as a Dear ImGui window.
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "records/content_model/Bgm.h"

namespace Varnok {
class BgmPlayer;

class BgmPlayerTester : public engine::Component {
 public:
  using Playlist = std::vector<Pano::Bgm>;
  Playlist BGMs, NdBgms, OtherBgms, Empty;

  // Takes the music player of its object and sets the test screen size.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // One UI pass; public so a test can run it inside its own ImGui frame.
  void OnGUI();

  std::shared_ptr<BgmPlayer> Player() const { return m_player; }

  // The layout in pixels from the top left: playlist buttons in the first row, "Play
  // preloaded" in the second, the label in the third.
  static constexpr float kMargin = 10, kButton = 50, kRow = 40;

 private:
  std::shared_ptr<BgmPlayer> m_player;
  int m_window = -1;
};

}  // namespace Varnok
