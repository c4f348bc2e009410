/*
 * Collects log lines in pending_ from whichever thread logs them, then moves them into the
 * displayed text during Update. The mutex guards pending_ alone; the text and the counter belong
 * to the main thread.
 */
#include "ui/widgets/ConsoleWindow.h"

#include <imgui.h>

#include "engine/Log.h"
#include "engine/imgui/ImGuiLayer.h"

namespace Varnok {

void ConsoleWindow::Start() {
  engine::DontDestroyOnLoad(gameObject());
  // The listener holds a bare this, so it must be removed before the component goes, which
  // OnDestroy does.
  listener_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex_);
    pending_.push_back(line);
  });
  if (ShowOnGUI) {
    engine::imgui::ImGuiLayer::Enable();
    std::weak_ptr<engine::Component> self = weak_from_this();
    guiWindow_ = engine::imgui::ImGuiLayer::AddWindow([self] {
      auto c = std::static_pointer_cast<ConsoleWindow>(self.lock());
      if (!c || !c->alive()) return;
      ImGui::SetNextWindowSize(ImVec2(480, 320), ImGuiCond_FirstUseEver);
      ImGui::Begin("Log");
      ImGui::TextUnformatted(c->stringBuilder.c_str(), c->stringBuilder.c_str() + c->stringBuilder.size());
      c->scrollViewPosition = {ImGui::GetScrollX(), ImGui::GetScrollY()};
      ImGui::End();
    });
  }
}

void ConsoleWindow::Update() {
  std::vector<std::string> lines;
  {
    // Only the swap is locked, so logging threads do not wait while the text is built.
    std::lock_guard lock(mutex_);
    lines.swap(pending_);
  }
  for (auto& line : lines) Append(line);
}

void ConsoleWindow::Append(const std::string& line) {
  if (counter >= MaxNumberOfMessages) {
    StopListening();
    return;
  }
  // The log puts a stack trace after the message as lines starting "\n    at "; it is
  // kept only with LogStackTrace.
  const size_t trace = line.find("\n    at ");
  // For "Failed\n    at Run" trace is 6 and "Failed" is appended; without a trace it is npos and
  // the whole line is taken.
  stringBuilder.append(line, 0, trace);
  stringBuilder += '\n';
  if (LogStackTrace && trace != std::string::npos) {
    // Skips the newline at trace, as one was just added.
    stringBuilder.append(line, trace + 1);
    stringBuilder += '\n';
  }
  if (OutputText) OutputText->text = stringBuilder;
  ++counter;
}

void ConsoleWindow::StopListening() {
  if (listener_) engine::Log::RemoveListener(listener_);
  // Zero means no listener, which makes repeated calls harmless.
  listener_ = 0;
}

void ConsoleWindow::OnDestroy() {
  StopListening();
  if (guiWindow_) engine::imgui::ImGuiLayer::RemoveWindow(guiWindow_);
  guiWindow_ = 0;
}

}  // namespace Varnok
