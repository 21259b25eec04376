/*
 * Pays a diamond grant, multiplied after a video or plain on closing. Show stores the amount,
 * multiplier, tracking name and closing rule. CollectMultiplied, wired to the video button, and
 * Close, reached by the close control and the back key, then work from those fields. Both end by
 * hiding the popup and running AfterReward.
 */
#include "ui/pop_up_bonus_hc.h"

#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "ui/close_button_appear.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

#include <cmath>

PopUpBonusHC* PopUpBonusHC::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpBonusHC", {900, 1200});
  auto* p = o->AddComponent<PopUpBonusHC>();
  p->Title = UiBuilder::Label(*o, "Title", "", {0, 500}, {800, 110}, 64);
  UiBuilder::Tint(p->Title->Owner(), ColorId::PopupTitle);
  p->Picture_ = UiBuilder::AddImage(*UiBuilder::Element(*o, "Picture", {0, 280}, {300, 300}), "",
                                    engine::Color::White(), false);
  p->Message = UiBuilder::Label(*o, "Message", "", {0, 80}, {800, 100}, 40);
  p->Amount = UiBuilder::Label(*o, "Amount", "", {0, -40}, {600, 120}, 80);
  auto* collect = MakeButton<AdButton>(*o, "CollectButton", "", {0, -250}, {420, 150});
  collect->AdImage =
      UiBuilder::AddImage(*UiBuilder::Element(collect->Owner(), "AdImage", {-170, 0}, {60, 60}),
                          "video", engine::Color::White(), false);
  p->CollectButton = collect;
  p->CollectLabel = collect->LabelText;
  p->VideoStatus = UiBuilder::Label(*o, "VideoStatus", "", {0, -400}, {800, 60}, 30);
  p->CloseButton = p->AddCloseButton(*o, {360, 510});
  p->CloseButton->Owner().AddComponent<CloseButtonAppear>();
  engine::Handle<PopUpBonusHC> self(p);
  collect->OnButtonClicked.AddListener([self] {
    if (PopUpBonusHC* b = self.Get()) b->CollectMultiplied();
  });
  return p;
}

void PopUpBonusHC::Show(int bonus, float multiplier, const std::string& title,
                        const std::string& message, const std::string& buttonText,
                        const std::string& trackingID, const Picture& picto, bool closeToCollect) {
  // Only a strictly smaller amount is turned away: with 10 diamonds open, a Show of 5 is ignored,
  // while 10 or 20 overwrites the stored grant and its texts.
  if (IsShown() && _bonus > bonus) return;
  _bonus = bonus;
  _multiplier = multiplier;
  _trackingID = trackingID;
  _closeToCollect = closeToCollect;
  Title->text = title;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // The caller's picture comes first, then the manager's diamond icon, and an empty picture when
  // there is no manager.
  Picture_->sprite = !picto.empty() ? picto : manager ? manager->HardCurrencyIcon : Picture();
  Message->text = message;
  Message->Owner().SetActive(!message.empty());
  Amount->text = std::to_string(bonus);
  CollectButton->Init(buttonText, trackingID);
  ShowPopUp();
}

void PopUpBonusHC::CollectMultiplied() {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy != nullptr) {
    // A fractional multiplier rounds down after the product: 5 diamonds at 1.5 make 7.5 and pay 7.
    economy->GainHardCurrency(
        static_cast<int64_t>(std::floor(_multiplier * static_cast<float>(_bonus))), "PopUpBonus");
    economy->SaveGame();
  }
  if (IdleUI* hud = IdleUI::Instance()) hud->RainAfterDelay(true);
  TrackingPort::Log(_trackingID + "_collectedx3");
  HidePopUp();
  AfterReward(_trackingID, false, false);
}

void PopUpBonusHC::Close() {
  // Overrides the base Close, so the back key obeys the same conditions: nothing happens while the
  // close control is inactive or a tutorial step keeps the popup.
  if (!IsShown() || !CloseButton || !CloseButton->Owner().ActiveInHierarchy() || !CanBeClosed())
    return;
  // When this is unset, closing gives the diamonds up: nothing is paid, saved or logged here, yet
  // the popup still hides and the plain-close chain below still runs.
  if (_closeToCollect) {
    if (RewardEconomy* economy = RewardEconomy::Instance()) {
      economy->GainHardCurrency(_bonus, "PopUpBonus");
      economy->SaveGame();
    }
    if (IdleUI* hud = IdleUI::Instance())
      hud->SpawnFX("popHCSmallFX", UiBuilder::Rect(Amount->Owner()), false, 2);
    TrackingPort::Log(_trackingID + "_collected");
  }
  HidePopUp();
  AfterReward(_trackingID, true, true);
}
