// The HUD's elements, made in code on the 1080×1920 reference canvas. Positions are canvas
// units from the anchor each group hangs on (the safe area's top edge for the header and the
// side groups, the screen's bottom edge for the upgrade row), so the three screen shapes the
// game meets keep every control on screen. Tappable controls are at least 120 units in both
// directions. The groups ToggleUI shows and hides (TopRightLayout, MultiplierLayout,
// MultiplierPopUpButton, Bottom) are direct children of the HUD.
#include "platform/engine/canvas.h"
#include "platform/engine/world.h"
#include "ui/ad_button.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_multiplier_button.h"
#include "ui/purchase_button.h"
#include "ui/ui_builder.h"

namespace {

// [o]'s rectangle hangs on [anchor] of its parent with its own [pivot] there.
void Hang(engine::SceneObject& o, engine::Vector2 anchor, engine::Vector2 pivot) {
  auto* rt = UiBuilder::Rect(o);
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
}

engine::Image* Picto(engine::SceneObject& parent, const char* name, engine::Vector2 position,
                     engine::Vector2 size, const char* sprite = "") {
  engine::SceneObject* o = UiBuilder::Element(parent, name, position, size);
  return UiBuilder::AddImage(*o, sprite, engine::Color::White(), false);
}

// A small round sign in the top-right corner of [button] (not catching presses).
engine::SceneObject* Sign(engine::SceneObject& button, const char* name) {
  engine::SceneObject* sign = UiBuilder::Element(button, name, {55, 55}, {44, 44});
  UiBuilder::PaletteImage(*sign, "sign_dot", ColorId::NewBuyable, false);
  sign->SetActive(false);
  return sign;
}

// A square button of the right-hand column with its icon.
CustomButton* ColumnButton(engine::SceneObject& column, const char* name, float y,
                           engine::Handle<engine::Image>& icon) {
  auto* button = MakeButton<CustomButton>(column, name, "", {0, y}, {150, 150});
  button->LabelText->Owner().SetActive(false);
  icon = Picto(button->Owner(), "Icon", {0, 0}, {110, 110});
  return button;
}

}  // namespace

void IdleUI::BuildHud() {
  engine::SceneObject& root = Owner();
  // The header sits in drawing order between the texts and the popups.
  engine::SceneObject* header = UiBuilder::Stretched(root, "Header");
  header->SetSiblingIndex(ParentPoppingTexts->SiblingIndex() + 1);
  Header = header;

  // Balance: the scene's cash and its currency.
  engine::SceneObject* balance = UiBuilder::Element(*header, "Balance", {-250, -20}, {470, 130});
  Hang(*balance, {0.5f, 1}, {0.5f, 1});
  UiBuilder::PaletteImage(*balance, "panel", ColorId::BalanceBG, false);
  CurrencyIcons.emplace_back(Picto(*balance, "CurrencyIcon", {-170, 0}, {100, 100}));
  CurrencyBalanceText =
      UiBuilder::Label(*balance, "CurrencyBalanceText", "0", {50, 0}, {330, 120}, 64);

  // Diamonds: the counter is the more-diamonds button, its plus and the free-claim sign.
  auto* diamonds =
      MakeButton<CustomButton>(*header, "PopUpMoreHardCurrencyButton", "", {250, -20}, {430, 130});
  Hang(diamonds->Owner(), {0.5f, 1}, {0.5f, 1});
  diamonds->LabelText->Owner().SetActive(false);
  PopUpMoreHardCurrencyButton = diamonds;
  HardCurrencyIcon = Picto(diamonds->Owner(), "HardCurrencyIcon", {-150, 0}, {100, 100});
  HardCurrencyBalanceText =
      UiBuilder::Label(diamonds->Owner(), "HardCurrencyBalanceText", "0", {20, 0}, {240, 120}, 64);
  Picto(diamonds->Owner(), "Plus", {170, 0}, {70, 70}, "plus");
  LotteryAvailableSign = Sign(diamonds->Owner(), "LotteryAvailableSign");
  UiBuilder::Rect(*LotteryAvailableSign)->anchoredPosition = {195, 45};

  // Level: the bar and, in the same place once experience is full, the level-up button.
  engine::SceneObject* bar = UiBuilder::Element(*header, "LevelUpBar", {-80, -175}, {760, 120});
  Hang(*bar, {0.5f, 1}, {0.5f, 1});
  UiBuilder::PaletteImage(*bar, "bar_bg", ColorId::LevelBarBG, false);
  LevelUpBar = bar;
  LevelUpFill = Picto(*bar, "LevelUpFill", {0, 0}, {740, 100}, "bar_fill");
  UiBuilder::Tint(LevelUpFill->Owner(), ColorId::LevelBar);
  LevelUpFill->type = engine::ImageType::Filled;
  LevelUpFill->fillAmount = 0;
  LevelUpText = UiBuilder::Label(*bar, "LevelUpText", "Level 1", {0, 0}, {740, 100}, 48);
  UiBuilder::Tint(LevelUpText->Owner(), ColorId::ClassicText);
  auto* levelUp =
      MakeButton<CustomButton>(*header, "LevelUpButton", "Level Up!", {-80, -175}, {760, 120});
  Hang(levelUp->Owner(), {0.5f, 1}, {0.5f, 1});
  LevelUpButton = levelUp;
  levelUp->Owner().SetActive(false);

  // Settings: the picture, with a larger transparent hot zone that takes the presses.
  auto* settings = MakeButton<CustomButton>(*header, "SettingsButton", "", {430, -175}, {150, 150});
  Hang(settings->Owner(), {0.5f, 1}, {0.5f, 1});
  settings->LabelText->Owner().SetActive(false);
  settings->BackgroundImage()->raycastTarget = false;
  SettingsButton = settings;
  SettingsButtonPicto = Picto(settings->Owner(), "Picto", {0, 0}, {110, 110}, "settings");
  engine::SceneObject* hot = UiBuilder::Stretched(settings->Owner(), "SettingsButtonHotzone");
  UiBuilder::AddImage(*hot, "", engine::Color(1, 1, 1, 0), true);
  SettingsButtonHotzone = hot;

  // Right column: printers, fast-forward, login bonus, prestige (with their signs).
  engine::SceneObject* right = UiBuilder::Element(root, "TopRightLayout", {-20, -330}, {150, 720});
  Hang(*right, {1, 1}, {1, 1});
  HangBelowSafeTop(*right);
  TopRightLayout = right;
  PopUpMultiSceneButton = ColumnButton(*right, "PopUpMultiSceneButton", 285, PopUpMultiSceneIcon);
  WorldBuyableSign = Sign(PopUpMultiSceneButton->Owner(), "WorldBuyableSign");
  PopUpFastForwardButton = ColumnButton(*right, "PopUpFastForwardButton", 95, PopUpFastForwardIcon);
  PopUpLogInBonusButton = ColumnButton(*right, "PopUpLogInBonusButton", -95, PopUpLogInBonusIcon);
  LogInBonusAvailableSign = Sign(PopUpLogInBonusButton->Owner(), "LogInBonusAvailableSign");
  PopUpPrestigeButton = ColumnButton(*right, "PopUpPrestigeButton", -285, PopUpPrestigeIcon);

  // Left edge: the ×2 offer and the two countdowns sliding in from x −447.
  engine::SceneObject* left =
      UiBuilder::Element(root, "MultiplierLayout", {0, -330}, {447, kLeftEdgeHeight});
  Hang(*left, {0, 1}, {0, 1});
  HangBelowSafeTop(*left);
  MultiplierLayout = left;
  auto* offer = MakeButton<AdButton>(*left, "MultiplierButton", "", {0, 0}, {420, 150});
  Hang(offer->Owner(), {0, 1}, {0, 1});
  MultiplierButton = offer;
  MultiplierButtonText = offer->LabelText;
  // One line (the box is one line tall, so best fit shrinks rather than wraps) clear of the
  // screen's edge and of the video picto on its left.
  offer->LabelText->fontSize = 36;
  offer->LabelText->bestFit = true;
  UiBuilder::Rect(offer->LabelText->Owner())->anchoredPosition = {30, 0};
  UiBuilder::Rect(offer->LabelText->Owner())->sizeDelta = {340, 60};
  offer->AdImage = Picto(offer->Owner(), "AdImage", {-165, 0}, {60, 60}, "video");
  offer->Owner().SetActive(false);
  engine::SceneObject* cash =
      UiBuilder::Element(*left, "MultiplierCountdown", {kTabHiddenX, 0}, {320, 110});
  Hang(*cash, {0, 1}, {0, 1});
  UiBuilder::PaletteImage(*cash, "tab", ColorId::BalanceBG, false);
  MultiplierCountdown = cash;
  Picto(*cash, "Icon", {-110, 0}, {80, 80}, "x2");
  MultiplierCountdownText = UiBuilder::Label(*cash, "Text", "00:00", {40, 0}, {220, 100}, 48);
  cash->SetActive(false);
  engine::SceneObject* xp =
      UiBuilder::Element(*left, "XPMultiplierCountdown", {kTabHiddenX, 0}, {320, 110});
  Hang(*xp, {0, 1}, {0, 1});
  UiBuilder::PaletteImage(*xp, "tab", ColorId::BalanceBG, false);
  XPMultiplierCountdown = xp;
  XPMultiplierIcon = Picto(*xp, "Icon", {-110, 0}, {80, 80}, "xp");
  XPMultiplierCountdownText = UiBuilder::Label(*xp, "Text", "00:00", {40, 0}, {220, 100}, 48);
  xp->SetActive(false);

  // The ×2 popup's button, in place of the layout when the game uses the popup.
  MultiplierPopUpButton = PopUpMultiplierButton::Create(root, {20, -330});
  HangBelowSafeTop(MultiplierPopUpButton->Owner());

  // Room for the printer's circular bonus badge, under the left edge's tabs at their lowest
  // (the offer and both countdowns shown) so a badge never hides a countdown; a direct child
  // of the HUD, so ToggleUI hiding the tabs leaves the badge catchable.
  engine::SceneObject* badge =
      UiBuilder::Element(root, "CircleBonusSlot", {30, -330 - kLeftEdgeHeight - 20}, {220, 220});
  Hang(*badge, {0, 1}, {0, 1});
  HangBelowSafeTop(*badge);
  CircleBonusSlot = badge;

  // Bottom: the upgrade row and, above its right-hand button, the tap button's slot.
  engine::SceneObject* bottom = UiBuilder::Element(root, "Bottom", {0, 0}, {0, 460});
  auto* bottomRect = UiBuilder::Rect(*bottom);
  bottomRect->anchorMin = {0, 0};
  bottomRect->anchorMax = {1, 0};
  bottomRect->pivot = {0.5f, 0};
  bottom->SetSiblingIndex(header->SiblingIndex() + 1);
  Bottom = bottom;
  engine::SceneObject* banner =
      UiBuilder::Element(*bottom, "BannerBackground", {0, -75}, {1080, 150});
  UiBuilder::AddImage(*banner, "banner", engine::Color::Black(), false);
  Hang(*banner, {0.5f, 0}, {0.5f, 0.5f});
  banner->SetActive(false);
  BannerBackground = banner;
  engine::SceneObject* slot = UiBuilder::Element(*bottom, "TapButtonSlot", {380, 345}, {260, 260});
  Hang(*slot, {0.5f, 0}, {0.5f, 0.5f});
  TapButtonSlot = slot;
  const float xs[] = {-360, 0, 360};
  for (int i = 0; i < 3; ++i) {
    auto* button = MakeButton<PurchaseButton>(*bottom, "UpgradesPurchaseButton" + std::to_string(i),
                                              "", {xs[i], 110}, {330, 190});
    Hang(button->Owner(), {0.5f, 0}, {0.5f, 0.5f});
    button->IsUpgrade = true;
    button->LabelText->Owner().SetActive(false);
    engine::SceneObject& b = button->Owner();
    // Three bands that never share a unit: the name (room for two lines, since designers
    // write names like "Layer thickness") beside the icon, the level under it, the price at
    // the bottom. Names and prices come from data, so they shrink to fit their box.
    UpgradesPicto.emplace_back(Picto(b, "Icon", {-115, 42}, {76, 76}));
    engine::Text* name = UiBuilder::Label(b, "Name", "", {40, 54}, {232, 72}, 30);
    name->bestFit = true;
    UpgradesName.emplace_back(name);
    engine::Text* level = UiBuilder::Label(b, "Level", "Lvl 1", {40, -2}, {232, 36}, 30);
    level->bestFit = true;
    UpgradesLevel.emplace_back(level);
    button->CurrencyImage = Picto(b, "CurrencyImage", {-115, -55}, {56, 56});
    button->AmountText = UiBuilder::Label(b, "Price", "", {36, -55}, {236, 56}, 40);
    button->AmountText->bestFit = true;
    UpgradesPurchaseButton.emplace_back(button);
  }

  // Under the header's top row: why progress is not kept (an unreadable save), in the panels'
  // colours so it reads on every palette; and the gain estimator, a diagnostic the console
  // shows. Neither catches presses: the scene under them stays playable.
  engine::SceneObject* unsaved =
      UiBuilder::Element(*header, "SavingDisabled", {0, -170}, {1000, 120});
  Hang(*unsaved, {0.5f, 1}, {0.5f, 1});
  UiBuilder::PaletteImage(*unsaved, "panel", ColorId::UIBG, false);
  SavingDisabledText = UiBuilder::Label(*unsaved, "Text", "", {0, 0}, {960, 110}, 36);
  UiBuilder::Tint(SavingDisabledText->Owner(), ColorId::ClassicText);
  unsaved->SetActive(false);
  SavingDisabledBanner = unsaved;
  engine::SceneObject* gains = UiBuilder::Element(*header, "GainEstimator", {0, -310}, {600, 140});
  Hang(*gains, {0.5f, 1}, {0.5f, 1});
  UiBuilder::PaletteImage(*gains, "panel", ColorId::ContainerBG, false);
  NominalGainText = UiBuilder::Label(*gains, "NominalGain", "", {0, 32}, {580, 60}, 36);
  ActualGainText = UiBuilder::Label(*gains, "ActualGain", "", {0, -32}, {580, 60}, 36);
  UiBuilder::Tint(NominalGainText->Owner(), ColorId::ClassicText);
  UiBuilder::Tint(ActualGainText->Owner(), ColorId::ClassicText);
  gains->SetActive(false);
  GainEstimatorPanel = gains;

  // The demonstration of the message box (hidden: a tool for designers).
  auto* info = MakeButton<CustomButton>(*header, "PopUpInfoButton", "?", {20, -900}, {120, 120});
  Hang(info->Owner(), {0, 1}, {0, 1});
  PopUpInfoButton = info;
  info->Owner().SetActive(false);

  // Popups and the front effects draw over every group made here.
  PopUpRoot->SetAsLastSibling();
  FXFront->SetAsLastSibling();

  // Loading screen over everything until the manager's start-up hides it.
  engine::SceneObject* loading = UiBuilder::Stretched(root, "LoadingBGImage");
  LoadingBGImage = UiBuilder::AddImage(*loading, "", engine::Color::White(), true);
  LoadingSplashImage = Picto(*loading, "LoadingSplashImage", {0, 200}, {700, 700});
  LoadingText = UiBuilder::Label(*loading, "LoadingText", "Loading...", {0, -500}, {900, 120});
  loading->SetActive(false);
}
