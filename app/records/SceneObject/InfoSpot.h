#pragma once
// An information spot: a title and a body text (plain text, BBCode or HTML).
#include <string>

#include "records/SceneObject/SceneElement.h"

class InfoSpot : public SceneElement {
 public:
  InfoSpot() = default;

  std::string Title;
  std::string Description;
  bool BreakLines = false;  // wrap the text into several lines
};
