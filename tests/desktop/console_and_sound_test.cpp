// The debug console overlay runs registered commands and shows their output on top of the
// game; the synthesised sound effects are short, audible and distinct.
#include "desktop_fixture.h"

#include "platform/debug_console.h"
#include "platform/desktop/console_overlay.h"
#include "platform/desktop/sound_board.h"

#include <cmath>

class ConsoleOverlayTest : public DesktopTest {};

TEST_F(ConsoleOverlayTest, ASubmittedLineRunsTheCommandAndTheOverlayShowsItsOutput) {
  int calls = 0;
  platform::DebugConsole::Instance().Register(this, "Greet", [&](std::string who) {
    ++calls;
    return "hello " + who;
  });
  desktop::ConsoleOverlay console;
  console.Attach(*world);
  engine::SceneObject* panel = world->FindPath("DebugConsole/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->ActiveInHierarchy());
  console.Toggle();
  console.Type("Greet Ada");
  console.Submit();
  console.Type("Nope");
  console.Submit();
  platform::DebugConsole::Instance().Unregister(this);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(console.History().size(), 4u);
  EXPECT_EQ(console.History()[1], "hello Ada");
  EXPECT_EQ(console.History()[3].rfind("error: ", 0), 0u) << console.History()[3];

  // Drawn on top: the panel covers the upper half and its output shows.
  Box("Game", {0, 400}, {1080, 800}, engine::Color(1, 0.5f, 0.2f));
  Shot shot = Take();
  const engine::Rect r = panel->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.height, kHeight / 2.0f, 1);
  EXPECT_LT(shot.Fraction(r, ToRgba(engine::Color(1, 0.5f, 0.2f)), 30), 0.01);
  auto* output = world->FindPath("DebugConsole/Panel/Output")->GetComponent<engine::Text>();
  EXPECT_NE(output->text.find("hello Ada"), std::string::npos);
  EXPECT_GT(shot.Fraction(output->GetRectTransform()->ScreenRect(), ToRgba(output->color), 60, 0),
            0.001);
  console.Toggle();
  EXPECT_FALSE(panel->ActiveInHierarchy());
}

TEST(SoundTest, EachEffectIsShortAudibleUnclippedAndItsOwn) {
  std::vector<std::vector<std::int16_t>> all;
  for (int s = 0; s < desktop::kSoundCount; ++s) {
    SCOPED_TRACE(s);
    std::vector<std::int16_t> samples = desktop::Synthesise(static_cast<desktop::Sound>(s), 44100);
    ASSERT_FALSE(samples.empty());
    EXPECT_LT(samples.size(), 44100u * 6 / 10);  // under 0.6 s
    int peak = 0;
    for (std::int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000);
    EXPECT_LE(peak, 32000);
    // Silent at both ends: no click when a sound starts or stops.
    EXPECT_LT(std::abs(samples.front()), 500);
    EXPECT_LT(std::abs(samples.back()), 500);
    for (const auto& other : all) EXPECT_NE(samples, other);
    all.push_back(std::move(samples));
  }
}

TEST(SoundTest, AMutedBoardStartsNothing) {
  desktop::SoundBoard board;  // without an audio device it stays silent but still counts
  board.Play(desktop::Sound::Purchase);
  EXPECT_EQ(board.Played(), 1);
  board.SetMuted(true);
  board.Play(desktop::Sound::LevelUp);
  EXPECT_EQ(board.Played(), 1);
}
