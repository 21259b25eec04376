// The script test file that ships with the game must pass completely, run the way the
// developer command runs it: every test in order in the global context.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "script_test_support.h"

namespace qob {
namespace {

TEST(ScriptTestsFileTest, EveryShippedTestPasses) {
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/assets/scriptTest");
  ASSERT_TRUE(in) << "assets/scriptTest is missing";
  std::stringstream text;
  text << in.rdbuf();

  engine::LogCapture capture;
  ScriptTestSummary summary = ScriptContext::GlobalContext().RunTests(text.str());
  std::string failures;
  for (const std::string& line : capture.Texts())
    if (line != "Test OK") failures += line + "\n";
  EXPECT_EQ(summary.failed, 0) << failures;
  EXPECT_GT(summary.passed, 0);
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace qob
