/*
 * Renders each sound from a short list of notes into memory, doubles it to stereo and wraps it in
 * a mixer chunk, all in the constructor. Play then looks up the chunk by the enum's value and
 * starts it. The chunks point into sample buffers the object owns, so those must outlive the
 * playback. If audio cannot be opened, open_ stays false, and Play and the destructor leave the
 * mixer alone.
 */
#include "platform/desktop/sound_board.h"

#include "platform/engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

struct Note {
  double start, length;  // seconds
  double from, to;       // Hz (a sweep when they differ)
  double gain;
  int shape;  // 0 sine, 1 triangle, 2 soft square
};

// The asin of a sine is a triangle reaching pi/2, so 2/pi brings it to -1..1. The tanh flattens
// the sine's tops into a rounded square that peaks near 0.8.
double Wave(int shape, double phase) {
  const double s = std::sin(phase);
  if (shape == 1) return 2.0 / 3.14159265 * std::asin(s);
  if (shape == 2) return std::tanh(3.0 * s) * 0.8;
  return s;
}

std::vector<Note> NotesOf(Sound sound) {
  switch (sound) {
    case Sound::RowPrinted:
      return {{0, 0.035, 1900, 1500, 0.22, 0}};
    case Sound::Purchase:
      return {{0, 0.09, 988, 988, 0.35, 2}, {0.07, 0.16, 1319, 1319, 0.35, 2}};
    case Sound::LevelUp:
      return {{0.00, 0.12, 523, 523, 0.4, 1},
              {0.09, 0.12, 659, 659, 0.4, 1},
              {0.18, 0.12, 784, 784, 0.4, 1},
              {0.27, 0.30, 1047, 1047, 0.45, 1}};
    case Sound::Bonus:
      return {{0, 0.20, 900, 2400, 0.3, 0},
              {0.06, 0.18, 1800, 3200, 0.15, 0},
              {0.12, 0.20, 2600, 2600, 0.12, 1}};
    case Sound::Popup:
      return {{0, 0.10, 320, 640, 0.4, 0}};
  }
  return {};
}

}  // namespace

std::vector<std::int16_t> Synthesise(Sound sound, int rate) {
  const std::vector<Note> notes = NotesOf(sound);
  double end = 0;
  for (const Note& n : notes) end = std::max(end, n.start + n.length);
  // The extra sample gives even an empty note list one silent sample. RowPrinted at 44100 Hz:
  // 0.035 s is 1543.5, cut to 1543, plus 1 makes 1544.
  std::vector<double> mix(static_cast<size_t>(end * rate) + 1, 0.0);
  for (const Note& n : notes) {
    const size_t first = static_cast<size_t>(n.start * rate);
    const size_t count = static_cast<size_t>(n.length * rate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double f = n.from + (n.to - n.from) * (t / n.length);
      // Summed step by step because the frequency may change within a note; frequency times time
      // would bend a sweep's pitch.
      phase += kTau * f / rate;
      // A 4 ms attack and an exponential decay: no clicks, a struck feel.
      const double attack = std::min(1.0, t / 0.004);
      const double decay = std::exp(-4.0 * t / n.length);
      const double release = std::min(1.0, (n.length - t) / 0.01);
      mix[first + i] += Wave(n.shape, phase) * n.gain * attack * decay * std::max(0.0, release);
    }
  }
  std::vector<std::int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -1.0, 1.0) * 32000);
  return out;
}

SoundBoard::SoundBoard() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Info("sound: no audio ({}); the game plays silently", SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    engine::Log::Info("sound: no audio device ({}); the game plays silently", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  Mix_AllocateChannels(8);
  Mix_ReserveChannels(1);  // channel 0: the row ticks, so they never take the others' voices
  for (int s = 0; s < kSoundCount; ++s) {
    std::vector<std::int16_t> mono = Synthesise(static_cast<Sound>(s), kRate);
    std::vector<std::int16_t> stereo(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    // Moving keeps the heap buffer, also when samples_ grows, so the pointer given to
    // Mix_QuickLoad_RAW, which does not copy, stays valid.
    samples_.push_back(std::move(stereo));
    auto& data = samples_.back();
    chunks_.push_back(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(data.data()),
                                        static_cast<Uint32>(data.size() * sizeof(std::int16_t))));
  }
}

SoundBoard::~SoundBoard() {
  if (!open_) return;
  // Playback stops before the chunks are freed; the sample buffers go last, with the members.
  Mix_HaltChannel(-1);
  for (Mix_Chunk* c : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundBoard::Play(Sound sound) {
  if (muted_) return;
  // Counted before the device check, so the count also rises without audio.
  ++played_;
  if (!open_) return;
  Mix_Chunk* chunk = chunks_[static_cast<size_t>(sound)];
  if (chunk == nullptr) return;
  // A new tick cuts off the previous one on channel 0. Other sounds take a free channel among the
  // seven unreserved ones, and a sound that finds none is dropped.
  if (sound == Sound::RowPrinted)
    Mix_PlayChannel(0, chunk, 0);
  else
    Mix_PlayChannel(-1, chunk, 0);
}

}  // namespace desktop
