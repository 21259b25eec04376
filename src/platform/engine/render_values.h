// The renderer's global values: named floats, vectors, colours and textures that every shader
// may read (the print controller publishes its progress here). Plain data; the desktop renderer
// reads it every frame and tests read it directly. Unset names read as zero / empty.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace engine {

class RenderValues {
 public:
  void SetGlobalFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  void SetGlobalVector(std::string_view name, Vector4 v) { vectors_[std::string(name)] = v; }
  void SetGlobalColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
  // Textures are named assets; the renderer resolves the name.
  void SetGlobalTexture(std::string_view name, std::string texture) {
    textures_[std::string(name)] = std::move(texture);
  }

  float GetGlobalFloat(std::string_view name) const { return Get(floats_, name, 0.0f); }
  Vector4 GetGlobalVector(std::string_view name) const { return Get(vectors_, name, Vector4{}); }
  Color GetGlobalColor(std::string_view name) const { return Get(colors_, name, Color::Clear()); }
  std::string GetGlobalTexture(std::string_view name) const {
    return Get(textures_, name, std::string());
  }
  bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }

  const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
  const std::map<std::string, Vector4, std::less<>>& Vectors() const { return vectors_; }
  const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
  const std::map<std::string, std::string, std::less<>>& Textures() const { return textures_; }

 private:
  template <class M, class V>
  static V Get(const M& m, std::string_view name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
  }
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::string, std::less<>> textures_;
};

}  // namespace engine
