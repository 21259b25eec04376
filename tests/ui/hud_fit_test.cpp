// What the player sees fits the screen: on each shape the game meets, portrait and landscape,
// every element the HUD draws lies on the canvas, the parts of an upgrade button keep apart,
// the circle bonus badge keeps clear of the ×2 tabs and the columns, labels are tall enough for
// their font, and every popup stays on screen with its content on its panel.
#include "layout_probe.h"
#include "manager_fixture.h"
#include "ui/pop_up_complete.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_settings.h"
#include "ui/purchase_button.h"
#include "ui/ui_builder.h"

namespace {

using layout_probe::CanvasRect;
using layout_probe::Describe;
using layout_probe::Inside;
using layout_probe::LineHeight;
using layout_probe::Overlap;

// Two shown labels side by side never share a unit, whatever text they will hold (a glow drawn
// under its text excepted).
void ExpectSiblingLabelsApart(engine::SceneObject& root) {
  std::vector<engine::SceneObject*> labels;
  for (engine::Text* text : root.GetComponentsInChildren<engine::Text>(false))
    labels.push_back(&text->Owner());
  for (size_t a = 0; a < labels.size(); ++a)
    for (size_t b = a + 1; b < labels.size(); ++b) {
      const bool glow = labels[b]->Name() == labels[a]->Name() + "Glow" ||
                        labels[a]->Name() == labels[b]->Name() + "Glow";
      if (labels[a]->Parent() != labels[b]->Parent() || glow) continue;
      EXPECT_FALSE(Overlap(CanvasRect(*labels[a]), CanvasRect(*labels[b])))
          << labels[a]->Path() << " overlaps " << labels[b]->Name();
    }
}

struct Shape {
  const char* name;
  int width, height;
  engine::Rect safe;
};

class HudFitTest : public ManagerUiTest, public ::testing::WithParamInterface<Shape> {
 protected:
  HudFitTest() {
    Boot(GetParam().width, GetParam().height, GetParam().safe);
    // Everything the left edge can show at once: the offer and both countdowns.
    Save().MultiplierDuration = 3;
    Save().MultiplierStart = clock->UtcNow();
    Save().AddXPMultiplierTime(5);
    Save().PrestigeCount = 1;
    Advance(1.5);
  }
  engine::Rect Canvas() const { return hud->Owner().GetComponent<engine::Canvas>()->CanvasRect(); }
  engine::SceneObject& At(const std::string& path) {
    engine::SceneObject* o = world.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? *o : hud->Owner();
  }
  // The drawn elements of the HUD's own groups (not the popups, effects or floating texts).
  std::vector<engine::SceneObject*> HudDrawn() {
    std::vector<engine::SceneObject*> all;
    for (const char* group : {"HUD/Header", "HUD/TopRightLayout", "HUD/MultiplierLayout",
                              "HUD/MultiplierPopUpButton", "HUD/Bottom"})
      for (engine::SceneObject* o : layout_probe::Drawn(At(group))) all.push_back(o);
    return all;
  }
};

TEST_P(HudFitTest, EveryDrawnElementLiesOnTheCanvas) {
  ASSERT_TRUE(ShownPath("HUD/MultiplierLayout/MultiplierButton"));
  ASSERT_TRUE(ShownPath("HUD/MultiplierLayout/XPMultiplierCountdown"));
  const std::vector<engine::SceneObject*> drawn = HudDrawn();
  ASSERT_GE(drawn.size(), 30u);
  for (engine::SceneObject* o : drawn)
    EXPECT_TRUE(Inside(CanvasRect(*o), Canvas()))
        << o->Path() << " at " << Describe(CanvasRect(*o)) << " off " << Describe(Canvas());
}

TEST_P(HudFitTest, AnUpgradeButtonsIconNameLevelAndPriceNeverShareAUnit) {
  for (int i = 0; i < 3; ++i) {
    const std::string button = "HUD/Bottom/UpgradesPurchaseButton" + std::to_string(i);
    SCOPED_TRACE(button);
    const engine::Rect outer = CanvasRect(At(button));
    const char* parts[] = {"Icon", "Name", "Level", "CurrencyImage", "Price"};
    for (size_t a = 0; a < std::size(parts); ++a) {
      const engine::Rect ra = CanvasRect(At(button + "/" + parts[a]));
      EXPECT_TRUE(Inside(ra, outer)) << parts[a] << " leaves the button";
      for (size_t b = a + 1; b < std::size(parts); ++b)
        EXPECT_FALSE(Overlap(ra, CanvasRect(At(button + "/" + parts[b]))))
            << parts[a] << " overlaps " << parts[b];
    }
    // Names come from the economy data: a two-word name must wrap inside its own box.
    auto* name = At(button + "/Name").GetComponent<engine::Text>();
    EXPECT_TRUE(name->bestFit ||
                CanvasRect(name->Owner()).height >= 2 * LineHeight(name->fontSize));
  }
}

TEST_P(HudFitTest, TheCircleBonusSlotCoversNoTabButtonOrLabel) {
  const engine::Rect slot = CanvasRect(At("HUD/CircleBonusSlot"));
  EXPECT_TRUE(Inside(slot, Canvas()));
  for (engine::SceneObject* o : HudDrawn())
    EXPECT_FALSE(Overlap(slot, CanvasRect(*o))) << o->Path() << " under the badge";
  // The ×2 popup's button takes the tabs' place when the game uses it.
  EXPECT_FALSE(Overlap(slot, CanvasRect(At("HUD/MultiplierPopUpButton"))));
}

TEST_P(HudFitTest, EveryLabelHasRoomForALineOfItsFontAndKeepsClearOfItsNeighbours) {
  ExpectSiblingLabelsApart(hud->Owner());
  for (engine::SceneObject* o : HudDrawn()) {
    auto* text = o->GetComponent<engine::Text>();
    if (text == nullptr) continue;
    EXPECT_TRUE(text->bestFit || CanvasRect(*o).height >= LineHeight(text->fontSize))
        << o->Path() << ": " << CanvasRect(*o).height << " units for size " << text->fontSize;
  }
}

// The panel an element of a popup sits on: the "Panel" beside it or beside one of its parents.
engine::SceneObject* PanelOf(engine::SceneObject& o) {
  for (engine::SceneObject* up = o.Parent(); up != nullptr; up = up->Parent())
    if (engine::SceneObject* panel = up->Find("Panel"); panel && panel != &o) return panel;
  return nullptr;
}

TEST_P(HudFitTest, EveryPopupStaysOnScreenWithItsContentOnItsPanel) {
  engine::SceneObject& root = At("HUD/PopUpRoot");
  // The ones made on demand join the ones the HUD keeps.
  hud->ShowMessage("Bonus!!", "This is a bonus", "It is", "It's not", "", nullptr);
  PopUpComplete::Create(root);
  hud->OnPopUpUpgradesButtonClicked({0, 1, 2}, {}, "Upgrades");
  std::vector<engine::SceneObject*> popups;
  for (const auto& child : root.Children()) popups.push_back(child.get());
  ASSERT_GE(popups.size(), 15u);
  for (engine::SceneObject* popup : popups) {
    SCOPED_TRACE(popup->Name());
    popup->SetActive(true);
    Advance(2);  // late close buttons show up
    for (engine::SceneObject* o : layout_probe::Drawn(*popup)) {
      const engine::Rect r = CanvasRect(*o);
      if (r.width >= Canvas().width && r.height >= Canvas().height) continue;  // a dimmer
      EXPECT_TRUE(Inside(r, Canvas())) << o->Path() << " at " << Describe(r);
      if (o->Name() == "Panel") continue;
      engine::SceneObject* panel = PanelOf(*o);
      ASSERT_NE(panel, nullptr) << o->Path() << " floats on the dimmer";
      EXPECT_TRUE(Inside(r, CanvasRect(*panel))) << o->Path() << " leaves " << panel->Path();
    }
    ExpectSiblingLabelsApart(*popup);
    popup->SetActive(false);
  }
}

// The bands of each list line (icon, texts, bar, the button column) never overlap and stay on
// the line; the texts that come from data shrink to fit.
TEST_P(HudFitTest, ListLinesKeepTheirTextsBarsAndButtonsApart) {
  hud->OnPopUpUpgradesButtonClicked({0, 1, 2}, {}, "Upgrades");
  hud->PopUpMultiScene->Show();
  Advance(0.5);
  struct List {
    std::string line;
    std::vector<const char*> bands;
    std::vector<const char*> fitted;
  } lists[] = {
      {"HUD/PopUpRoot/PopUpUpgrades/ScrollView/Content/UpgradePopUpLine",
       {"Icon", "Name", "Description", "Level", "FillBar", "ButtonUpgrade"},
       {"Name", "Description"}},
      {"HUD/PopUpRoot/PopUpMultiScene/ScrollView/Content/SceneLine",
       {"Icon", "Name", "Gain", "ProgressionBar", "ButtonUnlock"},
       {"Name", "Gain"}},
  };
  for (const List& list : lists)
    for (int i = 0; i < 3; ++i) {
      const std::string line = list.line + std::to_string(i);
      SCOPED_TRACE(line);
      const engine::Rect outer = CanvasRect(At(line));
      for (size_t a = 0; a < list.bands.size(); ++a) {
        const engine::Rect ra = CanvasRect(At(line + "/" + list.bands[a]));
        EXPECT_TRUE(Inside(ra, outer)) << list.bands[a] << " leaves the line";
        for (size_t b = a + 1; b < list.bands.size(); ++b)
          EXPECT_FALSE(Overlap(ra, CanvasRect(At(line + "/" + list.bands[b]))))
              << list.bands[a] << " overlaps " << list.bands[b];
      }
      for (const char* text : list.fitted)
        EXPECT_TRUE(At(line + "/" + text).GetComponent<engine::Text>()->bestFit) << text;
      // Signs and outlines may sit on a band, never past the line's edge.
      for (const auto& child : At(line).Children())
        EXPECT_TRUE(Inside(CanvasRect(*child), outer)) << child->Name() << " leaves the line";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HudFitTest,
                         ::testing::Values(Shape{"Phone", 1080, 1920, {}},
                                           Shape{"SmallPhone", 540, 960, {}},
                                           Shape{"Notched", 1125, 2436, {0, 102, 1125, 2202}},
                                           Shape{"Tablet", 1024, 1366, {}},
                                           Shape{"Landscape", 1600, 900, {}},
                                           Shape{"UltraWide", 2560, 1080, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class ShowPopUpCommandTest : public ManagerUiTest {
 protected:
  ShowPopUpCommandTest() { Boot(); }
};

TEST_F(ShowPopUpCommandTest, OpensAManagementPopupByNameAndListsTheNamesItKnows) {
  platform::ConsoleResult shown =
      platform::DebugConsole::Instance().Execute("ShowPopUp PopUpSettings");
  EXPECT_TRUE(shown.ok);
  EXPECT_EQ(shown.message, "shown PopUpSettings");
  EXPECT_TRUE(ShownPath("HUD/PopUpRoot/PopUpSettings"));
  platform::DebugConsole::Instance().Execute("ShowPopUp PopUpUpgrades");
  EXPECT_TRUE(ShownPath("HUD/PopUpRoot/PopUpUpgrades/ScrollView/Content/UpgradePopUpLine2"));

  platform::ConsoleResult unknown =
      platform::DebugConsole::Instance().Execute("ShowPopUp PopUpNothing");
  EXPECT_EQ(unknown.message.rfind("no popup named \"PopUpNothing\"; known: PopUpSettings, ", 0), 0u)
      << unknown.message;
  EXPECT_EQ(hud->OpenedPopUps().size(), 2u);
}

}  // namespace

namespace {

class TapButtonTest : public ManagerUiTest {
 protected:
  // Like the printer's: made under the HUD after the HUD was built, where the game puts it.
  engine::SceneObject* MakeTap() {
    engine::SceneObject* tap =
        UiBuilder::Element(hud->Owner(), "TapButton", {380, -620}, {260, 260});
    UiBuilder::AddImage(*tap, "tap_button", engine::Color::White(), true);
    hud->AdoptTapButton(*tap);
    return tap;
  }
  // The tap button is on the canvas and clear of every upgrade button.
  void ExpectClearOfTheRow(engine::SceneObject& tap) {
    const engine::Rect r = CanvasRect(tap);
    EXPECT_TRUE(Inside(r, hud->Owner().GetComponent<engine::Canvas>()->CanvasRect()))
        << Describe(r);
    for (int i = 0; i < 3; ++i) {
      const engine::Rect b =
          CanvasRect(At("HUD/Bottom/UpgradesPurchaseButton" + std::to_string(i)));
      EXPECT_FALSE(Overlap(r, b)) << "covers upgrade button " << i;
    }
  }
  engine::SceneObject& At(const std::string& path) { return *world.FindPath(path); }
};

TEST_F(TapButtonTest, DrawsAndIsHitBelowAnOpenPopup) {
  Boot();
  engine::SceneObject* tap = MakeTap();
  const engine::Vector2 centre = tap->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  auto top = [&] { return world.Events().Raycast(centre).front().object; };
  EXPECT_EQ(top(), tap);
  hud->PopUpSettings->Show();
  Frame();
  engine::SceneObject* hit = top();
  EXPECT_TRUE(hit->IsChildOf(*hud->PopUpRoot)) << hit->Path();
  EXPECT_LT(tap->SiblingIndex(), hud->PopUpRoot->SiblingIndex());
  hud->AdoptTapButton(*tap);  // a second call keeps the order
  EXPECT_LT(tap->SiblingIndex(), hud->PopUpRoot->SiblingIndex());
}

TEST_F(TapButtonTest, SitsAboveTheUpgradeRowAndFollowsItWhenTheBottomBarMoves) {
  struct Case {
    const char* name;
    int width, height;
    engine::Rect safe;
    float elevate;  // ElevateBottomButtons' distance, 0 for none
  } cases[] = {
      {"phone", 1080, 1920, {}, 0},
      {"notched", 1125, 2436, {0, 102, 1125, 2202}, 0},
      {"landscape", 1600, 900, {}, 0},
      {"phone with an ad banner", 1080, 1920, {}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.width, c.height, c.safe);
    engine::SceneObject* tap = MakeTap();
    if (c.elevate > 0) hud->ElevateBottomButtons(c.elevate, true);
    Advance(0.2);
    ExpectClearOfTheRow(*tap);
    // Just above the right-hand button: the thumb finds both.
    const engine::Rect r = CanvasRect(*tap);
    const engine::Rect right = CanvasRect(At("HUD/Bottom/UpgradesPurchaseButton2"));
    EXPECT_NEAR(r.y, right.y + right.height, 20);
    tap->Destroy();
    manager->OnDestroy();
    manager.reset();
    hud->Owner().Destroy();
    world.Tick(1.0 / 60);
  }
}

}  // namespace
