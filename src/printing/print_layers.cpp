/*
 * Gives each collision layer number its display name in the engine's registry, one call per layer.
 */
#include "printing/print_layers.h"

#include "platform/engine/layers.h"

void print_layers::Register() {
  engine::Layers::Register(kPrintable, "Printable");
  engine::Layers::Register(kComplete, "Complete");
  engine::Layers::Register(kAvoid, "Avoid");
  engine::Layers::Register(kBedPlate, "3DPrint");
  engine::Layers::Register(kBonus, "Bonus");
}
