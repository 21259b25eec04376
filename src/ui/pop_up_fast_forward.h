// The fast-forward shop: one line per offer of its settings (diamonds for seconds of
// production), lines beyond the offers hidden, and a free video line when UseAdFastForwardLine.
// The free line plays the first offer's seconds (the offers carry no time of their own for it).
#pragma once

#include "economy/fast_forward_settings.h"
#include "ui/ad_button.h"
#include "ui/hc_purchase_button.h"
#include "ui/pop_up.h"

#include <vector>

class FastForwardLine : public engine::Component {
 public:
  engine::Handle<engine::Text> Description;
  engine::Handle<engine::Image> CurrencyImage;
  engine::Handle<HCPurchaseButton> ButtonBuy;
  engine::Handle<AdButton> VideoButton;
  bool IsAd = false;
  int SecondsFastForward = 0;

  static FastForwardLine* Create(engine::SceneObject& parent, const std::string& name, float y,
                                 bool ad);
  void SetSeconds(int seconds);

 private:
  void Buy();
};

class PopUpFastForward : public PopUp {
 public:
  static constexpr int kLineCount = 4;

  FastForwardSettings Settings;
  engine::Handle<FastForwardLine> FreeLine;
  std::vector<engine::Handle<FastForwardLine>> Lines;

  static PopUpFastForward* Create(engine::SceneObject& popUpRoot);
  void Init();
  void Show() { ShowPopUp(); }
};
