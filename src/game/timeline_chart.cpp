/*
 * Draws several runs over one shared time axis with cairo: cash on a log scale above, level below,
 * and milestone ticks in a band under the plots. The constructor fixes the plot area and the time
 * span, and Draw finds the value ranges over all runs before it places anything. WritePng and
 * WriteSvg differ only in the surface they hand to Draw and in how they learn of a failure.
 */
#include "game/timeline_chart.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// One line colour per run, from the game's palette family: distinct and readable on white.
constexpr ChartColor kRunColors[] = {{0x2d, 0x7d, 0xd2}, {0xe6, 0x7e, 0x22}, {0xc0, 0x39, 0x2b},
                                     {0x16, 0xa0, 0x85}, {0x7f, 0x8c, 0x8d}, {0xd4, 0xac, 0x0d},
                                     {0x34, 0x49, 0x5e}, {0xe8, 0x43, 0x93}};

void SetColor(cairo_t* cr, ChartColor c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Mantissa 5 with exponent 2 (5 million) gives 0.7 + 6 = 6.7. Zero and negative amounts have no
// logarithm and land on the axis floor.
double Log10Cash(const HugeNumber& cash) {
  // log10 of mantissa × 1000^exponent, without leaving the double range for huge amounts.
  if (!(cash.mantis > 0)) return 0;
  return std::log10(cash.mantis) + 3.0 * static_cast<double>(cash.exponent);
}

// Rounds to one decimal of the chosen unit: 5400 s is 15 tenths of an hour, so "1.5 h". Days start
// only at two, so one day reads "24 h".
std::string TimeLabel(double seconds) {
  if (seconds >= 2 * 86400) return fmt::format("{:g} d", std::round(seconds / 8640) / 10);
  if (seconds >= 3600) return fmt::format("{:g} h", std::round(seconds / 360) / 10);
  return fmt::format("{:g} min", std::round(seconds / 6) / 10);
}

}  // namespace

// The longest run sets the time span, so shorter runs end partway across the chart. Only pointers
// are kept: the timelines must outlive the chart.
TimelineChart::TimelineChart(std::vector<const Timeline*> runs, int width, int height)
    : runs_(std::move(runs)), width_(width), height_(height) {
  for (const Timeline* run : runs_)
    if (!run->Samples().empty()) endSeconds_ = std::max(endSeconds_, run->Samples().back().seconds);
  left_ = 70;
  right_ = width_ - 20.0;
  top_ = 40;
  bottom_ = height_ - 50.0;
}

double TimelineChart::TimeToX(double seconds) const {
  return left_ + (right_ - left_) * std::clamp(seconds / endSeconds_, 0.0, 1.0);
}

// The middle of the ticks, which Draw starts 4 below the plots; the two offsets must change
// together.
double TimelineChart::MarkerBandY() const {
  return bottom_ + 4 + kMarkerBand / 2.0;
}

// The context must be a cairo_t, as the cast cannot check it. Milestone lines are drawn before the
// curves, so the curves lie on top of them.
void TimelineChart::Draw(void* context) const {
  auto* cr = static_cast<cairo_t*>(context);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  double middle = top_ + (bottom_ - top_) * 0.62;  // cash gets the larger upper plot
  double cashTop = top_, cashBottom = middle - 14, levelTop = middle + 14, levelBottom = bottom_;

  // The lower limits keep the divisors in cashY and levelY above zero when a run has no cash or
  // never leaves level 1.
  double maxLog = 1, maxLevel = 2;
  for (const Timeline* run : runs_)
    for (const TimelineSample& s : run->Samples()) {
      maxLog = std::max(maxLog, std::ceil(Log10Cash(s.cash)));
      maxLevel = std::max(maxLevel, static_cast<double>(s.level));
    }
  // Cairo's y grows downwards, so larger values are subtracted from the bottom edge.
  auto cashY = [&](double log10) { return cashBottom - (cashBottom - cashTop) * log10 / maxLog; };
  auto levelY = [&](double level) {
    return levelBottom - (levelBottom - levelTop) * (level - 1) / (maxLevel - 1);
  };

  // Frames, grid and axis labels.
  cairo_set_line_width(cr, 1);
  cairo_set_font_size(cr, 11);
  for (auto [y0, y1] : {std::pair{cashTop, cashBottom}, std::pair{levelTop, levelBottom}}) {
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
    cairo_rectangle(cr, left_, y0, right_ - left_, y1 - y0);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
  // Spaces the labels by whole powers of ten: a maximum of 20 gives step 3, so 1e0, 1e3 and on to
  // 1e18. The minimum of 1 keeps the loop moving on small ranges.
  int logStep = std::max(1, static_cast<int>(maxLog / 6));
  for (int p = 0; p <= maxLog; p += logStep) {
    cairo_move_to(cr, 8, cashY(p) + 4);
    cairo_show_text(cr, fmt::format("1e{}", p).c_str());
  }
  int levelStep = std::max(1, static_cast<int>((maxLevel - 1) / 4));
  for (int l = 1; l <= maxLevel; l += levelStep) {
    cairo_move_to(cr, 8, levelY(l) + 4);
    cairo_show_text(cr, fmt::format("Lvl {}", l).c_str());
  }
  for (int i = 0; i <= 6; ++i) {
    double seconds = endSeconds_ * i / 6;
    std::string label = TimeLabel(seconds);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    // Moves left by half the text width to centre the label on its time.
    cairo_move_to(cr, TimeToX(seconds) - extents.width / 2, bottom_ + kMarkerBand + 22);
    cairo_show_text(cr, label.c_str());
  }
  cairo_set_font_size(cr, 14);
  cairo_move_to(cr, left_, 24);
  cairo_show_text(cr, "Cash (log scale) and level over simulated time");

  // Milestones: faint lines through the plots, solid ticks in the band under the time axis.
  for (size_t r = 0; r < runs_.size(); ++r) {
    const TimelineMilestones& m = runs_[r]->Milestones();
    auto mark = [&](double seconds, ChartColor color) {
      // The half pixel puts a line of width 1 on a single pixel column instead of blurring it over
      // two.
      double x = std::round(TimeToX(seconds)) + 0.5;
      SetColor(cr, color, 0.25);
      cairo_move_to(cr, x, top_);
      cairo_line_to(cr, x, bottom_);
      cairo_stroke(cr);
      SetColor(cr, color);
      cairo_rectangle(cr, x - 2.5, bottom_ + 4, 5, kMarkerBand);
      cairo_fill(cr);
    };
    for (const auto& unlock : m.unlocks) mark(unlock.second, kUnlockMarker);
    for (double prestige : m.prestiges) mark(prestige, kPrestigeMarker);
  }

  // One line per run in each plot.
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t r = 0; r < runs_.size(); ++r) {
    // Colours repeat from the ninth run on.
    ChartColor color = kRunColors[r % (sizeof kRunColors / sizeof kRunColors[0])];
    const auto& samples = runs_[r]->Samples();
    for (int plot = 0; plot < 2; ++plot) {
      bool first = true;
      for (const TimelineSample& s : samples) {
        double x = TimeToX(s.seconds);
        double y = plot == 0 ? cashY(Log10Cash(s.cash)) : levelY(s.level);
        if (first)
          cairo_move_to(cr, x, y);
        else
          cairo_line_to(cr, x, y);
        first = false;
      }
      SetColor(cr, color);
      // Stroking also clears the path, so the next plot starts a new line.
      cairo_stroke(cr);
    }
    // Legend, top right.
    cairo_set_font_size(cr, 12);
    // Each run takes a legend row of 16 units, even one without samples.
    double y = 20 + 16.0 * static_cast<double>(r);
    SetColor(cr, color);
    cairo_rectangle(cr, right_ - 150, y - 9, 14, 10);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_move_to(cr, right_ - 130, y);
    cairo_show_text(cr, runs_[r]->Label().c_str());
  }
}

void TimelineChart::WritePng(const std::filesystem::path& file) const {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cairo_t* cr = cairo_create(surface);
  Draw(cr);
  cairo_destroy(cr);
  // Cairo carries earlier surface or drawing errors along in its objects, so this one status
  // covers them too.
  cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string() + ": " +
                             cairo_status_to_string(status));
}

void TimelineChart::WriteSvg(const std::filesystem::path& file) const {
  cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), width_, height_);
  cairo_t* cr = cairo_create(surface);
  Draw(cr);
  cairo_destroy(cr);
  // Finishing writes out the remaining SVG data, so the status is read after it, and before the
  // surface is destroyed.
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string() + ": " +
                             cairo_status_to_string(status));
}
