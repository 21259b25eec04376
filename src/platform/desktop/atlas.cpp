/*
 * Packs pictures into one square RGBA buffer and mirrors it to a GL texture. Allocate only
 * reserves room, Write fills it on the CPU and widens one band of dirty rows, and Bind sends that
 * band. A picture written after Bind therefore reaches the texture only at the next Bind.
 */
#include "platform/desktop/atlas.h"

#include <algorithm>
#include <cstring>

namespace desktop {

namespace {
constexpr int kGutter = 2;
}

// The white block takes the first region: x and y are 1 and the size is 8, so its centre is texel
// 5 and whiteUv_ is 5/2048 at the default size.
Atlas::Atlas(int size) : size_(size), pixels_(static_cast<size_t>(size) * size * 4, 0) {
  std::vector<std::uint8_t> white(8 * 8 * 4, 255);
  if (auto r = Allocate(8, 8)) {
    Write(*r, white.data(), 8 * 4);
    whiteUv_ = {(r->uv.x + r->uv.z) / 2, (r->uv.y + r->uv.w) / 2};
  }
}

Atlas::~Atlas() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
}

std::optional<AtlasRegion> Atlas::Allocate(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  int w = width + kGutter, h = height + kGutter;
  if (w > size_ || h > size_) return std::nullopt;
  // A shelf is never revisited once left, so space at its right end stays empty. The gutter is
  // split, one texel before the picture and one after, which leaves two between neighbours.
  if (shelfX_ + w > size_) {  // next shelf
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > size_) return std::nullopt;
  AtlasRegion r;
  r.x = shelfX_ + kGutter / 2;
  r.y = shelfY_ + kGutter / 2;
  r.width = width;
  r.height = height;
  const float s = static_cast<float>(size_);
  r.uv = {r.x / s, r.y / s, (r.x + width) / s, (r.y + height) / s};
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return r;
}

void Atlas::Write(const AtlasRegion& region, const std::uint8_t* rgba, int stride) {
  for (int row = 0; row < region.height; ++row) {
    std::uint8_t* dst = &pixels_[(static_cast<size_t>(region.y + row) * size_ + region.x) * 4];
    std::memcpy(dst, rgba + static_cast<size_t>(row) * stride,
                static_cast<size_t>(region.width) * 4);
  }
  // A top of -1 means nothing is pending. Writes to rows 10–20 and 50–60 merge into the single
  // band 10–60.
  dirtyTop_ = dirtyTop_ < 0 ? region.y : std::min(dirtyTop_, region.y);
  dirtyBottom_ = std::max(dirtyBottom_, region.y + region.height);
}

void Atlas::Bind() {
  glActiveTexture(GL_TEXTURE0);
  if (texture_ == 0) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels_.data());
    // The first upload sends the whole buffer, so earlier writes are no longer pending.
    dirtyTop_ = dirtyBottom_ = -1;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (dirtyTop_ >= 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyTop_, size_, dirtyBottom_ - dirtyTop_, GL_RGBA,
                    GL_UNSIGNED_BYTE, &pixels_[static_cast<size_t>(dirtyTop_) * size_ * 4]);
    dirtyTop_ = dirtyBottom_ = -1;
  }
}

}  // namespace desktop
