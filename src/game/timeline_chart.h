// The picture of one or several simulated runs: cash on a log scale (top) and level (bottom)
// over simulated time, one line per run (per panel), and the milestones marked on the time axis:
// a printer unlock as a green tick, a prestige as a violet one, both also as faint vertical
// lines through the plots. Drawn with cairo into a PNG or an SVG of the requested size.
//
// The marker colours and the time-to-pixel mapping are public, so a test can find a milestone's
// tick in the pixels without comparing against a stored image.
#pragma once

#include "game/timeline.h"

#include <cstdint>
#include <filesystem>
#include <vector>

struct ChartColor {
  uint8_t r, g, b;
};

class TimelineChart {
 public:
  static constexpr ChartColor kUnlockMarker{0x1f, 0xb8, 0x5a};
  static constexpr ChartColor kPrestigeMarker{0x8e, 0x44, 0xd8};
  // Height in pixels of the marker band along the time axis.
  static constexpr int kMarkerBand = 10;

  TimelineChart(std::vector<const Timeline*> runs, int width, int height);

  // Throws std::runtime_error naming the file when it cannot be written.
  void WritePng(const std::filesystem::path& file) const;
  void WriteSvg(const std::filesystem::path& file) const;

  // The x pixel of [seconds] on the time axis, and the y of the marker band's centre.
  double TimeToX(double seconds) const;
  double MarkerBandY() const;

 private:
  void Draw(void* cairoContext) const;

  std::vector<const Timeline*> runs_;
  int width_, height_;
  double endSeconds_ = 1;
  double left_, right_, top_, bottom_;
};
