// The printer scene, built in code: the bed and its plate, the three cut boxes, the head rig
// (carriage, obstacle lift, nozzle tilt, two-segment arm on its foot), the camera pivot with
// the main and background cameras, the main light, the nozzle's particle emitters, the print
// materials and the 8-colour palette, the models of assets/models, the layer of flying bonuses
// with its camera and speed streaks, and the tap button and circular bonus badge in the HUD. All
// geometry is the engine's own builders.
//
// Layout (world units): the bed spans X and Z in [-4, 4] at Y = 0; the arm's shoulder stands
// at (6.5, 4, 0), so the 8 + 6 arm reaches every point of the bed up to Y = 10.
#pragma once

#include "printing/bonus_layer.h"
#include "printing/print_controller.h"
#include "printing/tap_button_script.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class World;
class SceneObject;
}  // namespace engine

// No model file could be read.
struct NoPrintableModel : std::runtime_error {
  NoPrintableModel() : std::runtime_error("no printable model") {}
};

struct PrinterSceneParts {
  PrintController* controller = nullptr;
  TapButtonScript* tapButton = nullptr;
  BonusLayer* bonusLayer = nullptr;
  std::vector<std::string> modelNames;
  std::vector<std::size_t> triangleCounts;
};

// The width of the speed streaks' surface, which a portrait view just covers.
inline constexpr float kSpeedStreaksWidth = 40;

// The palette's colours, in index order (the models' "color" values).
const std::vector<engine::Color>& PrinterPalette();

// Builds the scene in [world]; the tap button goes under [hudRoot] when given. The model files
// come from [modelsDir]; each bad one is logged as an error and skipped. Throws
// NoPrintableModel when none is left.
PrinterSceneParts BuildPrinterScene(engine::World& world, const std::filesystem::path& modelsDir,
                                    engine::SceneObject* hudRoot);
// The tap button (gauge, needle, hot zone) as a HUD element under [hudRoot].
TapButtonScript* BuildTapButton(engine::SceneObject& hudRoot);
