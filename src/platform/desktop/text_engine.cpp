/*
 * Turns a text request into positioned glyph quads, caching at each stage. Layout keeps one result
 * per owner and calls Compute when the request changes. Compute finds the font, splits the text
 * into paragraphs, has each one shaped, wraps the lines, shrinks the size if best fit is asked
 * for, and places the glyphs. Shaped runs are in font units and serve every size, while glyph
 * bitmaps are cached per pixel size in the shared atlas. EndFrame has to be called each frame for
 * unused layouts to age out.
 */
#include "platform/desktop/text_engine.h"

#include "platform/engine/log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace desktop {

namespace {

constexpr const char* kGameFont = "DejaVu Sans:bold";
constexpr std::size_t kMaxShapedPerFont = 4096;
constexpr std::size_t kMaxTextBytes = 64 * 1024;  // a longer label is cut, not shaped whole
// Glyphs larger than this would not fit the atlas anyway, and rasterising them would take
// memory by the square of the size: a font size from a bad configuration draws at this size.
constexpr float kMaxPixelSize = 512;

// Fontconfig answers with the closest font it has, so the file may belong to another family than
// the one asked for. The path belongs to the match, hence the copy into a string before the
// pattern is destroyed. Empty when nothing matches.
std::string MatchFont(const std::string& pattern) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (p == nullptr) return {};
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  std::string file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(p);
  return file;
}

}  // namespace

// One paragraph after shaping, before any wrapping; the space flag marks where a line may break.
struct TextEngine::Shaped {
  struct G {
    std::uint32_t glyph;
    float advance;  // font units
    float xOffset, yOffset;
    bool space;
  };
  std::vector<G> glyphs;
};

struct TextEngine::Font {
  std::string file;
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  float unitsPerEm = 1000;
  float ascender = 0, descender = 0, lineGap = 0;  // font units
  int currentPixelSize = 0;
  std::unordered_map<std::string, Shaped> shaped;
  struct GlyphEntry {
    AtlasRegion region;
    int left = 0, top = 0;
    bool drawable = false;
  };
  std::unordered_map<std::uint64_t, GlyphEntry> glyphs;
  ~Font() {
    // The HarfBuzz font holds its own reference to the face, so it is released first.
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
};

// Breaks at a newline and at a backslash followed by the letter n, and drops carriage returns, so
// CR LF counts as one break. The list starts with one entry: empty text gives one empty paragraph,
// and a trailing newline adds another.
std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      out.emplace_back();
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.emplace_back();
      ++i;
    } else if (text[i] != '\r') {
      out.back() += text[i];
    }
  }
  return out;
}

TextEngine::TextEngine(Atlas& atlas) : atlas_(atlas) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType does not initialise");
  library_ = lib;
  FcInit();
}

TextEngine::~TextEngine() {
  // The fonts must go before the library: FT_Done_FreeType destroys the faces still open, and
  // ~Font would then release them a second time.
  fonts_.clear();
  FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::string TextEngine::FontFile(const std::string& pattern) {
  return FontFor(pattern).file;
}

// Tries the requested pattern, then the game font, then any sans, and throws if none opens. The
// result is stored under the requested name, so a fallback is searched for once. Fonts sit behind
// unique_ptr, which keeps the returned reference valid while the map grows.
TextEngine::Font& TextEngine::FontFor(const std::string& pattern) {
  const std::string& key = pattern.empty() ? std::string(kGameFont) : pattern;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return *it->second;
  auto font = std::make_unique<Font>();
  for (const std::string& candidate : {key, std::string(kGameFont), std::string("sans")}) {
    std::string file = MatchFont(candidate);
    if (file.empty()) continue;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &face) != 0) continue;
    font->file = file;
    font->face = face;
    break;
  }
  if (font->face == nullptr)
    throw std::runtime_error("no font found for \"" + key +
                             "\" (install fonts-dejavu-core: scripts/deps)");
  FT_Set_Pixel_Sizes(font->face, 0, 64);
  font->currentPixelSize = 64;
  font->hb = hb_ft_font_create_referenced(font->face);
  // Shaping in font units keeps the shaped runs valid at every pixel size.
  hb_ot_font_set_funcs(font->hb);
  // A bitmap-only face may report 0 here; 1000 avoids a division by zero when sizes are turned
  // into scales.
  font->unitsPerEm = static_cast<float>(font->face->units_per_EM ? font->face->units_per_EM : 1000);
  hb_font_set_scale(font->hb, static_cast<int>(font->unitsPerEm),
                    static_cast<int>(font->unitsPerEm));
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font->hb, &extents);
  font->ascender = static_cast<float>(extents.ascender);
  font->descender = static_cast<float>(extents.descender);
  font->lineGap = static_cast<float>(extents.line_gap);
  Font& ref = *font;
  fonts_.emplace(key, std::move(font));
  return ref;
}

const TextEngine::Shaped& TextEngine::Shape(Font& font, const std::string& paragraph) {
  auto it = font.shaped.find(paragraph);
  if (it != font.shaped.end()) return it->second;
  if (font.shaped.size() >= kMaxShapedPerFont) font.shaped.clear();
  ++stats_.shapes;
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0,
                     static_cast<int>(paragraph.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font.hb, buffer, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  Shaped s;
  s.glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // For UTF-8 input the cluster is a byte offset into the paragraph, so the source character can
    // be checked directly.
    const std::size_t cluster = info[i].cluster;
    const bool space = cluster < paragraph.size() && paragraph[cluster] == ' ';
    s.glyphs.push_back({info[i].codepoint, static_cast<float>(pos[i].x_advance),
                        static_cast<float>(pos[i].x_offset), static_cast<float>(pos[i].y_offset),
                        space});
  }
  hb_buffer_destroy(buffer);
  return font.shaped.emplace(paragraph, std::move(s)).first->second;
}

const AtlasRegion* TextEngine::Glyph(Font& font, std::uint32_t glyph, int pixelSize, int& left,
                                     int& top) {
  // Size in the upper 32 bits, glyph index in the lower, so each size of a glyph has its own
  // entry.
  const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | glyph;
  auto it = font.glyphs.find(key);
  if (it == font.glyphs.end()) {
    Font::GlyphEntry entry;
    if (font.currentPixelSize != pixelSize) {
      FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(pixelSize));
      font.currentPixelSize = pixelSize;
    }
    if (FT_Load_Glyph(font.face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
      const FT_Bitmap& bm = font.face->glyph->bitmap;
      entry.left = font.face->glyph->bitmap_left;
      entry.top = font.face->glyph->bitmap_top;
      const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        if (auto region = atlas_.Allocate(w, h)) {
          // White pixels with the glyph's coverage as alpha. Rows of the bitmap are pitch bytes
          // apart, which may be more than w.
          std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = bm.buffer[y * bm.pitch + x];
          atlas_.Write(*region, rgba.data(), w * 4);
          entry.region = *region;
          entry.drawable = true;
          ++stats_.glyphsRasterised;
        } else if (!atlasFullWarned_) {
          atlasFullWarned_ = true;
          engine::Log::Warning("text: the glyph atlas is full; new glyphs are left out");
        }
      }
    }
    // Stored even when nothing can be drawn, as for a space or a full atlas, so the glyph is not
    // rasterised again at each use; it also stays left out from then on.
    it = font.glyphs.emplace(key, entry).first;
  }
  left = it->second.left;
  top = it->second.top;
  return it->second.drawable ? &it->second.region : nullptr;
}

const TextLayout& TextEngine::Layout(const void* owner, const TextRequest& request) {
  Entry& e = cache_[owner];
  e.lastFrame = frame_;
  // Compute sets pixelSize to at least 1, so a size above zero marks a finished layout. A later
  // call for the same owner with another request overwrites the layout returned here.
  if (e.request == request && e.layout.pixelSize > 0) return e.layout;
  e.request = request;
  e.layout = TextLayout{};
  ++stats_.layouts;
  Compute(request, e.layout);
  return e.layout;
}

void TextEngine::EndFrame(int frames) {
  ++frame_;
  // Sweeps only every 60th frame, so an entry can outlive its limit. With frames = 100, a layout
  // last used in frame 10 is 50 old at frame 60 and stays; at frame 120 it is 110 old and goes.
  if (frame_ % 60 != 0) return;
  std::erase_if(cache_, [&](const auto& kv) {
    return frame_ - kv.second.lastFrame > static_cast<std::uint64_t>(frames);
  });
}

void TextEngine::Compute(const TextRequest& request, TextLayout& out) {
  Font& font = FontFor(request.font);
  const std::string text =
      request.text.size() > kMaxTextBytes ? request.text.substr(0, kMaxTextBytes) : request.text;
  std::vector<const Shaped*> paragraphs;
  for (const std::string& p : SplitParagraphs(text)) paragraphs.push_back(&Shape(font, p));

  struct Line {
    const Shaped* run;
    std::size_t begin, end;  // glyphs [begin, end)
    float width;             // font units
  };
  // Greedy wrapping at the last space before the overflow; that space belongs to neither line.
  // With a limit of 100 and advances of 20, "aa bbb" reaches 120 at the last b: the first line is
  // glyphs 0 to 2 with width 40, and the rest starts at 3 with 120 - (40 + 20) = 60. A word
  // without a space before it runs past the box, and an empty paragraph still yields a line.
  auto wrap = [&](float scale, std::vector<Line>& lines) {
    lines.clear();
    const float limit = request.boxWidth / scale;  // in font units
    for (const Shaped* run : paragraphs) {
      std::size_t begin = 0, lastSpace = SIZE_MAX;
      float width = 0, widthAtSpace = 0;
      for (std::size_t i = 0; i < run->glyphs.size(); ++i) {
        const auto& g = run->glyphs[i];
        if (g.space) {
          lastSpace = i;
          widthAtSpace = width;
        }
        width += g.advance;
        if (width > limit && !g.space && lastSpace != SIZE_MAX && lastSpace >= begin) {
          lines.push_back({run, begin, lastSpace, widthAtSpace});
          begin = lastSpace + 1;
          width -= widthAtSpace + run->glyphs[lastSpace].advance;
          lastSpace = SIZE_MAX;
        }
      }
      lines.push_back({run, begin, run->glyphs.size(), width});
    }
  };

  // The descender is negative, so subtracting it adds: 900, -200 and no gap make 1100 units, or 22
  // pixels at size 20 with 1000 units per em.
  const float lineUnits = font.ascender - font.descender + font.lineGap;
  float pixelSize = std::clamp(std::round(request.pixelSize), 1.0f, kMaxPixelSize);
  // Only NaN gets here, since the clamp has already brought infinities into range.
  if (!std::isfinite(pixelSize)) pixelSize = 1;
  std::vector<Line> lines;
  // Best fit wraps again at each size, because a smaller scale moves the line breaks. Sizes stay
  // whole and fall by about 8% a step: 40, 36, 33, 30. At the smallest size the text is accepted
  // even if it overflows.
  for (;;) {
    wrap(pixelSize / font.unitsPerEm, lines);
    if (!request.bestFit) break;
    const float scale = pixelSize / font.unitsPerEm;
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width * scale);
    const float height = lines.size() * lineUnits * scale;
    const float smallest = std::max(6.0f, std::round(pixelSize * 0.2f));
    if ((widest <= request.boxWidth && height <= request.boxHeight) || pixelSize <= smallest) break;
    pixelSize = std::max(smallest, std::floor(pixelSize * 0.92f));
  }

  const float scale = pixelSize / font.unitsPerEm;
  const float lineHeight = lineUnits * scale;
  const int px = static_cast<int>(pixelSize);
  out.pixelSize = pixelSize;
  out.lines = static_cast<int>(lines.size());
  out.height = lines.size() * lineHeight;
  for (const Line& l : lines) out.width = std::max(out.width, l.width * scale);

  // Alignments are numbered row by row, three to a row: 5 gives column 2 and row 1, middle right.
  const int a = static_cast<int>(request.alignment);
  const int column = a % 3, row = a / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  // Heights are measured upwards from the box's bottom. For a box of 100 and text of 40, top is
  // 100, 70 or 40.
  float top;
  if (row == 0)
    top = request.boxHeight;
  else if (row == 1)
    top = (request.boxHeight + out.height) / 2;
  else
    top = out.height;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    const float w = l.width * scale;
    float x = column == 0 ? 0 : (column == 1 ? (request.boxWidth - w) / 2 : request.boxWidth - w);
    // Whole pixels for the baseline and the line start keep stems crisp.
    x = std::round(x);
    const float baseline = std::round(top - li * lineHeight - font.ascender * scale);
    // The pen stays in font units and is rounded only for each glyph's position, so rounding
    // errors do not add up along the line.
    float pen = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const auto& g = l.run->glyphs[i];
      int left = 0, glyphTop = 0;
      if (const AtlasRegion* r = Glyph(font, g.glyph, px, left, glyphTop)) {
        const float gx = std::round(x + (pen + g.xOffset) * scale) + left;
        const float gy = baseline + std::round(g.yOffset * scale) + glyphTop;
        out.quads.push_back({gx, gy - r->height, gx + r->width, gy, r->uv});
      }
      // Advances for undrawn glyphs too, which is what leaves the gap for a space.
      pen += g.advance;
    }
  }
}

}  // namespace desktop
