// The window's events reach the engine: a click at a button's centre runs its handler, the
// wheel scrolls, Escape is the back key, and losing focus pauses the application.
#include "desktop_fixture.h"

#include "platform/engine/component.h"
#include "platform/engine/pointer_handlers.h"

#include <SDL.h>

#include <cstdio>

namespace {

// Each instance counts its own clicks, so two buttons with one each show which of them was hit.
class ClickCounter : public engine::Component, public engine::PointerClickHandler {
 public:
  void OnPointerClick(engine::PointerEventData&) override { ++clicks; }
  int clicks = 0;
};

// Keeps each pause callback in order instead of the latest state, so a repeated notification would
// show up as an extra entry.
class PauseRecorder : public engine::Component {
 public:
  void OnApplicationPause(bool paused) override { states.push_back(paused); }
  std::vector<bool> states;
};

// Only queues the event; the engine sees nothing of it until the next Pump. Here y counts down
// from the window's top, and a type other than SDL_MOUSEBUTTONDOWN is marked as released.
void PushButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Queues the notification alone and leaves the real window as it is.
void PushWindowEvent(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

}  // namespace

class InputTest : public DesktopTest {
 protected:
  // Window points of a screen pixel (the hidden window has one point per pixel here).
  void Click(engine::Vector2 screen) {
    // SDL counts y down from the top, the engine up from the bottom: on a screen 960 high, y 630
    // becomes 330.
    const int x = static_cast<int>(screen.x),
              y = world->GetScreen().height - static_cast<int>(screen.y);
    PushButton(SDL_MOUSEBUTTONDOWN, x, y);
    window->Pump(*world);
    // Press and release get a Pump and a Tick each, so the button is down in one frame and up in a
    // later one.
    world->Tick(1.0 / 60);
    PushButton(SDL_MOUSEBUTTONUP, x, y);
    window->Pump(*world);
    world->Tick(1.0 / 60);
  }
};

TEST_F(InputTest, AClickAtAButtonsCentreRunsThatButtonsHandlerOnly) {
  // Click flips y by the world's screen height, so the world has to take on the window's size
  // before a rectangle is computed or clicked.
  window->UpdateScreen(*world);
  ASSERT_EQ(world->GetScreen().width, window->DrawableWidth());
  auto* upper = Box("Upper", {0, 300}, {400, 160}, engine::Color(1, 0.5f, 0.2f));
  auto* lower = Box("Lower", {0, -300}, {400, 160}, engine::Color(0.3f, 0.6f, 1));
  auto* upperClicks = upper->AddComponent<ClickCounter>();
  auto* lowerClicks = lower->AddComponent<ClickCounter>();
  const engine::Rect r = upper->GetComponent<engine::RectTransform>()->ScreenRect();
  // The button is drawn where it is clicked.
  Shot shot = Take();
  EXPECT_GT(shot.Fraction(r, ToRgba(engine::Color(1, 0.5f, 0.2f))), 0.98);
  Click(r.Center());
  EXPECT_EQ(upperClicks->clicks, 1);
  EXPECT_EQ(lowerClicks->clicks, 0);
  // Beside the button nothing is hit.
  Click({r.x - 20, r.Center().y});
  // The count is still the 1 of the first click, so the point 20 pixels left of the button added
  // nothing.
  EXPECT_EQ(upperClicks->clicks, 1);
  EXPECT_EQ(lowerClicks->clicks, 0);
}

TEST_F(InputTest, EscapeIsTheBackKeyAndTheWheelScrolls) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2;
  SDL_PushEvent(&wheel);
  window->Pump(*world);
  world->Tick(1.0 / 60);
  EXPECT_TRUE(world->GetInput().BackPressed());
  EXPECT_FLOAT_EQ(world->GetInput().ScrollDelta().y, 2);
}

TEST_F(InputTest, WhileTextIsTypedKeysGoToTheTextAndEscapeCancelsIt) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Help");
  SDL_PushEvent(&text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  // With true as the second argument, the same Escape that is the back key in the test above comes
  // back as cancel, and the typed characters come back in text.
  desktop::WindowEvents events = window->Pump(*world, true);
  world->Tick(1.0 / 60);
  EXPECT_EQ(events.text, "Help");
  EXPECT_TRUE(events.cancel);
  EXPECT_FALSE(world->GetInput().BackPressed());
}

TEST_F(InputTest, LosingFocusOrMinimisingPausesTheApplicationAndComingBackResumes) {
  auto* recorder = world->CreateObject("Recorder")->AddComponent<PauseRecorder>();
  world->Tick(1.0 / 60);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window->Pump(*world);
  EXPECT_TRUE(window->Paused());
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  // Focus returns while the window is still minimised: either reason alone is enough to stay
  // paused.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window->Pump(*world);
  EXPECT_TRUE(window->Paused());  // still minimised
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  window->Pump(*world);
  EXPECT_FALSE(window->Paused());
  // Four window events over three pumps give two callbacks, because a second reason to pause is
  // not reported again.
  EXPECT_EQ(recorder->states, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, ClosingTheWindowAsksTheAppToQuit) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(window->Pump(*world).quit);
}

TEST_F(InputTest, TheScreenSaverStaysOffOnlyWhileTheGameAsksNeverToSleep) {
  // The last true checks that the screen saver can be turned off again after it was let back on.
  for (bool neverSleep : {true, false, true}) {
    world->GetScreen().neverSleep = neverSleep;
    window->Pump(*world);
    EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_FALSE, neverSleep) << "neverSleep=" << neverSleep;
  }
}
