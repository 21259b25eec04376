// The printer game as configuration scripts see it: through the manager, the print controller,
// the tap button and the manager's own printer settings.
#include "printing_fixture.h"

#include "script/runtime/script.h"
#include "script/runtime/script_context.h"

namespace {

class PrintingBindingTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    AddModel("A", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    AddModel("B", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    tap = BootWithTapButton();
  }
  // Runs [body] with the configuration's alias of the manager; returns $result as text.
  std::string Run(const std::string& body) {
    try {
      qob::Script script("GameManager Game = IdleManagerBase.Instance;\n" + body);
      script.Run(&context_);
    } catch (const qob::ScriptError& e) {
      ADD_FAILURE() << body << ": " << e.what() << " / " << e.InnerMessage();
    }
    qob::ScriptValue v = context_.GetVariable("$result");
    return v.IsNull() ? "null" : v.ToString();
  }
  qob::ScriptContext context_;
  TapButtonScript* tap = nullptr;
};

TEST_F(PrintingBindingTest, PatchesReachThePrinterThroughTheManager) {
  Run("Game.PrintController.CameraRotation = 25;\n"
      "Game.CompleteBonusGainSecondsMultiplier = 90;\n"
      "Game.Gains.end = 500;\n"
      "Game.TapButtonSpeedMaxMultiplier = 3;\n");
  EXPECT_EQ(pc->CameraRotation, 25);
  EXPECT_EQ(gm->CompleteBonusGainSecondsMultiplier, 90);
  EXPECT_EQ(gm->Gains.end, 500);
  EXPECT_EQ(gm->TapButtonSpeedMaxMultiplier, 3);
  tap->_tapFillRatio = 0.5f;
  struct Case {
    std::string expression, result;
  } cases[] = {
      {"Game.PrintController.Printables.Count", "2"},
      {"Game.PrintController.printableArea", "4"},
      {"Game.PrintController.ObjectToPrint.layers[0].printStride", "0.3"},
      {"Game.GetHeadPrintLineSpeed()", "15"},  // 6 × (1 + 0.5 × 3)
      {"Game.TapButton.Value", "0.5"},
      {"Game.Save.scenes[0].ObjectId", "0"},  // the base manager's members stay reachable
  };
  for (const Case& c : cases)
    EXPECT_EQ(Run("$result = " + c.expression + ";"), c.result) << c.expression;
  Run("Game.PrintController.Print(1, 0, 0);");
  EXPECT_EQ(pc->ObjectToPrint->Owner().Name(), "B");
}

}  // namespace
