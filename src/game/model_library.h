// The printable models of the game, read from assets/models/*.json (in file-name order) into
// PrintableObject templates. A model file holds the PrintableObject and PrintLayer members by
// name and, per layer, the shapes of its geometry made with the engine's mesh builders:
//
//   { "name": "Vase",
//     "layers": [ { "printStride": 0.3, "printHeight": 0.3, "StartY": -4, "ArmAngle": 0,
//                   "ArmAngleOverZ": 0, "HeadAngle": 0, "HeadAngleOverX": 0,
//                   "HeadAngleOverZ": 0, "hollow": false, "Avoid": ["Handle"],
//                   "shapes": [ { "type": "lathe", "profile": [[1, 0], [1.4, 2]],
//                                 "segments": 32, "position": [0, 0, 0],
//                                 "rotation": [0, 0, 0], "color": 3, "name": "Body",
//                                 "ExcludeFromDetection": false } ] } ],
//     "Colliders": ["Base"] }
//
// Shape types: "box" (size), "cylinder" (radius, height, segments), "lathe" (profile of
// [radius, height] points bottom to top, segments), "plane" (width, depth). "color" indexes the
// printer's palette. Avoid and Colliders name shapes of the same model.
//
// A bad file (not JSON, no layers, a member of the wrong type, an unknown shape type or colour
// index, an unknown name in Avoid or Colliders) is reported as "<file>: <member>: <problem>"
// and skipped; the other models still load.
#pragma once

#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "printing/printable_object.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

struct ModelLibrary {
  std::vector<engine::Handle<PrintableObject>> models;
  std::vector<std::string> names;
  std::vector<std::size_t> triangleCounts;
  std::vector<std::string> errors;  // one line per skipped file
};

// Reads every "*.json" of [directory] into templates under [world]'s template root; shapes use
// the materials of [palette].
ModelLibrary LoadModels(engine::World& world, const std::filesystem::path& directory,
                        const std::vector<std::shared_ptr<engine::Material>>& palette);
// One model from [text]; [file] names it in errors. Returns null and appends to [errors] when
// the model is bad.
PrintableObject* LoadModel(engine::World& world, const std::string& text, const std::string& file,
                           const std::vector<std::shared_ptr<engine::Material>>& palette,
                           std::vector<std::string>& errors, std::size_t* triangles = nullptr);
