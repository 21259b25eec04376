// The named colours of the interface palette. Stored data (scene data, configuration patches,
// saved layouts) refers to a colour by its number, so the order below is frozen: values are
// consecutive from 0 and a new colour may only take a reserved slot or go at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// X(name) once per colour, in value order. The reserved slots keep their numbers taken so the
// colours after them keep theirs.
#define PI_COLOR_IDS(X) X(None) PI_PALETTE_COLOR_IDS(X)
// Every colour but `None`: the palette has one field for each of these.
#define PI_PALETTE_COLOR_IDS(X)                                                                    \
  X(UpgradeButtonActive)                                                                           \
  X(UpgradeButtonBevelActive)                                                                      \
  X(AdButtonActive) X(AdButtonBevelActive) X(LevelUpButtonActive) X(LevelUpButtonBevelActive)      \
      X(PopupTitle) X(BalanceBG) X(LevelBarBG) X(LevelBar) X(UpgradePicto) X(UIPicto) X(           \
          ButtonInactive) X(ButtonBevelInactive) X(UIBG) X(CloseBoxColor) X(ContainerBG)           \
          X(SelectedOutline) X(NeutralButton) X(NeutralButtonBevel) X(LevelUpButtonText) X(        \
              PictoDisabled) X(ButtonTextActive) X(ButtonTextInactive) X(PoppingTextSimple)        \
              X(PoppingTextDouble) X(PoppingTextSimpleBevel) X(PoppingTextDoubleBevel) X(BGBevel)  \
                  X(NewBuyable) X(PictoBackBG) X(LotteryButtonHide) X(LotteryButtonCross) X(       \
                      LogInBonusTopBG) X(LogInBonusBottomBG) X(PurchaseButtonTextActive)           \
                      X(PurchaseButtonTextInactive) X(LockIcon) X(ClassicText) X(                  \
                          LotteryButtonQuestionMark) X(FastForwardLine) X(FastForwardLineShadow)   \
                          X(LotteryButtonBevel) X(FillBarColor) X(FillBarColor2) X(FillBarBGColor) \
                              X(HcPurchaseButton) X(HcPurchaseButtonBevel) X(Reserved49)           \
                                  X(Reserved50) X(FriendlyPopUpButton) X(FriendlyPopUpButtonBevel) \
                                      X(MultiplierPopUpButton) X(MultiplierPopUpButtonBevel)       \
                                          X(FillBarAdColor) X(FillBarAdColor2)                     \
                                              X(CircleBonusBorder) X(CircleBonusFill)              \
                                                  X(CircleBonusBG) X(Reserved60) X(Reserved61)     \
                                                      X(Reserved62) X(PopTextUpgradeFeedback)      \
                                                          X(PopTextUpgradeFeedbackOutline)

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
