// One RGBA texture that holds every sprite and every glyph the UI draws, so the whole canvas
// batches into as few draw calls as the clipping allows. Regions are packed in shelves (rows of
// the tallest item) with a 2-pixel gutter, so linear filtering never bleeds a neighbour in.
// The pixels live on the CPU; Bind() uploads only the rows written since the last upload.
// Texture coordinates have v = 0 at the first (top) row of the pixel data.
//
// A full atlas refuses new regions (Allocate returns nothing); callers draw a placeholder
// instead, so a huge text never breaks the frame. Needs a current GL context from the first
// Bind() to destruction.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace desktop {

struct AtlasRegion {
  int x = 0, y = 0, width = 0, height = 0;
  glm::vec4 uv{0, 0, 0, 0};  // u0, v0 (top), u1, v1 (bottom)
};

class Atlas {
 public:
  explicit Atlas(int size = 2048);
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // Room for a [width] × [height] picture, or nothing when the atlas is full.
  std::optional<AtlasRegion> Allocate(int width, int height);
  // Copies [rgba] (straight alpha, rows of [stride] bytes, top row first) into [region].
  void Write(const AtlasRegion& region, const std::uint8_t* rgba, int stride);
  // A small opaque white block: solid fills sample its centre.
  glm::vec2 WhiteUv() const { return whiteUv_; }
  int Size() const { return size_; }
  // Fraction of the rows taken by shelves, 0..1.
  float Usage() const { return static_cast<float>(shelfY_ + shelfHeight_) / size_; }

  // Uploads pending rows and binds the texture to unit 0.
  void Bind();

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyTop_ = -1, dirtyBottom_ = -1;  // rows [top, bottom) waiting for upload
  glm::vec2 whiteUv_{0, 0};
  GLuint texture_ = 0;
};

}  // namespace desktop
