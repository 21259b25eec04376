/*
 * Turns a folder of SVG files into sprites that share one atlas, and looks them up by name. The
 * constructor makes the solid fill and the magenta block first, so Get has an answer even when the
 * folder is missing, and then loads the files one by one. Each is parsed, sized, rendered with
 * cairo, converted to straight alpha and copied into the atlas. A file that fails on the way is
 * logged and left out of the map, so its name draws as the placeholder.
 */
#include "platform/desktop/sprite_library.h"

#include "platform/engine/log.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace desktop {

namespace {

constexpr int kMaxSide = 1024;  // atlas pixels; a larger SVG is scaled down to this

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data-slice attribute of the root element, in SVG units; 0 when absent or malformed.
float SliceOf(const std::string& svg) {
  // Twelve is the length of the searched text, so parsing starts right after the opening quote.
  // The closing quote ends the number, and stof throws when there is none.
  auto at = svg.find("data-slice=\"");
  if (at == std::string::npos) return 0;
  try {
    float v = std::stof(svg.substr(at + 12, 16));
    return std::isfinite(v) && v > 0 ? v : 0;
  } catch (...) {
    return 0;
  }
}

// Cairo's premultiplied native-endian ARGB to straight RGBA.
void Unpremultiply(const unsigned char* src, int stride, int width, int height,
                   std::vector<std::uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the stride, which may exceed the pixels' own width. Reading whole 32-bit
    // words keeps the shifts below right on either byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(src + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = row[x];
      std::uint8_t a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      std::uint8_t* o = &out[(static_cast<size_t>(y) * width + x) * 4];
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // Dividing by alpha undoes the premultiplication: r 64 at a 128 gives 64 * 255 / 128 = 127.
      // The min keeps a channel larger than its alpha from wrapping round in the byte.
      o[0] = static_cast<std::uint8_t>(std::min(255, r * 255 / a));
      o[1] = static_cast<std::uint8_t>(std::min(255, g * 255 / a));
      o[2] = static_cast<std::uint8_t>(std::min(255, b * 255 / a));
      o[3] = a;
    }
  }
}

Sprite BlockSprite(Atlas& atlas, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Sprite s;
  std::vector<std::uint8_t> px(8 * 8 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  if (auto region = atlas.Allocate(8, 8)) {
    atlas.Write(*region, px.data(), 8 * 4);
    // Sample the block's inside only, so filtering at its edge never reaches the gutter.
    const float inset = 2.0f / atlas.Size();
    region->uv += glm::vec4(inset, inset, -inset, -inset);
    s.region = *region;
  }
  return s;
}

}  // namespace

SpriteLibrary::SpriteLibrary(Atlas& atlas, const std::filesystem::path& iconDirectory,
                             float pixelsPerUnit)
    : atlas_(atlas), pixelsPerUnit_(pixelsPerUnit) {
  solid_.solid = true;
  glm::vec2 w = atlas.WhiteUv();
  // Both corners are the same point, so the fill samples one white spot however far it is
  // stretched.
  solid_.region.uv = {w.x, w.y, w.x, w.y};
  placeholder_ = BlockSprite(atlas, 255, 0, 255);
  placeholder_.placeholder = true;

  std::error_code ec;
  if (!std::filesystem::is_directory(iconDirectory, ec)) {
    engine::Log::Warning("icons: no folder {}; every sprite draws as a placeholder",
                         iconDirectory.string());
    return;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(iconDirectory, ec))
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  // In name order, so every start packs the atlas alike.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) Load(f);
}

void SpriteLibrary::Load(const std::filesystem::path& file) {
  const std::string text = ReadFile(file);
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (handle == nullptr) {
    engine::Log::Warning("icons: {} is not a readable SVG: {}", file.string(),
                         error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return;
  }
  gdouble w = 0, h = 0;
  // An SVG without a width and height, or with percentages, has no intrinsic pixel size; the
  // measured extent of the whole document stands in for it.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
    RsvgRectangle ink{}, logical{};
    rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr);
    w = logical.width;
    h = logical.height;
  }
  // Written as a negation so that NaN is refused too.
  if (!(w > 0 && h > 0)) {
    engine::Log::Warning("icons: {} has no size (give the svg element width and height)",
                         file.string());
    g_object_unref(handle);
    return;
  }
  float scale = pixelsPerUnit_;
  // One factor serves both sides, which keeps the proportions: a 512 x 256 SVG at 4 pixels per
  // unit is held to 1024 / 512 = 2 and becomes 1024 x 512.
  scale = std::min(scale, static_cast<float>(kMaxSide / std::max(w, h)));
  const int pw = std::max(1, static_cast<int>(std::lround(w * scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * scale)));

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  // Cairo may hold drawing back, so the flush has to come before the pixels are read.
  cairo_surface_flush(surface);
  if (!ok) {
    engine::Log::Warning("icons: {} does not render: {}", file.string(),
                         error ? error->message : "unknown error");
    if (error) g_error_free(error);
  } else if (auto region = atlas_.Allocate(pw, ph)) {
    std::vector<std::uint8_t> rgba;
    Unpremultiply(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                  pw, ph, rgba);
    atlas_.Write(*region, rgba.data(), pw * 4);
    Sprite s;
    s.region = *region;
    // Half a texel in from the edges, so filtering never mixes in the transparent gutter.
    const float half = 0.5f / atlas_.Size();
    s.region.uv += glm::vec4(half, half, -half, -half);
    s.slice = SliceOf(text);
    // Takes the rounded width rather than scale, so the corner matches the pixels really made:
    // slice 12 in an SVG 48 units wide, drawn 96 pixels wide, is 24.
    s.slicePixels = s.slice * static_cast<float>(pw / w);
    sprites_[file.stem().string()] = s;
  } else {
    engine::Log::Warning("icons: the atlas is full; {} draws as a placeholder", file.string());
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
}

// Sprites are added only during construction, so the returned reference holds for the library's
// lifetime. insert reports true for a new name only, which limits the warning to one per name.
const Sprite& SpriteLibrary::Get(const std::string& name) {
  if (name.empty()) return solid_;
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  if (warned_.insert(name).second)
    engine::Log::Warning("sprite \"{}\" has no asset; drawing a placeholder", name);
  return placeholder_;
}

}  // namespace desktop
