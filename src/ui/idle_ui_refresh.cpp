// The HUD's controls, its initialisation and its per-frame refresh: everything shown is read
// from the manager and the save each frame; the HUD keeps only layout flags.
#include "base/composite_format.h"
#include "economy/game_ports.h"
#include "economy/idle_manager_base.h"
#include "platform/app_info.h"
#include "platform/engine/world.h"
#include "ui/ad_button.h"
#include "ui/color_palette.h"
#include "ui/idle_ui.h"
#include "ui/pop_up_ad.h"
#include "ui/pop_up_bonus_hc.h"
#include "ui/pop_up_fast_forward.h"
#include "ui/pop_up_info.h"
#include "ui/pop_up_more_hard_currency.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_multiplier.h"
#include "ui/pop_up_multiplier_button.h"
#include "ui/pop_up_prestige.h"
#include "ui/pop_up_settings.h"
#include "ui/pop_up_upgrades.h"
#include "ui/purchase_button.h"
#include "ui/ui_builder.h"

#include <cmath>

namespace {

// SetActive is called only when the flag has to change, so per-frame callers do not switch an
// object that is already in the wanted state. An unset handle is skipped, which lets a layout
// leave the control out.
void Show(const engine::Handle<engine::SceneObject>& o, bool on) {
  if (o && o->ActiveSelf() != on) o->SetActive(on);
}
// The component form switches the whole object that owns the component, not the component alone.
template <class C>
void Show(const engine::Handle<C>& c, bool on) {
  if (c && c->Owner().ActiveSelf() != on) c->Owner().SetActive(on);
}

// The running tutorial's current targets, or none without a tutorial service.
TutorialPort* Tutorial() {
  return TutorialPort::Instance();
}

}  // namespace

// Minutes are the floored total, not the minute part of an hour: 1 h 5 min 7 s gives 65 and 7 and
// reads 65:07. A negative span is first set to zero and reads 00:00.
std::string IdleUI::CountdownText(base::TimeSpan left) {
  if (left.Ticks() < 0) left = base::TimeSpan();
  const int64_t minutes = static_cast<int64_t>(std::floor(left.TotalMinutes()));
  return base::Format("{0:00}:{1:00}", minutes, left.Seconds());
}

// ---- controls ----

void IdleUI::Start() {
  // WireControls adds listeners without removing earlier ones, so it should run once per HUD; a
  // second run would make one press act twice.
  WireControls();
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // Pictures pair with upgrades by index; a picture past the end of the upgrade list keeps the
  // sprite it has.
  for (size_t i = 0; i < UpgradesPicto.size(); ++i) {
    const bool exists = manager && i < manager->EconomySettings.Upgrades.size();
    if (exists) UpgradesPicto[i]->sprite = manager->EconomySettings.Upgrades[i].Icon;
  }
  // The popup button and the inline layout exclude each other. Without a manager the inline layout
  // is the one shown.
  const bool popUpMultiplier = manager && manager->UseTimeMultiplierPopUp;
  Show(MultiplierPopUpButton, popUpMultiplier);
  Show(MultiplierLayout, !popUpMultiplier);
}

// The index must be a position in UpgradesPurchaseButton. The pulse plays before the manager is
// asked, so a press gets feedback whatever comes of the upgrade.
void IdleUI::OnUpgradeButton(int index) {
  UpgradesPurchaseButton[static_cast<size_t>(index)]->PlayPressPulse();
  if (IdleManagerBase* manager = IdleManagerBase::Instance())
    manager->Upgrade(index, manager->DisplayUIUpgradesButtons && index < 3);
}

void IdleUI::WireControls() {
  // Listeners capture this handle and resolve it again when they fire, so a callback that arrives
  // after the HUD is gone does nothing.
  engine::Handle<IdleUI> self(this);
  // Wraps a member function without arguments in a listener that makes the same check.
  auto on = [self](void (IdleUI::*f)()) {
    return [self, f] {
      if (IdleUI* hud = self.Get()) (hud->*f)();
    };
  };
  for (size_t i = 0; i < UpgradesPurchaseButton.size(); ++i) {
    // The index is copied into each listener, so every button keeps its own number after the loop
    // has moved on.
    const int index = static_cast<int>(i);
    UpgradesPurchaseButton[i]->OnButtonClicked.AddListener([self, index] {
      if (IdleUI* hud = self.Get()) hud->OnUpgradeButton(index);
    });
  }
  LevelUpButton->OnButtonClicked.AddListener([] {
    if (IdleManagerBase* manager = IdleManagerBase::Instance()) manager->LevelUp();
  });
  // The offer may change while the video plays; the one the player accepted is what pays.
  MultiplierButton->OnAdTriggered.AddListener([self] {
    IdleUI* hud = self.Get();
    IdleManagerBase* manager = IdleManagerBase::Instance();
    if (hud == nullptr || manager == nullptr) return;
    std::optional<MultiplierExtention> offer = manager->GetCurrentPossibleExtention();
    // With no offer 0 is stored, and 0 is then what the click listener below passes on, not the
    // time of an earlier offer.
    hud->_currentExtentionForAd = offer ? offer->extraTime : 0;
  });
  MultiplierButton->OnButtonClicked.AddListener([self] {
    IdleUI* hud = self.Get();
    IdleManagerBase* manager = IdleManagerBase::Instance();
    if (hud == nullptr || manager == nullptr || manager->GetSave() == nullptr) return;
    // Pays the time stored when the ad was triggered and does not ask for the offer again. The
    // save comes after the change so that it includes the added time, and notifications are
    // rescheduled last, once the multiplier time is final.
    manager->GetSave()->AddMultiplierTime(hud->_currentExtentionForAd);
    manager->SaveGame();
    if (NotificationPort* notifications = NotificationPort::Instance()) notifications->Reschedule();
  });
  PopUpMultiSceneButton->OnButtonClicked.AddListener([self] {
    IdleUI* hud = self.Get();
    if (hud == nullptr || !hud->PopUpMultiScene) return;
    hud->PopUpMultiScene->Show();
    // Fired after Show, so script handlers run once the popup has been told to open.
    qob::ScriptEvent::Fire(hud->ScriptOnMultiSceneButtonClicked,
                           {ScriptFormOf(hud->PopUpMultiScene.Get())});
  });
  SettingsButton->OnButtonClicked.AddListener([self] {
    if (IdleUI* hud = self.Get())
      if (hud->PopUpSettings) hud->PopUpSettings->Show();
  });
  PopUpMoreHardCurrencyButton->OnButtonClicked.AddListener(on(&IdleUI::OpenMoreHardCurrency));
  PopUpFastForwardButton->OnButtonClicked.AddListener([self] {
    if (IdleUI* hud = self.Get())
      if (hud->PopUpFastForward) hud->PopUpFastForward->Show();
  });
  PopUpLogInBonusButton->OnButtonClicked.AddListener([self] {
    if (IdleUI* hud = self.Get()) hud->OpenLogInBonusPopup(false);
  });
  PopUpPrestigeButton->OnButtonClicked.AddListener([self] {
    if (IdleUI* hud = self.Get())
      if (hud->PopUpPrestige) hud->PopUpPrestige->Show();
  });
  PopUpInfoButton->OnButtonClicked.AddListener([self] {
    IdleUI* hud = self.Get();
    if (hud == nullptr) return;
    // The answer arrives later through the callback, which resolves the handle again before it
    // opens the second message.
    hud->ShowMessage("Bonus!!", "This is a bonus", "It is", "It's not", "", [self](bool yes) {
      if (IdleUI* again = self.Get())
        again->ShowMessage("Response",
                           std::string("Popup was ") + (yes ? "accepted." : "rejected."), "Ok", "",
                           "", nullptr);
    });
  });
}

void IdleUI::OpenMoreHardCurrency() {
  if (!PopUpMoreHardCurrency) return;
  PopUpMoreHardCurrency->Show();
  qob::ScriptEvent::Fire(ScriptOnMoreHardCurrencyButtonClicked,
                         {ScriptFormOf(PopUpMoreHardCurrency.Get())});
}

// Does nothing until the login service is there; RefreshFrame keeps the button unclickable for the
// same period.
void IdleUI::OpenLogInBonusPopup(bool afterWelcomeBack) {
  if (LogInBonusPort* login = LogInBonusPort::Instance()) login->OpenPopup(afterWelcomeBack);
}

bool IdleUI::IsHardCurrencyPopupOpen() const {
  return PopUpMoreHardCurrency && PopUpMoreHardCurrency->IsShown();
}

// Searches the open popups by type because an upgrades popup is created for each opening and the
// HUD keeps no pointer to it.
bool IdleUI::IsUpgradesPopupOpen() const {
  for (PopUp* p : OpenedPopUps())
    if (dynamic_cast<PopUpUpgrades*>(p) != nullptr) return true;
  return false;
}

// Each call creates another popup under PopUpRoot and shows it before the script event is fired
// with it. OpenUpgradesPopup is the same path without the result.
PopUpUpgrades* IdleUI::OnPopUpUpgradesButtonClicked(
    const std::vector<int>& indices, const std::vector<AlternativeUpgradeDisplay>& alternatives,
    const std::string& title) {
  PopUpUpgrades* popup = PopUpUpgrades::Create(*PopUpRoot);
  popup->Show(indices, title, alternatives);
  qob::ScriptEvent::Fire(ScriptOnPopUpUpgradesButtonClicked, {ScriptFormOf(popup)});
  return popup;
}

void IdleUI::OpenUpgradesPopup(const std::vector<int>& upgrades,
                               const std::vector<AlternativeUpgradeDisplay>& alternatives,
                               const std::string& title) {
  OnPopUpUpgradesButtonClicked(upgrades, alternatives, title);
}

void IdleUI::ShowAdPopup(const Picture& picture, const std::string& trackingID,
                         std::function<void(bool)> callback) {
  PopUpAd::Create(*PopUpRoot)->Show(picture, trackingID, std::move(callback));
}

// Unlike the ad and upgrades popups, this one is a single instance reused for each bonus, so
// PopUpBonusHC must be set before the call.
void IdleUI::GiveHCBonus(int bonus, float multiplier, const std::string& title,
                         const std::string& message, const std::string& buttonText,
                         const std::string& trackingID, const Picture& picto, bool closeToCollect) {
  PopUpBonusHC->Show(bonus, multiplier, title, message, buttonText, trackingID, picto,
                     closeToCollect);
  qob::ScriptEvent::Fire(ScriptGiveHCBonus, {ScriptFormOf(PopUpBonusHC.Get())});
}

void IdleUI::ShowLoadingScreen(engine::Color background, const Picture& splash) {
  // The background stands for the whole loading screen: without it nothing is shown, and with it
  // the splash image and the text must be set too.
  if (!LoadingBGImage) return;
  LoadingBGImage->color = background;
  LoadingSplashImage->sprite = splash;
  // An empty splash hides its image object, leaving the plain background and the text.
  LoadingSplashImage->Owner().SetActive(!splash.empty());
  LoadingBGImage->Owner().SetActive(true);
  LoadingText->Owner().SetActive(true);
}

void IdleUI::HideLoadingScreen() {
  if (LoadingBGImage) LoadingBGImage->Owner().SetActive(false);
}

// The currency icon belongs to the current scene, so this has to run again after a scene switch.
// Without a scene the icons stay as they are.
void IdleUI::OnSceneChanged() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleScene* scene = manager ? manager->CurrentScene() : nullptr;
  if (scene == nullptr) return;
  for (auto& icon : CurrencyIcons)
    if (icon) icon->sprite = scene->CurrencyIcon;
}

void IdleUI::RefreshMultiSceneButton() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  // The first tutorial has started once it runs or has been passed.
  const bool firstTutorialStarted =
      save != nullptr && (save->CurrentTutorial == 0 || save->TutoPassed.count(0) > 0);
  Show(PopUpMultiSceneButton,
       manager != nullptr && manager->Scenes.size() > 1 && !firstTutorialStarted);
}

// ---- initialisation ----

void IdleUI::Initialize() {
  engine::Handle<IdleUI> self(this);
  // Until this call fires, UpdateTabsYPosition sets heights at once instead of sliding the tabs.
  // It runs on unscaled time, so a paused game does not hold it back.
  GetWorld()
      .Tweens()
      .DelayedCall(1,
                   [self] {
                     if (IdleUI* hud = self.Get()) hud->_tabInit = true;
                   })
      .SetUnscaled();
  _initialized = true;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager ? manager->GetSave() : nullptr;
  // A multiplier that is already running starts with its countdown at the hidden x, from where
  // SetTabVisible slides it to x 0. The y given here is provisional: UpdateTabsYPosition(true)
  // sets it again below.
  if (save != nullptr && save->IsMultiplierOn())
    UiBuilder::Rect(*MultiplierCountdown)->anchoredPosition = {kTabHiddenX, 0};
  if (save != nullptr && save->IsXPMultiplierOn())
    UiBuilder::Rect(*XPMultiplierCountdown)->anchoredPosition = {kTabHiddenX, -150};
  if (manager != nullptr) {
    PopUpMultiSceneIcon->sprite = manager->SceneSelectionIcon;
    PopUpPrestigeIcon->sprite = manager->PrestigeIcon;
    PopUpFastForwardIcon->sprite = manager->FastForwardIcon;
    PopUpLogInBonusIcon->sprite = manager->LogInBonusIcon;
    HardCurrencyIcon->sprite = manager->HardCurrencyIcon;
    // The XP icon is replaced only when the manager has one; otherwise the sprite already on the
    // image stays.
    if (!manager->XPMultiplierIcon.empty()) XPMultiplierIcon->sprite = manager->XPMultiplierIcon;
    PopUpMultiScene->Init();
    PopUpFastForward->Init();
    PopUpPrestige->Init();
    // The lottery and login bonus popups belong to their services, which set them up.
    for (auto& button : UpgradesPurchaseButton) Show(button, manager->DisplayUIUpgradesButtons);
    OnSceneChanged();
  }
  RefreshMultiSceneButton();
  // Runs instantly so that the tabs start at their proper heights without a visible slide.
  UpdateTabsYPosition(true);
  if (manager != nullptr) {
    // These repeat work of RefreshFrame, so the HUD is already right before its first refresh. The
    // login button differs: RefreshFrame changes whether it can be clicked, not whether it is
    // shown.
    RefreshPrestigeButton(*manager);
    RefreshSceneSign(*manager);
    Show(LotteryAvailableSign, manager->IsClaimHardCurrencyAvailable());
    Show(LogInBonusAvailableSign, manager->IsLogInBonusAvailable());
    Show(PopUpLogInBonusButton, !manager->ShowDailyRewardAfterWelcomeBack);
  }
  // Fired last, so script handlers find the icons, popups and tabs already set up.
  qob::ScriptEvent::Fire(ScriptOnUIInitialized, {ScriptFormOf(this)});
}

// ---- per frame ----

void IdleUI::RefreshUpgradeButtons(IdleManagerBase& manager, bool tutorial) {
  IdleSceneSave* scene = manager.CurrentSceneSave();
  const int count = manager.upgradesCount();
  TutorialPort* guide = Tutorial();
  engine::SceneObject* target = guide ? guide->CurrentButtonTarget() : nullptr;
  for (size_t i = 0; i < UpgradesPurchaseButton.size(); ++i) {
    PurchaseButton* button = UpgradesPurchaseButton[i].Get();
    const int index = static_cast<int>(i);
    // An upgrade list shorter than the row leaves the extra buttons out.
    if (index >= count) {
      Show(UpgradesPurchaseButton[i], false);
      continue;
    }
    // With the flag off, visibility and Purchasable are left alone, while names, levels and prices
    // are still written. DisableLevelUp counts only outside a tutorial; inside one, having no
    // target makes no button purchasable.
    if (manager.DisplayUIUpgradesButtons) {
      Show(UpgradesPurchaseButton[i], true);
      // In a tutorial only the button its step points at may be bought.
      button->Purchasable = (!tutorial && !DisableLevelUp) ||
                            (tutorial && target != nullptr &&
                             (target == &button->Owner() || target->IsChildOf(button->Owner())));
    }
    // The count test above is the bound for this lookup, so upgradesCount must not exceed the size
    // of Upgrades, nor of the name and level lists.
    const UpgradeSetting& setting = manager.EconomySettings.Upgrades[i];
    // Without a scene save the upgrade is shown at level 1.
    const int level = scene ? scene->GetUpgradeLevel(index) : 1;
    UpgradesName[i]->text = setting.Name;
    UpgradesLevel[i]->text = "Lvl " + std::to_string(level);
    const bool atMax = level >= manager.GetMaxUpgrade(index);
    button->SetReachedMaxLevel(atMax);
    // At the maximum there is no next price to ask for: the amount label carries the fixed text
    // and clicks are turned off. A level above the maximum is treated the same way.
    if (atMax) {
      button->AmountText->text = MAXLEVELUPGRADETEXT;
      button->SetIsClickable(false);
    } else {
      button->SetPrice(manager.GetUpgradeCost(index, level));
    }
  }
}

// The save is used unchecked here and in RefreshMultiplier, because RefreshFrame has already
// returned if there is none.
void IdleUI::RefreshLevel(IdleManagerBase& manager, bool tutorial) {
  IdleGameSaveBase* save = manager.GetSave();
  LevelUpText->text = "Level " + std::to_string(save->Level);
  // Progress is measured against the next level: at level 4, Xp is compared with GetXpForLevel(5).
  const HugeNumber threshold = manager.GetXpForLevel(save->Level + 1);
  if (save->Xp >= threshold) {
    LevelUpFill->fillAmount = 1;
    // With enough XP the button takes the place of the bar. During a tutorial or with
    // DisableLevelUp the bar stays instead, completely filled, so one of the two is on screen.
    const bool offer = !tutorial && !DisableLevelUp;
    Show(LevelUpButton, offer);
    Show(LevelUpBar, !offer);
  } else {
    Show(LevelUpBar, true);
    LevelUpFill->fillAmount = static_cast<float>(save->Xp.Ratio(threshold));
    Show(LevelUpButton, false);
  }
}

void IdleUI::RefreshMultiplier(IdleManagerBase& manager) {
  std::optional<MultiplierExtention> offer = manager.GetCurrentPossibleExtention();
  // The text is rewritten only while there is an offer, so the tab keeps its last wording as it
  // slides away.
  if (offer) {
    MultiplierButtonText->text = "Gain X2 for " + base::FormatValue(offer->extraTime, "") + " mins";
  }
  // The 0.5 delays only the slide in; SetTabVisible ignores the delay when it hides a tab.
  SetTabVisible(MultiplierButton->Owner(), _multiplyButtonVisible, offer.has_value(), 0.5);
  IdleGameSaveBase* save = manager.GetSave();
  const bool cash = save->IsMultiplierOn();
  MultiplierCountdownText->text =
      cash ? CountdownText(save->RemainingMultiplierTime()) : std::string("00:00");
  SetTabVisible(*MultiplierCountdown, _multiplycounterVisible, cash, 0);
  const bool xp = save->IsXPMultiplierOn();
  XPMultiplierCountdownText->text =
      xp ? CountdownText(save->RemainingXPMultiplierTime()) : std::string("00:00");
  SetTabVisible(*XPMultiplierCountdown, _xpMultiplycounterVisible, xp, 0);
}

void IdleUI::RefreshSceneSign(IdleManagerBase& manager) {
  // With a single scene there is nothing further to unlock, so the sign goes off and the flags are
  // not worked out.
  if (manager.Scenes.size() < 2) {
    Show(WorldBuyableSign, false);
    return;
  }
  // Both flags start afresh each frame: a sign must not outlive the scene that raised it.
  worldIsUnlockable = false;
  WorldIsBuyable = false;
  // Scene 0 is skipped, and the first unlockable scene in list order decides. If scenes 2 and 3
  // are both unlockable, only scene 2 is asked whether it is buyable.
  for (size_t i = 1; i < manager.Scenes.size(); ++i) {
    if (manager.Scenes[i]->IsUnlockableWithSkip()) {
      worldIsUnlockable = true;
      WorldIsBuyable = manager.Scenes[i]->IsBuyable();
      break;
    }
  }
  // A buyable scene makes the sign blink, and one that is unlockable but not yet buyable keeps it
  // steadily lit. Unscaled time keeps the blink going while game time is stopped.
  if (WorldIsBuyable) {
    const double t = GetWorld().Time().unscaledTime;
    // A half-second cycle, lit for its first half: t = 10.1 leaves 0.1 and shows the sign, t =
    // 10.3 leaves 0.3 and hides it.
    blink = std::fmod(t, 0.5) < 0.25;
  } else {
    blink = true;
  }
  Show(WorldBuyableSign, worldIsUnlockable && blink);
}

// Checks the save itself, since Initialize calls it without having made sure there is one.
void IdleUI::RefreshPrestigeButton(IdleManagerBase& manager) {
  IdleGameSaveBase* save = manager.GetSave();
  bool show = false;
  if (manager.UsePrestige && save != nullptr) {
    const bool prestigeTutorial = save->CurrentTutorial == manager.PrestigeTutorialIndex;
    // The prestige tutorial needs its button, so readiness is not asked for here.
    if (prestigeTutorial) {
      show = true;
    } else {
      // Any other running tutorial, index 0 or above, hides the button. With none running, one
      // past prestige is enough to keep it shown even when the next is not ready.
      const bool ok = save->CurrentTutorial < 0;
      show = ok && (manager.IsPrestigeReady() || save->PrestigeCount > 0);
    }
  }
  Show(PopUpPrestigeButton, show);
}

// The manager must exist when this is called. Without a save it returns before changing anything,
// so the HUD keeps what it last showed.
void IdleUI::RefreshFrame() {
  IdleManagerBase& manager = *IdleManagerBase::Instance();
  IdleGameSaveBase* save = manager.GetSave();
  if (save == nullptr) return;
  // Read once and handed on, so all parts of one frame agree on whether a tutorial is running.
  const bool tutorial = manager.IsTutorialRunning();
  CurrencyBalanceText->text = manager.CurrentSceneBalance().ToString();
  HardCurrencyBalanceText->text = std::to_string(save->HardCurrencyBalance);
  RefreshUpgradeButtons(manager, tutorial);
  RefreshLevel(manager, tutorial);
  RefreshMultiplier(manager);
  RefreshSceneSign(manager);
  Show(LotteryAvailableSign, manager.IsClaimHardCurrencyAvailable());
  Show(LogInBonusAvailableSign, manager.IsLogInBonusAvailable());
  // Colour and clickability are set together each frame, so the settings button recovers by itself
  // when the tutorial ends.
  SettingsButtonPicto->color =
      ActivePalette().GetColor(tutorial ? ColorId::PictoDisabled : ColorId::UIPicto);
  SettingsButton->SetIsClickable(!tutorial);
  RefreshPrestigeButton(manager);
  // The login bonus lives in a service of its own: until it installs, its button cannot open it.
  PopUpLogInBonusButton->SetIsClickable(LogInBonusPort::Instance() != nullptr);
  GetWorld().GlobalRenderValues().SetGlobalFloat(
      "UnscaledTime", static_cast<float>(GetWorld().Time().unscaledTime));
}

// ---- tabs ----

void IdleUI::UpdateTabsYPosition(bool instant) {
  // The tabs stack downwards: with the offer and the cash countdown both visible, cash sits at
  // -170 and XP at -295; with only the cash countdown, they are at 0 and -125.
  const float y = _multiplyButtonVisible ? -170.0f : 0.0f;
  const float xpY = _multiplycounterVisible ? y - 125 : y;
  auto place = [&](engine::SceneObject& tab, float to) {
    auto* rt = UiBuilder::Rect(tab);
    if (!_tabInit || instant) {
      rt->anchoredPosition.y = to;
      return;
    }
    GetWorld().Tweens().MoveAnchoredY(*rt, to, 0.5).SetEase(engine::Ease::OutQuad).SetUnscaled();
  };
  place(*MultiplierCountdown, y);
  place(*XPMultiplierCountdown, xpY);
}

void IdleUI::SetTabVisible(engine::SceneObject& tab, bool& visible, bool show, double delay) {
  // RefreshFrame calls this every frame; without this test the slide would restart each time and
  // never finish.
  if (visible == show) return;
  // The flag belongs to the caller and is read by UpdateTabsYPosition, so it has to change before
  // that call at the end.
  visible = show;
  auto* rt = UiBuilder::Rect(tab);
  engine::TweenManager& tweens = GetWorld().Tweens();
  // Ends a slide in the opposite direction, which would otherwise pull against the new one and, if
  // it was hiding the tab, switch it off at its end.
  tweens.KillTweensOf(rt);
  if (show) {
    tab.SetActive(true);
    tweens.MoveAnchoredX(*rt, 0, 0.5).SetDelay(delay).SetEase(engine::Ease::OutQuad).SetUnscaled();
  } else {
    // The tab is deactivated only when the slide is over, so it can be seen leaving; the handle
    // covers a tab destroyed before then.
    engine::Handle<engine::SceneObject> h(&tab);
    tweens.MoveAnchoredX(*rt, kTabHiddenX, 0.5)
        .SetEase(engine::Ease::OutQuad)
        .SetUnscaled()
        .OnComplete([h] {
          if (h) h->SetActive(false);
        });
  }
  // Comes after KillTweensOf, which also stops a vertical move of this tab; placing the tabs again
  // gives it its height back.
  UpdateTabsYPosition(false);
}
