// Text for the UI: fonts found through fontconfig (DejaVu Sans Bold when a name matches
// nothing), shaped with HarfBuzz, rasterised glyph by glyph with FreeType into the shared atlas
// on first use. UTF-8 throughout.
//
// Shaping is done once per paragraph in font units, independent of the pixel size, so a
// best-fit search or a resized box only re-wraps lines. A finished layout is cached per owner
// (one Text component) and keyed on everything it was made for: an unchanged label costs one
// compare and no shaping. Lines break at "\n", at the two characters \ and n (the game's
// texts carry those), and at spaces where a line would leave its box; a single word longer
// than the box overflows it rather than being cut. Text taller than its box overflows too
// (without best fit), centred as the alignment says.
//
// Sizes are capped at 512 pixels and texts at 64 KiB, so a label from a bad configuration costs
// a bounded amount of work and memory.
//
// Coordinates are pixels with y up, relative to the box's bottom-left corner.
#pragma once

#include "platform/desktop/atlas.h"
#include "platform/engine/text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels in the box, y up
  glm::vec4 uv;          // u0, v0 (top), u1, v1 (bottom)
};

struct TextRequest {
  std::string text;
  std::string font;  // fontconfig pattern; empty: the game's font
  float pixelSize = 0;
  float boxWidth = 0, boxHeight = 0;
  engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
  bool bestFit = false;
  bool operator==(const TextRequest&) const = default;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float pixelSize = 0;  // after best fit
  int lines = 0;
  float width = 0, height = 0;  // of the laid-out block
};

struct TextStats {
  std::uint64_t shapes = 0;   // paragraphs shaped by HarfBuzz
  std::uint64_t layouts = 0;  // layouts computed (cache misses)
  std::uint64_t glyphsRasterised = 0;
};

class TextEngine {
 public:
  explicit TextEngine(Atlas& atlas);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // The layout of [request] for [owner] (any stable address, e.g. the Text component), from
  // the owner's cache when the request is unchanged. Valid until the next call for that owner.
  const TextLayout& Layout(const void* owner, const TextRequest& request);
  // Drops cached layouts whose owner asked nothing for [frames] calls of EndFrame, so destroyed
  // labels do not pile up.
  void EndFrame(int frames = 120);

  const TextStats& Stats() const { return stats_; }
  // The font file a pattern resolves to (for messages and tests).
  std::string FontFile(const std::string& pattern);

 private:
  struct Font;
  struct Shaped;
  Font& FontFor(const std::string& pattern);
  const Shaped& Shape(Font& font, const std::string& paragraph);
  void Compute(const TextRequest& request, TextLayout& out);
  const AtlasRegion* Glyph(Font& font, std::uint32_t glyph, int pixelSize, int& left, int& top);

  Atlas& atlas_;
  void* library_ = nullptr;                                       // FT_Library
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;  // by pattern
  struct Entry {
    TextRequest request;
    TextLayout layout;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<const void*, Entry> cache_;
  std::uint64_t frame_ = 0;
  TextStats stats_;
  bool atlasFullWarned_ = false;
};

// Splits [text] into paragraphs at "\n" and at the two characters \ and n.
std::vector<std::string> SplitParagraphs(const std::string& text);

}  // namespace desktop
