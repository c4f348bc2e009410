#include "ui/widgets/ConsoleWindow.h"

#include "engine/Log.h"

namespace Varnok {

void ConsoleWindow::Start() {
  engine::DontDestroyOnLoad(gameObject());
  listener_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex_);
    pending_.push_back(line);
  });
}

void ConsoleWindow::Update() {
  std::vector<std::string> lines;
  {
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
  stringBuilder += line;
  stringBuilder += '\n';
  if (OutputText) OutputText->text = stringBuilder;
  ++counter;
}

void ConsoleWindow::StopListening() {
  if (listener_) engine::Log::RemoveListener(listener_);
  listener_ = 0;
}

void ConsoleWindow::OnDestroy() { StopListening(); }

}  // namespace Varnok
