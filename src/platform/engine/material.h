// How a surface is drawn: a shader name and named values (floats, colours, vectors, textures)
// the shader reads. Materials are shared by shared_ptr between renderers; Copy() gives a new,
// independent material with the same values (the print controller gives each layer its own).
// The main colour is the value named "_Color".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class Material : public Object {
 public:
  Material() = default;
  explicit Material(std::string shaderName, std::string name = "")
      : Object(std::move(name)), shader(std::move(shaderName)) {}

  std::string shader;

  std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  float GetFloat(std::string_view name) const { return Get(floats_, name, 0.0f); }
  void SetColor(std::string_view name, Color c) { colors_[std::string(name)] = c; }
  Color GetColor(std::string_view name) const { return Get(colors_, name, Color::White()); }
  void SetVector(std::string_view name, Vector4 v) { vectors_[std::string(name)] = v; }
  Vector4 GetVector(std::string_view name) const { return Get(vectors_, name, Vector4{}); }
  void SetTexture(std::string_view name, std::string texture) {
    textures_[std::string(name)] = std::move(texture);
  }
  std::string GetTexture(std::string_view name) const {
    return Get(textures_, name, std::string());
  }
  bool HasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
  bool HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }

  Color MainColor() const { return GetColor("_Color"); }
  void SetMainColor(Color c) { SetColor("_Color", c); }

  const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
  const std::map<std::string, Vector4, std::less<>>& Vectors() const { return vectors_; }
  const std::map<std::string, std::string, std::less<>>& Textures() const { return textures_; }

 private:
  template <class M, class V>
  static V Get(const M& m, std::string_view name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
  }
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, std::string, std::less<>> textures_;
};

}  // namespace engine
