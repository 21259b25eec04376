// Draws a mesh with one material per sub-mesh (material slots). Materials are shared: changing
// one changes every renderer that uses it; give a renderer its own with Material::Copy().
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;

  // The first slot's material, or null.
  Material* GetMaterial() const { return materials.empty() ? nullptr : materials[0].get(); }
  void SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty())
      materials.push_back(std::move(m));
    else
      materials[0] = std::move(m);
  }
};

}  // namespace engine
