/*
 * Checks that log captures nest: a line written while two are alive reaches both, a line written
 * after the inner one is gone still reaches the outer one, and lines logged before a capture
 * exists stay out of it.
 */
#include "platform/engine/log.h"

#include <gtest/gtest.h>

TEST(Log, CapturesLinesWithLevelsInOrderWhileAlive) {
  engine::Log::SetConsoleEnabled(false);
  engine::Log::Info("before");
  {
    engine::LogCapture outer;
    {
      engine::LogCapture inner;
      engine::Log::Warning("Script error at line {0} Evaluating {1}", 3, "x");
      EXPECT_EQ(inner.Texts(), std::vector<std::string>{"Script error at line 3 Evaluating x"});
    }
    engine::Log::Error("after inner");
    ASSERT_EQ(outer.Lines().size(), 2u);
    EXPECT_EQ(outer.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(outer.Lines()[1].level, engine::LogLevel::Error);
    EXPECT_TRUE(outer.Contains("after"));
    EXPECT_FALSE(outer.Contains("before"));
  }
  engine::Log::SetConsoleEnabled(true);
}
