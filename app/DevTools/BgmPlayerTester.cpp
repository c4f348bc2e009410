#include "DevTools/BgmPlayerTester.h"

#include <imgui.h>

#include "engine/Screen.h"
#include "engine/imgui/ImGuiLayer.h"
#include "ui/Music/BgmPlayer.h"

namespace Varnok {

void BgmPlayerTester::Awake() {
  engine::Screen::SetResolution(512, 288, true);
  m_player = GetComponent<BgmPlayer>();
}

void BgmPlayerTester::OnEnable() {
  engine::imgui::ImGuiLayer::Enable();
  std::weak_ptr<engine::Component> self = weak_from_this();
  m_window = engine::imgui::ImGuiLayer::AddWindow([self] {
    auto tester = std::static_pointer_cast<BgmPlayerTester>(self.lock());
    if (tester && tester->alive()) tester->OnGUI();
  });
}

void BgmPlayerTester::OnDisable() {
  if (m_window >= 0) engine::imgui::ImGuiLayer::RemoveWindow(m_window);
  m_window = -1;
}

void BgmPlayerTester::OnGUI() {
  // A fixed layout over the whole test screen.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())));
  ImGui::Begin("Music", nullptr, ImGuiWindowFlags_NoDecoration);
  const std::pair<const char*, const Playlist*> lists[] = {{"1", &BGMs}, {"2", &NdBgms}, {"3", &OtherBgms}, {"E", &Empty}};
  float x = kMargin;
  for (auto& [label, list] : lists) {
    ImGui::SetCursorPos(ImVec2(x, kMargin));
    if (ImGui::Button(label, ImVec2(kButton, kRow)) && m_player)
      m_player->PrepareForBgmsPlaylist(*list, static_cast<const Playlist*>(nullptr));
    x += kButton + kMargin;
  }
  ImGui::SetCursorPos(ImVec2(kMargin, 2 * kMargin + kRow));
  if (ImGui::Button("Play preloaded", ImVec2(4 * kButton + 3 * kMargin, kRow)) && m_player) m_player->Play();
  ImGui::SetCursorPos(ImVec2(kMargin, 3 * kMargin + 2 * kRow));
  const bool playing = m_player && m_player->IsPlaying();
  ImGui::TextColored(playing ? ImVec4(0, 1, 0, 1) : ImVec4(1, 0, 0, 1), "IS PLAYING");
  ImGui::End();
}

}  // namespace Varnok
