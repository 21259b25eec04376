// The print controller over box models: the row search, the rewards and saves of the cycle,
// starting and resuming prints, the completion, colours, and the renderer values.
#include "printing_fixture.h"

#include "platform/engine/collider.h"
#include "platform/engine/render_values.h"
#include "printing/exclude_from_detection.h"
#include "printing/print_layers.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

constexpr float kTol = 1e-3f;

// Adds no set-up of its own: each test adds its models, and writes a save if it needs one, before
// calling Boot, which starts the print.
class PrintControllerTest : public PrintingTest {};

// A box 2.1 wide and deep, 1 high, standing on the bed.
std::vector<BoxShape> Block() {
  // The shapes of one layer, each given as size and then centre. The side faces lie at 1.05 and
  // -1.05 in X and Z, which is where the expected row ends come from.
  return {{{2.1f, 1, 2.1f}, {0, 0.5f, 0}}};
}

TEST_F(PrintControllerTest, TheFirstRowRunsBetweenTheModelsEdgesAtTheFirstSlice) {
  AddModel("Block", {Block()});
  Boot();
  float h = Thick(0.3f), s = Thick(0.3f);
  // The first slice starts at max(StartY, -h/2); rows step from Z = +4 down by s until the
  // sphere (radius s) touches the box's +Z face at 1.05.
  float firstY = -h / 2;
  // With h and s at 0.15, the sphere touches once Z is at most 1.05 + 0.15 = 1.2. That takes
  // ceil(2.8 / 0.15) = 19 steps from 4, so the row lies at 4 - 2.85 = 1.15.
  float rowZ = 4 - s * std::ceil((4 - (1.05f + s)) / s);
  EXPECT_NEAR(pc->startPos.x, 1.05f, kTol);
  EXPECT_NEAR(pc->endPos.x, -1.05f, kTol);
  // The head travels one slice above the scan level: -0.075 + 0.15 = 0.075.
  EXPECT_NEAR(pc->startPos.y, firstY + h, kTol);
  EXPECT_NEAR(pc->startPos.z, rowZ, kTol);
  EXPECT_NEAR(pc->currentY, firstY, kTol);
  EXPECT_NEAR(pc->currentZ, rowZ - s, kTol);  // the scan has moved past this row
}

TEST_F(PrintControllerTest, AStartYAboveHalfASliceStartsThere) {
  AddModel("Block", {Block()}, 0.5f);
  Boot();
  EXPECT_NEAR(pc->currentY, 0.5f, kTol);
  EXPECT_NEAR(pc->startPos.y, 0.5f + Thick(0.3f), kTol);
}

TEST_F(PrintControllerTest, NextCastStepsDownInZThenUpASlice) {
  AddModel("Block", {Block()});
  Boot();
  float s = Thick(0.3f), h = Thick(0.3f);
  // The scan is placed by hand near the far edge of the bed, which runs from Z = 4 to -4. NextCast
  // returns true only when the step started a new slice.
  pc->currentY = 1;
  pc->currentZ = -3.8f;
  EXPECT_FALSE(pc->NextCast());  // -3.95 is still on the bed
  EXPECT_NEAR(pc->currentZ, -3.8f - s, kTol);
  EXPECT_NEAR(pc->currentY, 1, kTol);
  EXPECT_TRUE(pc->NextCast());  // -4.1 would be off it: back to +4, one slice up
  EXPECT_NEAR(pc->currentZ, 4, kTol);
  EXPECT_NEAR(pc->currentY, 1 + h, kTol);
}

TEST_F(PrintControllerTest, EveryRowPaysOnceAtItsEndBeforeTheLift) {
  AddModel("Block", {Block()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return pc->RowsPrinted() == 1; }));
  // Paid at the row's end: the carriage has not begun to lift.
  EXPECT_NEAR(gm->CurrentSceneBalance().ToLossyDouble(), 5, 1e-9);
  EXPECT_NEAR(pc->PrintingHeadMove->GetTransform().Position().x, pc->endPos.x, kTol);
  EXPECT_NEAR(pc->PrintingHeadMove->GetTransform().Position().y, pc->endPos.y, kTol);
  // The row's X progress is already back at -100 when the payment is made.
  EXPECT_EQ(world->GlobalRenderValues().GetGlobalFloat("_XProgress"), -100);
  ASSERT_TRUE(RunUntil([&] { return pc->RowsPrinted() == 12; }));
  // Checked as a total, so a row paid twice or missed among the twelve would show.
  EXPECT_NEAR(gm->CurrentSceneBalance().ToLossyDouble(), 12 * 5, 1e-9);
}

TEST_F(PrintControllerTest, EachNewSliceSavesThePrintPosition) {
  AddModel("Block", {Block()});
  Boot();
  float first = pc->currentY;
  // The scan height changes by whole slices of 0.15, so this small margin catches the first change
  // without reacting to rounding.
  ASSERT_TRUE(RunUntil([&] { return pc->currentY > first + 1e-4f; }));
  EXPECT_EQ(Save().LayerId, 0);
  EXPECT_NEAR(Save().PrintHeight, pc->currentY, kTol);
  // The stored text is parsed as well, which shows that the new slice reached the save file and
  // not just the object in memory.
  nlohmann::json save = nlohmann::json::parse(ReadSave());
  EXPECT_NEAR(save["scenes"][0]["PrintHeight"].get<float>(), pc->currentY, kTol);
}

TEST_F(PrintControllerTest, AModelIdBeyondTheCatalogueWrapsButIsSavedAsGiven) {
  AddModel("A", {Block()});
  AddModel("B", {Block()});
  AddModel("C", {Block()});
  Boot();
  struct Case {
    int id;
    const char* model;
  };
  // The remainder is brought into 0 to 2: 7 gives 1, -1 gives 2 and -3 gives 0. The plain C++
  // remainder of -1 would be -1, which is no valid index. PrintIndex keeps the id as it was
  // passed.
  for (Case c : {Case{7, "B"}, Case{-1, "C"}, Case{-3, "A"}}) {
    pc->Print(c.id, 0, 0);
    EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), c.model) << c.id;
    EXPECT_EQ(pc->PrintIndex, c.id);
  }
  // Printed again because the loop ended on -3. The id reaches the save when a new slice begins,
  // hence the wait below.
  pc->Print(7, 0, 0);
  float first = pc->currentY;
  ASSERT_TRUE(RunUntil([&] { return pc->currentY > first + 1e-4f; }));
  EXPECT_EQ(Save().ObjectId, 7);
}

TEST_F(PrintControllerTest, StartingAtTheLayerCountCompletesAtOnce) {
  PrintableObject* model = AddModel("Two", {Block(), {{{1, 1, 1}, {0, 1.5f, 0}}}});
  (void)model;
  Boot();
  // Layer 2 of a two-layer model is one past the last, so there is nothing to print and the
  // completion runs inside this call. The popup alone needs the next frame.
  pc->Print(0, 2, 0);
  EXPECT_FALSE(pc->IsPrinting());
  for (const PrintLayer& layer : pc->ObjectToPrint->layers) {
    EXPECT_TRUE(layer.root->ActiveSelf());
    EXPECT_EQ(layer.root->GetChild(0)->Layer(), print_layers::kComplete);
  }
  for (const auto& m : pc->_layerMaterials) EXPECT_EQ(m->shader, pc->ShaderComplete);
  EXPECT_TRUE(world->Tweens().IsTweening(pc->Platform.Get()));  // the turntable
  Frame();
  ASSERT_EQ(hud.completions.size(), 1u);
}

TEST_F(PrintControllerTest, AnEmptyLayerIsDoneAtOnceAndTheLastLayerEndsAboveTheTop) {
  AddModel("Gap", {{}, Block()});
  Boot();
  // The search in Boot has already passed the empty layer 0, marked it complete and moved on
  // without counting a row.
  EXPECT_EQ(pc->_currentLayerIndex, 1);
  EXPECT_EQ(pc->RowsPrinted(), 0);
  EXPECT_EQ(pc->ObjectToPrint->layers[0].root->Layer(), print_layers::kComplete);
  // The block's layer prints, then scans empty slices up to Y = 20 and completes the model.
  ASSERT_TRUE(RunUntil([&] { return !pc->IsPrinting(); }, 600));
  EXPECT_GT(pc->currentY, PrintController::kTopY);
  // Shows that the block really was printed on the way up and not passed over like the empty
  // layer.
  EXPECT_GT(pc->RowsPrinted(), 10);
  Frame();
  EXPECT_EQ(hud.completions.size(), 1u);
}

TEST_F(PrintControllerTest, ASpentSearchDrawsAndPaysNothingAndGoesOnNextFrame) {
  // Geometry far above the first slice: 500 rows of the first search find nothing.
  AddModel("High", {{{{2, 1, 2}, {0, 15, 0}}}});
  // A slice has 54 scan rows, from Z = 4 to -3.95 in steps of 0.15, so 500 rows climb about nine
  // slices, or 1.4 units. The box starts at Y = 14.5, so the print needs many searches, one per
  // frame, before its first row.
  Boot();
  EXPECT_TRUE(pc->IsPrinting());
  EXPECT_FALSE(world->Tweens().IsTweening(pc->PrintingHeadMove.Get()));
  float after = pc->currentY;
  Frame();
  EXPECT_GT(pc->currentY, after);  // the next search went on from where the scan stopped
  EXPECT_EQ(pc->RowsPrinted(), 0);
  EXPECT_EQ(gm->CurrentSceneBalance().ToLossyDouble(), 0);
  ASSERT_TRUE(RunUntil([&] { return pc->RowsPrinted() > 0; }));
  EXPECT_GT(pc->startPos.y, 14);
}

TEST_F(PrintControllerTest, ResumesFromAHandWrittenSave) {
  AddModel("A", {Block()});
  AddModel("B", {Block(), {{{1, 1, 1}, {0, 1.5f, 0}}}});
  // Written before Boot, which reads it. The height 1.2 lies inside the second layer's box, which
  // spans Y = 1 to 2, so the first row is found on the resumed slice itself.
  WriteSave(R"({"Level": 3, "scenes": [{"upgradesLevel": [1, 1, 1], "ObjectId": 1,
               "LayerId": 1, "PrintHeight": 1.2, "nbObjectsPrinted": 4}]})");
  Boot();
  EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), "B");
  EXPECT_EQ(pc->_currentLayerIndex, 1);
  EXPECT_NEAR(pc->currentY, 1.2f, kTol);
  EXPECT_EQ(pc->ObjectToPrint->layers[0].root->GetChild(0)->Layer(), print_layers::kComplete);
  EXPECT_NEAR(pc->startPos.y, 1.2f + Thick(0.3f), kTol);
}

TEST_F(PrintControllerTest, CorruptPrintPositionsCountAsTheStart) {
  AddModel("A", {Block()});
  AddModel("B", {Block()});
  // Two models are enough to tell clamping from wrapping: -5 clamped is 0, model A, while -5
  // modulo 2 would be 1, model B. The negative layer becomes 0 as well.
  WriteSave(R"({"scenes": [{"upgradesLevel": [1, 1, 1], "ObjectId": -5, "LayerId": -2,
               "PrintHeight": 0}]})");
  Boot();
  // The save loader clamps the negative id to the first model (the console's Print takes a
  // negative id modulo the model count instead).
  EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), "A");
  EXPECT_EQ(pc->_currentLayerIndex, 0);
  EXPECT_TRUE(pc->IsPrinting());
  EXPECT_NEAR(pc->currentY, -Thick(0.3f) / 2, kTol);
}

TEST_F(PrintControllerTest, PreparationGivesEachLayerItsMaterialAndSkipsMarkedRenderers) {
  PrintableObject* model = AddModel("Marked", {Block(), Block()});
  // Set before Boot, because the preparation copies the palette colour into the layer's own
  // material.
  pc->MaterialsPalette[0]->SetMainColor({0.2f, 0.4f, 0.6f, 1});
  model->layers[1].root->GetChild(0)->AddComponent<ExcludeFromDetection>();
  Boot();
  PrintableObject& live = *pc->ObjectToPrint;
  ASSERT_EQ(pc->_layerMaterials.size(), 2u);
  // The layers must share neither the template material nor one another's, or a change to one
  // layer would show on the others.
  EXPECT_NE(pc->_layerMaterials[0], pc->mat);
  EXPECT_NE(pc->_layerMaterials[0], pc->_layerMaterials[1]);
  EXPECT_FLOAT_EQ(pc->_layerMaterials[0]->MainColor().b, 0.6f);
  // An ordinary renderer gets a mesh collider during preparation; a marked one stays without.
  EXPECT_NE(live.layers[0].root->GetChild(0)->GetComponent<engine::MeshCollider>(), nullptr);
  EXPECT_EQ(live.layers[1].root->GetChild(0)->GetComponent<engine::MeshCollider>(), nullptr);
  EXPECT_FALSE(live.layers[1].root->ActiveSelf());  // hidden until its turn
  EXPECT_EQ(pc->printCutMat->MainColor().b, pc->_layerMaterials[0]->MainColor().b);
}

TEST_F(PrintControllerTest, CompletionFadesTheModelNotTheTemplate) {
  AddModel("A", {Block()});
  Boot();
  // Layer 1 of a one-layer model completes at once, and the five seconds that follow let the fade
  // reach 1.
  pc->Print(0, 1, 0);
  RunFor(5);
  EXPECT_FLOAT_EQ(pc->_layerMaterials[0]->GetFloat("_FadeColor"), 1);
  // The template must stay at 0, since the materials of later prints are made from it and would
  // start out faded.
  EXPECT_FLOAT_EQ(pc->mat->GetFloat("_FadeColor"), 0);
}

TEST_F(PrintControllerTest, SetColorParsesHtmlColoursAndWrapsTheIndex) {
  AddModel("A", {Block()});
  Boot();
  struct Case {
    int index;
    const char* text;
    int material;
    engine::Color color;
  };
  // The palette has three materials, so index 4 falls on 1 and -1 on 2. The leading # is optional,
  // letter case does not matter, and #00F is short for #0000FF.
  const Case cases[] = {
      {0, "#FF0000", 0, {1, 0, 0, 1}},
      {1, "00ff00", 1, {0, 1, 0, 1}},
      {2, "#00F", 2, {0, 0, 1, 1}},
      {4, "#FFFFFF80", 1, {1, 1, 1, 1}},  // alpha forced to 1
      {-1, "#102030", 2, {16 / 255.f, 32 / 255.f, 48 / 255.f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pc->SetColor(c.index, c.text);
    engine::Color got = pc->MaterialsPalette[static_cast<size_t>(c.material)]->MainColor();
    EXPECT_NEAR(got.r, c.color.r, 1e-4);
    EXPECT_NEAR(got.g, c.color.g, 1e-4);
    EXPECT_NEAR(got.b, c.color.b, 1e-4);
    EXPECT_EQ(got.a, 1);
  }
  // Capturing starts after the valid colours, so the log holds the refusals alone. The message for
  // "red" shows that a missing # is added before parsing.
  engine::LogCapture log;
  engine::Color before = pc->MaterialsPalette[0]->MainColor();
  pc->SetColor(0, "red");
  pc->SetColor(0, "#12345");
  EXPECT_EQ(log.Texts(),
            (std::vector<std::string>{"Unrecognized color #red", "Unrecognized color #12345"}));
  EXPECT_EQ(pc->MaterialsPalette[0]->MainColor().r, before.r);
  // The colour given next is valid, so the refusal comes from the empty palette, whose size cannot
  // serve as a divisor for wrapping the index.
  pc->MaterialsPalette.clear();
  pc->SetColor(3, "#FFFFFF");  // refused with a warning, nothing to recolour
  EXPECT_EQ(log.Texts().size(), 3u);
}

TEST_F(PrintControllerTest, ConsoleCommandsReachTheController) {
  AddModel("A", {Block()});
  AddModel("B", {Block()});
  Boot();
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  EXPECT_TRUE(console.Execute("Print 1 0 0").ok);
  EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), "B");
  EXPECT_TRUE(console.Execute("SetCamAngle 42").ok);
  // The angle is on the transform as soon as the command returns; no frame runs in between.
  EXPECT_NEAR(pc->CameraTilt->GetTransform().LocalEulerAngles().x, 42, 1e-3);
  EXPECT_TRUE(console.Execute("SetCamRotation 25").ok);
  EXPECT_EQ(pc->CameraRotation, 25);
  EXPECT_TRUE(console.Execute("SetColor 0 #00FF00").ok);
  EXPECT_EQ(pc->MaterialsPalette[0]->MainColor().g, 1);
}

TEST_F(PrintControllerTest, RendererValuesAndCutBoxesFollowTheRow) {
  AddModel("A", {Block()});
  Boot();
  ASSERT_TRUE(RunUntil([&] { return pc->RowsPrinted() == 3; }));
  // One more frame lets the renderer values and cut boxes catch up with the scan position after
  // the third row.
  Frame();
  engine::RenderValues& g = world->GlobalRenderValues();
  float h = Thick(0.3f);
  // This global holds the thickness of a slice, unlike the save's PrintHeight, which holds the
  // scan height.
  EXPECT_NEAR(g.GetGlobalFloat("PrintHeight"), h, 1e-5);
  EXPECT_NEAR(g.GetGlobalFloat("PrintStride"), h, 1e-5);
  EXPECT_NEAR(g.GetGlobalFloat("_Level"), pc->currentY, 1e-5);
  EXPECT_NEAR(g.GetGlobalFloat("_ZComplete"), pc->currentZ + 0.3f, 1e-5);
  engine::Vector3 level = pc->CutBoxLevel->GetTransform().LocalPosition();
  EXPECT_NEAR(level.y, pc->currentY - 0.5f + 0.015f, 1e-5);
  engine::Vector3 progress = pc->CutBoxProgress->GetTransform().LocalScale();
  // The scan is already one stride past the row, so a slice is taken off: with currentZ at 1.0, 3
  // - 0.15 = 2.85, the distance from Z = 4 to the row at 1.15.
  EXPECT_NEAR(progress.z, std::fabs(pc->currentZ - 4) - h, 1e-4);
}

}  // namespace
