#pragma once
// What an input event carries: how long the input has been held (seconds), and whether
// the pointer was over a special drag layer (with that layer's index) when it was made.
struct InputEventArgs {
  float HoldTime = 0;
  bool IsSpecialInput = false;
  int SpecialUILayer = 0;
  bool IsInsideTransparentSpotBounds = false;

  InputEventArgs() = default;
  InputEventArgs(float holdTime, bool isSpecialInput, int specialUILayer, bool isInsideTransparentSpotBounds)
      : HoldTime(holdTime),
        IsSpecialInput(isSpecialInput),
        SpecialUILayer(specialUILayer),
        IsInsideTransparentSpotBounds(isInsideTransparentSpotBounds) {}
};
