// The game's sound effects, synthesised at start (no sound files ship): a soft tick for a
// printed row, a two-note chime for a purchase, a rising arpeggio for a level-up, a sparkle for
// a bonus taken and a pop for a popup. Played through SDL2_mixer on a channel of their own, so
// a burst of rows never cuts a level-up short.
//
// Without an audio device the board stays silent and says so once in the log; the game plays
// on. Muting (the save's sound setting) silences new sounds at once. Haptics have no desktop
// counterpart, so nothing here vibrates.
#pragma once

#include <cstdint>
#include <vector>

struct Mix_Chunk;

namespace desktop {

enum class Sound { RowPrinted, Purchase, LevelUp, Bonus, Popup };
inline constexpr int kSoundCount = 5;

// The samples of [sound]: mono, signed 16-bit, at [rate] per second.
std::vector<std::int16_t> Synthesise(Sound sound, int rate);

class SoundBoard {
 public:
  SoundBoard();
  ~SoundBoard();
  SoundBoard(const SoundBoard&) = delete;
  SoundBoard& operator=(const SoundBoard&) = delete;

  void Play(Sound sound);
  void SetMuted(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }
  bool Available() const { return open_; }
  // Sounds started since creation (muted ones are not counted).
  int Played() const { return played_; }

 private:
  bool open_ = false;
  bool muted_ = false;
  int played_ = 0;
  std::vector<std::vector<std::int16_t>> samples_;  // stereo, interleaved
  std::vector<Mix_Chunk*> chunks_;
};

}  // namespace desktop
