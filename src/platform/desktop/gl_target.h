// An off-screen framebuffer (colour and depth) of a fixed pixel size, for screenshots and
// benchmarks: the frame is drawn into it instead of the window and read back as RGBA rows.
// Needs a current GL context for its whole life.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

class GlTarget {
 public:
  GlTarget(int width, int height);
  ~GlTarget();
  GlTarget(const GlTarget&) = delete;
  GlTarget& operator=(const GlTarget&) = delete;

  void Bind() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixels, top row first, 4 bytes (RGBA) each.
  std::vector<std::uint8_t> ReadRgba() const;

 private:
  int width_, height_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

// Writes [rgba] (top row first) as a PNG; false with [error] set when the file cannot be
// written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace desktop
