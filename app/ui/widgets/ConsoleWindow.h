#pragma once
// An on-screen copy of the log: from its start it collects every logged line (kept across
// scene loads) and shows the text in OutputText when set. At most MaxNumberOfMessages
// lines are kept; after that it stops listening. Lines logged on other threads are taken
// in on the main thread at the next Update. When the log's stack-trace policy adds a
// trace to a line, it is shown after the line only with LogStackTrace. With
// ShowOnGUI set at its start, the text also shows in a Dear ImGui scroll view over the
// frame. Main thread only.
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class ConsoleWindow : public engine::Component {
 public:
  bool LogStackTrace = false;
  bool ShowOnGUI = false;
  int MaxNumberOfMessages = 100;
  std::shared_ptr<engine::ui::Text> OutputText;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  const std::string& text() const { return stringBuilder; }
  int count() const { return counter; }

 private:
  void StopListening();
  void Append(const std::string& line);

  int counter = 0;
  std::string stringBuilder;
  glm::vec2 scrollViewPosition{0.0f};
  int listener_ = 0;
  int guiWindow_ = 0;
  std::mutex mutex_;
  std::vector<std::string> pending_;
};

}  // namespace Varnok
