// The window's keys as the phone's: SDL key events pushed into the queue the frame reads,
// with SDL's window-less video driver.
#include <SDL.h>

#include "PlatformFixture.h"
#include "engine/platform/TouchScreenKeyboard.h"

namespace {

using engine::KeyCode;
using engine::Input;
using engine::platform::TouchScreenKeyboard;

class WindowEventsTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    TouchScreenKeyboard::Reset();
    SDL_Quit();
    PlatformTest::TearDown();
  }
  static void Push(SDL_Keycode key, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowEventsTest, LettersArrowsAndSpaceReachTheViewerUnlessTheTouchKeyboardTakesThem) {
  const std::pair<SDL_Keycode, KeyCode> keys[] = {{SDLK_r, KeyCode::R},           {SDLK_g, KeyCode::G},
                                                   {SDLK_UP, KeyCode::UpArrow},    {SDLK_DOWN, KeyCode::DownArrow},
                                                   {SDLK_SPACE, KeyCode::Space},   {SDLK_TAB, KeyCode::Tab},
                                                   {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_3, KeyCode::Alpha3}};
  for (auto [sdl, key] : keys) {
    Push(sdl);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(key)) << SDL_GetKeyName(sdl);
    Push(sdl, SDL_KEYUP);
    Step();
    EXPECT_FALSE(Input::GetKey(key)) << SDL_GetKeyName(sdl);
  }
  // Typing a code: the letters are the keyboard's text, not the screenshot key; Escape and
  // the digits still count.
  auto keyboard = TouchScreenKeyboard::Open("");
  ASSERT_TRUE(keyboard);
  for (SDL_Keycode sdl : {SDLK_r, SDLK_SPACE}) {
    Push(sdl);
    Step();
    EXPECT_FALSE(Input::GetKeyDown(sdl == SDLK_r ? KeyCode::R : KeyCode::Space)) << SDL_GetKeyName(sdl);
    Push(sdl, SDL_KEYUP);
    Step();
  }
  Push(SDLK_ESCAPE);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

}  // namespace
