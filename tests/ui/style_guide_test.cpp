// The style guide in assets/README.md is the one place the look is written down; these tests
// hold the shipped palette, the sliced sprites' corners, every label's size and every bevel to
// what it says, so the guide and the game cannot drift apart again.
#include "manager_fixture.h"
#include "platform/engine/shadow.h"
#include "ui/custom_button.h"
#include "ui/pop_up_complete.h"

#include <nlohmann/json.hpp>

#include <map>
#include <regex>
#include <set>

namespace {

std::string Guide() {
  return platform::Files::ReadFile(PI_SOURCE_DIR "/assets/README.md");
}

// The part of the guide from the heading [title] to the next heading of any level.
std::string Section(const std::string& guide, const std::string& title) {
  // The first plain-text match of the title wins. A title that is not found gives an empty string,
  // which the callers catch: the palette test asserts on it, and the type scale test then finds no
  // sizes.
  const std::size_t start = guide.find(title);
  if (start == std::string::npos) return "";
  // The search starts past the title and wants a line break before the '#', so the heading can't
  // end its own section. The last section has no such mark and runs to the end of the text.
  const std::size_t end = guide.find("\n#", start + title.size());
  return guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Upper(std::string s) {
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(StyleGuideTest, ThePaletteFileGivesEveryColourTheValueOfItsRoleInTheGuide) {
  const std::string palette = Section(Guide(), "### Palette");
  ASSERT_FALSE(palette.empty());
  // Rows: | role | `#hex` | `Id`, `Id` |
  const std::regex row(R"(\n\| [^|]+ \| `(#[0-9A-Fa-f]{6,8})` \| ([^\n]+) \|)");
  const std::regex id("`([A-Za-z0-9]+)`");
  // A row that names several ids gives each of them an entry with the row's colour.
  std::map<std::string, std::string> guideColour;
  // A match stops at the row's closing bar and leaves the line break behind, which the next row's
  // match needs as its first character.
  for (auto r = std::sregex_iterator(palette.begin(), palette.end(), row);
       r != std::sregex_iterator(); ++r) {
    // The inner iterator points into this string, so it must be a named copy that outlives the
    // loop.
    const std::string ids = (*r)[2];
    for (auto i = std::sregex_iterator(ids.begin(), ids.end(), id); i != std::sregex_iterator();
         ++i)
      EXPECT_TRUE(guideColour.emplace((*i)[1], Upper((*r)[1])).second)
          << (*i)[1] << " has two roles in the guide";
  }
  const nlohmann::json file =
      nlohmann::json::parse(platform::Files::ReadFile(PI_SOURCE_DIR "/assets/palette.json"));
  // Value 0 is left out here, and the size check after the loop takes off the same one.
  for (int32_t v = 1; v < ColorIdCount; ++v) {
    const std::string name(ColorIdName(static_cast<ColorId>(v)));
    SCOPED_TRACE(name);
    // These have to be assertions: indexing guideColour with a missing name would insert an empty
    // entry and upset the size check, and indexing a const json with a missing key is undefined.
    ASSERT_TRUE(guideColour.count(name)) << "the guide gives it no role";
    ASSERT_TRUE(file.contains(name));
    EXPECT_EQ(Upper(file[name].get<std::string>()), guideColour[name]);
  }
  // Every id was found above, so a larger map can only mean the guide lists a name the code
  // doesn't have.
  EXPECT_EQ(guideColour.size(), static_cast<size_t>(ColorIdCount - 1)) << "an unknown id";
}

TEST(StyleGuideTest, TheSlicedSpritesCarryTheGuidesCornerRadii) {
  std::smatch m;
  // The match results point into this text, so it needs a name and must live as long as they do.
  const std::string guide = Guide();
  ASSERT_TRUE(std::regex_search(guide, m,
                                std::regex(R"(Corner radius: \*\*(\d+) units\*\* for buttons, )"
                                           R"(\*\*(\d+)\*\* for panels, \*\*(\d+)\*\* for bars)")));
  // The guide gives one radius for bars, so the bar and its background share the third number.
  const std::pair<const char*, std::string> cases[] = {
      {"button", m[1]}, {"panel", m[2]}, {"bar", m[3]}, {"bar_bg", m[3]}};
  for (const auto& [sprite, radius] : cases) {
    const std::string svg =
        platform::Files::ReadFile(std::string(PI_SOURCE_DIR "/assets/icons/") + sprite + ".svg");
    std::smatch rx;
    // The raw string has its own delimiter because the pattern contains a bracket followed by a
    // quote, which would end a plain one.
    ASSERT_TRUE(std::regex_search(svg, rx, std::regex(R"re(<rect [^>]*rx="(\d+)")re"))) << sprite;
    EXPECT_EQ(rx[1], radius) << sprite;
  }
}

class StyleGuideHudTest : public ManagerUiTest {
 protected:
  StyleGuideHudTest() {
    Boot();
    // Popups made on demand carry labels too.
    hud->ShowMessage("Bonus!!", "This is a bonus", "It is", "It's not", "", nullptr);
    PopUpComplete::Create(*hud->PopUpRoot);
    hud->OnPopUpUpgradesButtonClicked({0, 1, 2}, {}, "Upgrades");
  }
};

TEST_F(StyleGuideHudTest, EveryLabelTakesASizeOfTheGuidesTypeScale) {
  const std::string text = Section(Guide(), "### Text");
  std::set<int> scale;
  // Only rows whose first cell is a number match, so the table's header and divider are passed
  // over.
  const std::regex row(R"(\n\| (\d+) \| )");
  for (auto r = std::sregex_iterator(text.begin(), text.end(), row); r != std::sregex_iterator();
       ++r)
    scale.insert(std::stoi((*r)[1]));
  ASSERT_GE(scale.size(), 4u);
  const std::vector<engine::Text*> labels = world.FindObjectsOfType<engine::Text>(true);
  // A floor on the count keeps the loop from passing on a world with hardly any labels.
  ASSERT_GE(labels.size(), 100u);
  for (engine::Text* label : labels)
    EXPECT_TRUE(scale.count(label->fontSize))
        << label->Owner().Path() << " has size " << label->fontSize;
}

TEST_F(StyleGuideHudTest, ButtonsAndPanelsCastTheGuidesBevel) {
  std::smatch m;
  const std::string guide = Guide();
  ASSERT_TRUE(std::regex_search(
      guide, m,
      std::regex(R"(\*\*(\d+) units across and (\d+) units down\*\*\s+\(buttons\), (\d+) down)")));
  // The guide counts downwards as positive while the shadow's y grows upwards: 3 across and 5 down
  // becomes {3, -5}.
  const engine::Vector2 button{std::stof(m[1]), -std::stof(m[2])};
  const engine::Vector2 panel{0, -std::stof(m[3])};
  const std::vector<CustomButton*> buttons = world.FindObjectsOfType<CustomButton>(true);
  ASSERT_GE(buttons.size(), 40u);
  for (CustomButton* b : buttons) {
    auto* shadow = b->Owner().GetComponent<engine::Shadow>();
    ASSERT_NE(shadow, nullptr) << b->Owner().Path();
    EXPECT_EQ(shadow->effectDistance, button) << b->Owner().Path();
  }
  // Panels are picked by object name, so they are counted to show that the name still matches
  // something.
  int panels = 0;
  for (engine::Shadow* shadow : world.FindObjectsOfType<engine::Shadow>(true))
    if (shadow->Owner().Name() == "Panel") {
      ++panels;
      EXPECT_EQ(shadow->effectDistance, panel) << shadow->Owner().Path();
      EXPECT_EQ(shadow->effectColor, ActivePalette().GetColor(ColorId::BGBevel));
    }
  EXPECT_GE(panels, 15);
}

}  // namespace

namespace {

// Every picture the interface names is drawn by us: a name without a file would show as the
// magenta placeholder.
TEST(StyleGuideSpritesTest, EverySpriteTheInterfaceNamesHasAnIcon) {
  // The services are declared before the world, so they exist while the HUD is built and outlive
  // it.
  platform::ScopedService<platform::Files> files{std::make_shared<platform::Files>(
      std::filesystem::temp_directory_path(), PI_SOURCE_DIR "/assets")};
  platform::ScopedService<platform::DebugConsole> console{
      std::make_shared<platform::DebugConsole>()};
  engine::World world;
  IdleUI* hud = IdleUI::Create(world);
  PopUpComplete::Create(*hud->PopUpRoot);
  // Images often share a picture; the set checks each name once. An empty name means no picture
  // and is skipped.
  std::set<std::string> sprites;
  for (engine::Image* image : world.FindObjectsOfType<engine::Image>(true))
    if (!image->sprite.empty()) sprites.insert(image->sprite);
  ASSERT_GE(sprites.size(), 15u);
  for (const std::string& sprite : sprites)
    EXPECT_TRUE(std::filesystem::exists(PI_SOURCE_DIR "/assets/icons/" + sprite + ".svg"))
        << sprite;
  SetActivePalette(nullptr);
}

}  // namespace
