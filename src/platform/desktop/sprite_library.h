// The UI's pictures by name: every SVG under the icon folder (assets/icons), rasterised once
// with librsvg into the shared atlas at a resolution that suits the screen, so icons stay sharp
// on a large screen and cheap on a small one.
//
// A root attribute data-slice="N" on an SVG makes it a nine-sliced panel: N is its corner size
// in the SVG's own units, which are canvas units, so a rounded panel keeps its corner radius
// however its element is stretched. The empty name is a solid fill (an image without a sprite
// shows its colour). A name with no asset draws a magenta block and logs one warning naming it.
#pragma once

#include "platform/desktop/atlas.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace desktop {

struct Sprite {
  AtlasRegion region;
  float slice = 0;           // corner size in canvas units; 0: stretched as a whole
  float slicePixels = 0;     // the same corner in atlas pixels
  bool solid = false;        // a flat fill (the white block)
  bool placeholder = false;  // no asset of that name
};

class SpriteLibrary {
 public:
  // Rasterises every *.svg of [iconDirectory] at [pixelsPerUnit] atlas pixels per SVG unit.
  // A missing folder or an unreadable file logs a warning and leaves those names unknown.
  SpriteLibrary(Atlas& atlas, const std::filesystem::path& iconDirectory, float pixelsPerUnit);

  // The sprite named [name]; unknown names give the placeholder (warned once per name).
  const Sprite& Get(const std::string& name);
  bool Has(const std::string& name) const { return sprites_.count(name) != 0; }
  std::size_t Count() const { return sprites_.size(); }

 private:
  void Load(const std::filesystem::path& file);

  Atlas& atlas_;
  float pixelsPerUnit_;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_set<std::string> warned_;
  Sprite solid_;
  Sprite placeholder_;
};

}  // namespace desktop
