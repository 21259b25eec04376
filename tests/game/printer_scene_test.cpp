// The built-in printer scene: every shipped model loads, stays inside the bed and under the
// top, and each of its layers yields rows; bad model files are reported and skipped; the arm
// reaches the whole bed.
#include "game/model_library.h"
#include "game/printer_scene_builder.h"

#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/world.h"
#include "platform/service_slot.h"
#include "printing/print_head.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Taken from the source tree, so the tests read the shipped models whatever the working directory
// is.
const fs::path kModels = fs::path(PI_SOURCE_DIR) / "assets" / "models";

// Holds an empty world in which each test builds a scene or loads models, with console logging off
// meanwhile.
class PrinterSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetConsoleEnabled(false); }
  void TearDown() override { engine::Log::SetConsoleEnabled(true); }
  // Declared before the world, so the console service is in place when the world is built and
  // until after it is destroyed.
  platform::ScopedService<platform::DebugConsole> console_{
      std::make_shared<platform::DebugConsole>()};
  engine::World world;
};

TEST_F(PrinterSceneTest, EveryShippedModelLoadsInsideTheBedAndEachLayerYieldsRows) {
  PrinterSceneParts parts = BuildPrinterScene(world, kModels, nullptr);
  PrintController& pc = *parts.controller;
  ASSERT_GE(pc.Printables.size(), 6u);
  // Collected over all models: no single model needs these optional features, but the shipped set
  // must use each at least once.
  bool avoid = false, angles = false, excluded = false;
  for (std::size_t m = 0; m < pc.Printables.size(); ++m) {
    const PrintableObject& model = *pc.Printables[m];
    SCOPED_TRACE(model.Owner().Name());
    EXPECT_GE(model.layers.size(), 2u);
    EXPECT_LE(model.layers.size(), 4u);
    // triangleCounts runs parallel to Printables, so both are read with the same index.
    EXPECT_LT(parts.triangleCounts[m], 20000u);
    for (const PrintLayer& layer : model.layers) {
      avoid |= !layer.Avoid.empty();
      angles |= layer.ArmAngle != 0 || layer.HeadAngle != 0;
      for (auto* r : layer.root->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        excluded |= r->Owner().GetComponentByTypeName("ExcludeFromDetection") != nullptr;
        engine::Bounds b = r->mesh->GetBounds();
        engine::Transform& t = r->Owner().GetTransform();
        // Two opposite corners are enough, since scaling and moving a box keeps its extremes there
        // on every axis. With x from -1 to 1, scale 2 and position 0.5, they land at -1.5 and 2.5,
        // both within 3.6.
        for (engine::Vector3 corner : {b.min, b.max}) {
          engine::Vector3 p = t.LocalPosition() + engine::Vector3::Scale(corner, t.LocalScale());
          EXPECT_LT(std::fabs(p.x), 3.6f);
          EXPECT_LT(std::fabs(p.z), 3.6f);
          EXPECT_LT(p.y, 20);
        }
      }
    }
    // Print each layer from its start: its first search finds a row on that layer.
    for (int l = 0; l < static_cast<int>(model.layers.size()); ++l) {
      // Starts model m at layer l from height 0, so each layer is tried without printing the ones
      // below it.
      pc.Print(static_cast<int>(m), l, 0);
      ASSERT_TRUE(pc.IsPrinting()) << "layer " << l;
      EXPECT_EQ(pc._currentLayerIndex, l);
      // One frame is enough for the controller to find a row and start moving the head along it,
      // from higher x to lower.
      world.Tick(1.0 / 60);
      EXPECT_TRUE(world.Tweens().IsTweening(pc.PrintingHeadMove.Get())) << "layer " << l;
      EXPECT_LT(pc.endPos.x, pc.startPos.x) << "layer " << l;
    }
  }
  EXPECT_TRUE(avoid);
  EXPECT_TRUE(angles);
  EXPECT_TRUE(excluded);
}

TEST_F(PrinterSceneTest, TheArmReachesTheWholeBedUpToTheTallestModel) {
  PrinterSceneParts parts = BuildPrinterScene(world, kModels, nullptr);
  PrintController& pc = *parts.controller;
  world.Tick(1.0 / 60);  // the controller sets the arm's lengths before its first frame
  PrintHead& head = *pc.Head;
  float L1 = head._arm1Length, L2 = head._arm2Length;
  EXPECT_NEAR(L1, 8, 1e-4);
  EXPECT_NEAR(L2, 6, 1e-4);
  engine::Vector3 shoulder = head.Arm1->GetTransform().Position();
  // The arm aims at Target, not at the head's own position, so this fixed offset turns a head
  // position into the point the arm must reach.
  engine::Vector3 offset =
      head.Target->GetTransform().Position() - pc.PrintingHeadMove->GetTransform().Position();
  for (float x : {-4.f, 0.f, 4.f})
    for (float z : {-4.f, 0.f, 4.f})
      for (float y : {0.f, 3.f, 6.f}) {  // the models stay below 5; the lift adds 0.7 and more
        // A two-part arm reaches a point only if its distance from the shoulder lies between the
        // difference and the sum of the lengths, here 8 - 6 = 2 and 8 + 6 = 14. The farthest point
        // of a box is one of its corners, so the upper bound holds for the whole volume.
        float D = engine::Vector3::Distance(shoulder, engine::Vector3{x, y, z} + offset);
        EXPECT_LE(D, L1 + L2) << x << " " << y << " " << z;
        EXPECT_GE(D, std::fabs(L1 - L2)) << x << " " << y << " " << z;
      }
}

TEST_F(PrinterSceneTest, BadModelFilesNameTheirFileAndMemberAndAreSkipped) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each message gives the file, the path to the faulty member and the reason; text that is not
  // JSON has no member, so its path is (top).
  const Case cases[] = {
      {R"({"name": "X"})", "bad.json: layers: a model needs at least one layer"},
      {R"({"layers": []})", "bad.json: layers: a model needs at least one layer"},
      {R"({"layers": [{"shapes": [{"type": "cone"}]}]})",
       "bad.json: layers[0].shapes[0].type: unknown shape type \"cone\""},
      {R"({"layers": [{"shapes": [{"type": "box", "size": [1, 1, 1], "color": 9}]}]})",
       "bad.json: layers[0].shapes[0].color: must index the palette (0 to 8 - 1)"},
      {R"({"layers": [{"printHeight": "thin", "shapes": []}]})",
       "bad.json: layers[0].printHeight: must be a number"},
      {R"({"layers": [{"Avoid": ["Post"], "shapes": []}]})",
       "bad.json: layers[0].Avoid: no shape named \"Post\""},
      {"{\"layers\": [", "bad.json: (top): not valid JSON"},
  };
  // Eight entries, all sharing one material: only the count matters, as it makes 7 the highest
  // valid colour and 9 an error.
  std::vector<std::shared_ptr<engine::Material>> palette(8, std::make_shared<engine::Material>());
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_EQ(LoadModel(world, c.text, "bad.json", palette, errors), nullptr) << c.text;
    // Comparing the whole list also proves that one fault yields exactly one message.
    EXPECT_EQ(errors, std::vector<std::string>{c.error});
  }
}

TEST_F(PrinterSceneTest, WithoutAnyGoodModelTheSceneIsRefused) {
  fs::path dir = fs::temp_directory_path() / ("printer-models-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The file is closed at the end of this statement, before the builder reads the folder.
  std::ofstream(dir / "empty.json") << R"({"layers": []})";
  engine::LogCapture log;
  EXPECT_THROW(BuildPrinterScene(world, dir, nullptr), NoPrintableModel);
  // The skipped file is still reported by its full path, so the log explains why the scene was
  // refused.
  EXPECT_TRUE(
      log.Contains((dir / "empty.json").string() + ": layers: a model needs at least one layer"));
  fs::remove_all(dir);
}

}  // namespace
