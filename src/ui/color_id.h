// The named colours of the interface palette. Stored data (scene data, configuration patches,
// saved layouts) refers to a colour by its number, so the order below is frozen: values are
// consecutive from 0 and a new colour may only take a reserved slot or go at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// X(name) once per colour, in value order. The reserved slots keep their numbers taken so the
// colours after them keep theirs.
// clang-format off
#define PI_COLOR_IDS(X) X(None) PI_PALETTE_COLOR_IDS(X)
// Every colour but `None`: the palette has one field for each of these.
#define PI_PALETTE_COLOR_IDS(X) \
  X(UpgradeButtonActive) /* 1 */ \
  X(UpgradeButtonBevelActive) /* 2 */ \
  X(AdButtonActive) /* 3 */ \
  X(AdButtonBevelActive) /* 4 */ \
  X(LevelUpButtonActive) /* 5 */ \
  X(LevelUpButtonBevelActive) /* 6 */ \
  X(PopupTitle) /* 7 */ \
  X(BalanceBG) /* 8 */ \
  X(LevelBarBG) /* 9 */ \
  X(LevelBar) /* 10 */ \
  X(UpgradePicto) /* 11 */ \
  X(UIPicto) /* 12 */ \
  X(ButtonInactive) /* 13 */ \
  X(ButtonBevelInactive) /* 14 */ \
  X(UIBG) /* 15 */ \
  X(CloseBoxColor) /* 16 */ \
  X(ContainerBG) /* 17 */ \
  X(SelectedOutline) /* 18 */ \
  X(NeutralButton) /* 19 */ \
  X(NeutralButtonBevel) /* 20 */ \
  X(LevelUpButtonText) /* 21 */ \
  X(PictoDisabled) /* 22 */ \
  X(ButtonTextActive) /* 23 */ \
  X(ButtonTextInactive) /* 24 */ \
  X(PoppingTextSimple) /* 25 */ \
  X(PoppingTextDouble) /* 26 */ \
  X(PoppingTextSimpleBevel) /* 27 */ \
  X(PoppingTextDoubleBevel) /* 28 */ \
  X(BGBevel) /* 29 */ \
  X(NewBuyable) /* 30 */ \
  X(PictoBackBG) /* 31 */ \
  X(LotteryButtonHide) /* 32 */ \
  X(LotteryButtonCross) /* 33 */ \
  X(LogInBonusTopBG) /* 34 */ \
  X(LogInBonusBottomBG) /* 35 */ \
  X(PurchaseButtonTextActive) /* 36 */ \
  X(PurchaseButtonTextInactive) /* 37 */ \
  X(LockIcon) /* 38 */ \
  X(ClassicText) /* 39 */ \
  X(LotteryButtonQuestionMark) /* 40 */ \
  X(FastForwardLine) /* 41 */ \
  X(FastForwardLineShadow) /* 42 */ \
  X(LotteryButtonBevel) /* 43 */ \
  X(FillBarColor) /* 44 */ \
  X(FillBarColor2) /* 45 */ \
  X(FillBarBGColor) /* 46 */ \
  X(HcPurchaseButton) /* 47 */ \
  X(HcPurchaseButtonBevel) /* 48 */ \
  X(Reserved49) /* 49 */ \
  X(Reserved50) /* 50 */ \
  X(FriendlyPopUpButton) /* 51 */ \
  X(FriendlyPopUpButtonBevel) /* 52 */ \
  X(MultiplierPopUpButton) /* 53 */ \
  X(MultiplierPopUpButtonBevel) /* 54 */ \
  X(FillBarAdColor) /* 55 */ \
  X(FillBarAdColor2) /* 56 */ \
  X(CircleBonusBorder) /* 57 */ \
  X(CircleBonusFill) /* 58 */ \
  X(CircleBonusBG) /* 59 */ \
  X(Reserved60) /* 60 */ \
  X(Reserved61) /* 61 */ \
  X(Reserved62) /* 62 */ \
  X(PopTextUpgradeFeedback) /* 63 */ \
  X(PopTextUpgradeFeedbackOutline) /* 64 */
// clang-format on

enum class ColorId : int32_t {
#define PI_COLOR_ENUM(name) name,
  PI_COLOR_IDS(PI_COLOR_ENUM)
#undef PI_COLOR_ENUM
};

// The number of named values (0 to ColorIdCount - 1).
inline constexpr int32_t ColorIdCount =
    static_cast<int32_t>(ColorId::PopTextUpgradeFeedbackOutline) + 1;

// The colour's name as written in data ("AdButtonActive"); empty for a number outside the range.
std::string_view ColorIdName(ColorId id);
// The colour named [name] (exact spelling), or nothing.
std::optional<ColorId> ColorIdFromName(std::string_view name);
