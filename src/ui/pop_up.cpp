#include "ui/pop_up.h"

#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/reachability.h"
#include "services/ads_manager.h"
#include "ui/idle_ui.h"
#include "ui/reward_economy.h"

void PopUp::OnEnable() {
  if (IdleUI* hud = IdleUI::Instance()) hud->RegisterPopup(this);
  Owner().SetAsLastSibling();
}

void PopUp::OnDisable() {
  if (IdleUI* hud = IdleUI::Instance()) hud->UnRegisterPopup(this);
}

bool PopUp::IsShown() const {
  return OwnerPtr() != nullptr && Owner().ActiveInHierarchy();
}

void PopUp::Close() {
  if (CanBeClosed()) HidePopUp();
}

void PopUp::ShowPopUp() {
  Owner().SetActive(true);
}

void PopUp::HidePopUp() {
  Owner().SetActive(false);
}

std::string PopUp::VideoStatusText() {
  AdsManager* ads = AdsManager::Instance();
  if (ads != nullptr && ads->IsRewardedAdAvailable()) return "";
  return platform::Reachability::Instance().IsReachable() ? "Waiting for video."
                                                          : "Internet required.";
}

void PopUp::WriteVideoStatus(const engine::Handle<engine::Text>& status) {
  if (engine::Text* text = status.Get()) text->text = VideoStatusText();
}

void PopUp::AfterReward(const std::string& trackingID, bool plainClose, bool withInterstitial) {
  RewardEconomy* economy = RewardEconomy::Instance();
  if (economy != nullptr && economy->IsTutorialRunning()) return;
  if (economy != nullptr && economy->TryShowingRating()) return;
  if (!plainClose || !withInterstitial) return;
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->ShowInterstitial(trackingID, [](bool result) {
      engine::Log::Info("Callback: {}", result ? "True" : "False");
    });
  }
}
