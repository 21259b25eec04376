// The collision layers of the printer: the model being printed (the only layer the row search
// casts against), finished geometry, obstacles the nozzle lifts over, the bed plate that
// switches the nozzle particles on, and the flying bonuses.
#pragma once

#include <cstdint>

namespace print_layers {

constexpr int kPrintable = 8;
constexpr int kComplete = 9;
constexpr int kAvoid = 10;
constexpr int kBedPlate = 11;
constexpr int kBonus = 12;

constexpr std::uint32_t kPrintableMask = 1u << kPrintable;

// Names the layers ("Printable", "Complete", "Avoid", "3DPrint", "Bonus"); harmless to repeat.
void Register();

}  // namespace print_layers
