// The component on the root of a printable model template: its layers in print order and its
// extra collision shapes. Copies made by Instantiate point their layer roots, obstacles and
// colliders at the copy's own objects.
#pragma once

#include "platform/engine/component.h"
#include "printing/print_layer.h"

#include <vector>

class PrintableObject : public engine::Component {
 public:
  std::vector<PrintLayer> layers;  // at least one
  // Extra shapes of the model, kept out of the row search (may hold empty entries).
  std::vector<engine::Handle<engine::SceneObject>> Colliders;

  std::string_view TypeName() const override { return "PrintableObject"; }
  void RemapReferences(const engine::ReferenceMap& map) override;
};
