// Named values a shader reads: floats, colours, vectors and textures (texture values are asset
// names the renderer resolves). A material carries one table for its surface and the renderer
// one for its global values; both are plain data that tests read directly. An unset name reads
// as the fallback its reader passes (zero, an empty name, or the colour the owner chooses).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace engine {

class ShaderValues {
 public:
  template <class V>
  using Table = std::map<std::string, V, std::less<>>;

  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  void SetColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
  void SetVector(std::string_view name, Vector4 v) { vectors_[std::string(name)] = v; }
  void SetTexture(std::string_view name, std::string texture) {
    textures_[std::string(name)] = std::move(texture);
  }

  float GetFloat(std::string_view name) const { return Get(floats_, name, 0.0f); }
  Color GetColor(std::string_view name, Color fallback) const {
    return Get(colors_, name, fallback);
  }
  Vector4 GetVector(std::string_view name) const { return Get(vectors_, name, Vector4{}); }
  std::string GetTexture(std::string_view name) const {
    return Get(textures_, name, std::string());
  }
  bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
  bool HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }

  const Table<float>& Floats() const { return floats_; }
  const Table<Color>& Colors() const { return colors_; }
  const Table<Vector4>& Vectors() const { return vectors_; }
  const Table<std::string>& Textures() const { return textures_; }

 private:
  template <class M, class V>
  static V Get(const M& m, std::string_view name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
  }
  Table<float> floats_;
  Table<Color> colors_;
  Table<Vector4> vectors_;
  Table<std::string> textures_;
};

}  // namespace engine
