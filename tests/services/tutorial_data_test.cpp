// The tutorial data file: the shipped first-run tutorial reads, and bad files are refused as a
// whole with a message naming the file and where.
#include "services/tutorial_data.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Parses tutorial files with TutorialData::Parse and checks the steps it builds or the error it
// throws. The parser is given the text, a file name for its messages, and a world in which it
// looks up button paths, so the HUD objects must exist before the call. A malformed file throws
// TutorialDataError, while a button that cannot be found costs just a logged warning.
TEST(TutorialDataTest, TheShippedFirstRunTutorialReads) {
  std::ifstream in(PI_SOURCE_DIR "/assets/tutorials/first_run.json");
  std::stringstream text;
  text << in.rdbuf();
  engine::World world;
  engine::SceneObject* hud = world.CreateObject("HUD");
  engine::SceneObject* tap = world.CreateObject("TapButton", hud);
  auto tutorials = TutorialData::Parse(text.str(), "first_run.json", &world);
  ASSERT_EQ(tutorials.size(), 1u);
  const auto& steps = tutorials[0]->Steps;
  ASSERT_EQ(steps.size(), 5u);
  // A dialog, a HUD button, a scene area, an upgrade: one of each kind.
  EXPECT_NE(steps[0]->DisplayText().find("shop!\nEvery row"), std::string::npos);
  // Compares object identity: the path in the file was resolved to the very object made above.
  EXPECT_EQ(steps[1]->ButtonTarget.Get(), tap);
  EXPECT_FLOAT_EQ(steps[1]->AnchorY, 300);
  EXPECT_EQ(steps[2]->UpgradableAreaPath, "Printer/PrintHead");
  EXPECT_EQ(steps[3]->UpgradeTarget, 0);
  EXPECT_TRUE(steps[3]->CloseUpgradePopup);
}

TEST(TutorialDataTest, BadFilesAreRefusedNamingWhere) {
  struct Case {
    std::string text, message;
  };
  // Tutorials and steps are counted from 0. In the 1.5 case the first tutorial has an empty step
  // list and the second starts with an empty step; both are accepted, so the error names tutorial
  // 1 step 1. Misspelt members are refused too, not skipped.
  const Case cases[] = {
      {"{\n\"tutorials\": [\n  {\"steps\": [}\n]}", "t.json:3: not valid JSON"},
      {"[]", "t.json: the file: must be an object"},
      {R"({"tutorials": {}})", "t.json: the file: \"tutorials\" must be a list"},
      {R"({"tutorials": [{"steps": [{"text": 5}]}]})",
       "t.json: tutorial 0 step 0: \"text\" must be a text"},
      {R"({"tutorials": [{"steps": []}, {"steps": [{}, {"upgrade": 1.5}]}]})",
       "t.json: tutorial 1 step 1: \"upgrade\" must be an upgrade index"},
      {R"({"tutorials": [{"steps": [{"txet": "typo"}]}]})",
       "t.json: tutorial 0 step 0: unknown member \"txet\""},
      {R"({"tutorials": [{"steps": [{"closeUpgradePopup": 1}]}]})",
       "t.json: tutorial 0 step 0: \"closeUpgradePopup\" must be true or false"},
  };
  for (const Case& c : cases) {
    try {
      TutorialData::Parse(c.text, "t.json", nullptr);
      // Reached only when Parse() did not throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const TutorialDataError& e) {
      // rfind() with position 0 tests for a prefix, so the message may go on with further detail.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(TutorialDataTest, AMissingButtonIsAWarningAndTheStepGoesWithoutIt) {
  engine::World world;
  engine::LogCapture capture;
  auto tutorials = TutorialData::Parse(R"({"tutorials": [{"steps": [{"button": "HUD/Nowhere"}]}]})",
                                       "t.json", &world);
  ASSERT_EQ(tutorials.size(), 1u);
  // The step itself is kept, and its handle is empty.
  EXPECT_FALSE(tutorials[0]->Steps[0]->ButtonTarget);
  EXPECT_TRUE(capture.Contains(
      "t.json: tutorial 0 step 0: no HUD element at HUD/Nowhere; the step goes without it"));
}

}  // namespace
