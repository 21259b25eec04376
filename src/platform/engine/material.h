// How a surface is drawn: a shader name and named values (floats, colours, vectors, textures)
// the shader reads. Materials are shared by shared_ptr between renderers; Copy() gives a new,
// independent material with the same values (the print controller gives each layer its own).
// The main colour is the value named "_Color".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/shader_values.h"

namespace engine {

class Material : public Object {
 public:
  Material() = default;
  explicit Material(std::string shaderName, std::string name = "")
      : Object(std::move(name)), shader(std::move(shaderName)) {}

  std::string shader;

  std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

  void SetFloat(std::string_view name, float v) { values_.SetFloat(name, v); }
  float GetFloat(std::string_view name) const { return values_.GetFloat(name); }
  void SetColor(std::string_view name, Color c) { values_.SetColor(name, c); }
  // An unset colour reads as white, so an untinted surface shows its texture as it is.
  Color GetColor(std::string_view name) const { return values_.GetColor(name, Color::White()); }
  void SetVector(std::string_view name, Vector4 v) { values_.SetVector(name, v); }
  Vector4 GetVector(std::string_view name) const { return values_.GetVector(name); }
  void SetTexture(std::string_view name, std::string texture) {
    values_.SetTexture(name, std::move(texture));
  }
  std::string GetTexture(std::string_view name) const { return values_.GetTexture(name); }
  bool HasFloat(std::string_view name) const { return values_.HasFloat(name); }
  bool HasColor(std::string_view name) const { return values_.HasColor(name); }

  Color MainColor() const { return GetColor("_Color"); }
  void SetMainColor(Color c) { SetColor("_Color", c); }

  const ShaderValues::Table<float>& Floats() const { return values_.Floats(); }
  const ShaderValues::Table<Color>& Colors() const { return values_.Colors(); }
  const ShaderValues::Table<Vector4>& Vectors() const { return values_.Vectors(); }
  const ShaderValues::Table<std::string>& Textures() const { return values_.Textures(); }

 private:
  ShaderValues values_;
};

}  // namespace engine
