// The renderer's global values: named floats, vectors, colours and textures that every shader
// may read (the print controller publishes its progress here). Plain data; the desktop renderer
// reads it every frame and tests read it directly. Unset names read as zero / empty.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/shader_values.h"

namespace engine {

class RenderValues {
 public:
  void SetGlobalFloat(std::string_view name, float v) { values_.SetFloat(name, v); }
  void SetGlobalVector(std::string_view name, Vector4 v) { values_.SetVector(name, v); }
  void SetGlobalColor(std::string_view name, Color c) { values_.SetColor(name, c); }
  // Textures are named assets; the renderer resolves the name.
  void SetGlobalTexture(std::string_view name, std::string texture) {
    values_.SetTexture(name, std::move(texture));
  }

  float GetGlobalFloat(std::string_view name) const { return values_.GetFloat(name); }
  Vector4 GetGlobalVector(std::string_view name) const { return values_.GetVector(name); }
  Color GetGlobalColor(std::string_view name) const {
    return values_.GetColor(name, Color::Clear());
  }
  std::string GetGlobalTexture(std::string_view name) const { return values_.GetTexture(name); }
  bool HasFloat(std::string_view name) const { return values_.HasFloat(name); }

  const ShaderValues::Table<float>& Floats() const { return values_.Floats(); }
  const ShaderValues::Table<Vector4>& Vectors() const { return values_.Vectors(); }
  const ShaderValues::Table<Color>& Colors() const { return values_.Colors(); }
  const ShaderValues::Table<std::string>& Textures() const { return values_.Textures(); }

 private:
  ShaderValues values_;
};

}  // namespace engine
