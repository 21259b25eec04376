// Text layout without a window: the atlas lives on the CPU until it is first bound.
#include "platform/desktop/text_engine.h"

#include <gtest/gtest.h>

namespace {

desktop::TextRequest Request(std::string text, float width = 600, float height = 200,
                             float size = 40) {
  desktop::TextRequest r;
  r.text = std::move(text);
  r.pixelSize = size;
  r.boxWidth = width;
  r.boxHeight = height;
  return r;
}

class TextEngineTest : public ::testing::Test {
 protected:
  desktop::Atlas atlas{1024};
  desktop::TextEngine text{atlas};
  int owner = 0;
};

TEST_F(TextEngineTest, AnUnchangedLabelCostsNoShapingAndAChangedOneOneLayout) {
  const desktop::TextLayout& first = text.Layout(&owner, Request("Level 12"));
  EXPECT_EQ(first.quads.size(), 7u);  // the space draws nothing
  const auto shaped = text.Stats().shapes, laidOut = text.Stats().layouts;
  for (int i = 0; i < 10; ++i) text.Layout(&owner, Request("Level 12"));
  EXPECT_EQ(text.Stats().shapes, shaped);
  EXPECT_EQ(text.Stats().layouts, laidOut);
  text.Layout(&owner, Request("Level 13"));
  EXPECT_EQ(text.Stats().layouts, laidOut + 1);
  EXPECT_EQ(text.Stats().shapes, shaped + 1);
  // A new box re-wraps the shaped run without shaping it again.
  text.Layout(&owner, Request("Level 13", 300));
  EXPECT_EQ(text.Stats().shapes, shaped + 1);
}

TEST_F(TextEngineTest, LinesBreakAtNewlinesAtTheGamesEscapesAndAtSpaces) {
  struct Case {
    const char* text;
    float width;
    int lines;
  };
  for (const Case& c :
       {Case{"One\nTwo\\nThree", 600, 3}, Case{"Every printed row pays more", 1200, 1},
        // Narrower than any two words: one word a line.
        Case{"Every printed row pays more", 150, 5}, Case{"Unbreakableverylongword", 50, 1},
        Case{"", 600, 1}}) {
    SCOPED_TRACE(c.text);
    int o = 0;
    const desktop::TextLayout& l = text.Layout(&o, Request(c.text, c.width));
    EXPECT_EQ(l.lines, c.lines);
  }
}

TEST_F(TextEngineTest, BestFitShrinksTheTextUntilItFitsItsBox) {
  desktop::TextRequest r = Request("Gain X2 for 240 mins", 200, 40, 60);
  const desktop::TextLayout plain = text.Layout(&owner, r);
  EXPECT_EQ(plain.pixelSize, 60);
  EXPECT_GT(plain.height, 40);
  int other = 0;
  r.bestFit = true;
  const desktop::TextLayout& fitted = text.Layout(&other, r);
  EXPECT_LT(fitted.pixelSize, 60);
  EXPECT_LE(fitted.width, 200);
  EXPECT_LE(fitted.height, 40);
}

TEST_F(TextEngineTest, Utf8TextIsShapedIntoGlyphsOfItsOwn) {
  const desktop::TextLayout& l = text.Layout(&owner, Request("Café ×2 → 5,6k"));
  // Every visible character has a glyph: é, × and → included.
  EXPECT_EQ(l.quads.size(), 11u);
  EXPECT_GT(text.Stats().glyphsRasterised, 0u);
  EXPECT_NE(text.FontFile("").find("DejaVu"), std::string::npos);
}

TEST_F(TextEngineTest, AbsurdSizesAndTextsCostABoundedLayout) {
  desktop::TextRequest huge = Request("Wow", 600, 200, 100000);
  const desktop::TextLayout& big = text.Layout(&owner, huge);
  EXPECT_LE(big.pixelSize, 512);
  int other = 0;
  desktop::TextRequest endless = Request(std::string(1 << 20, 'x'), 600, 200, 20);
  const desktop::TextLayout& longText = text.Layout(&other, endless);
  EXPECT_LE(longText.quads.size(), 64u * 1024u);
  int broken = 0;
  // Invalid UTF-8 is shaped as replacement characters, not a crash.
  EXPECT_GE(text.Layout(&broken, Request("\xff\xfe ok \xc3")).quads.size(), 2u);
}

}  // namespace
