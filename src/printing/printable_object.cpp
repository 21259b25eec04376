/*
 * Passes the model's handles, layer by layer, through the engine's reference map.
 */
#include "printing/printable_object.h"

void PrintableObject::RemapReferences(const engine::ReferenceMap& map) {
  for (PrintLayer& layer : layers) {
    map.Remap(layer.root);
    map.Remap(layer.Avoid);
  }
  map.Remap(Colliders);
}
