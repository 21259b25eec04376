/*
 * Offers seconds of production for diamonds or for a video. Create builds one free line and
 * kLineCount paid ones, and Init writes the offers from Settings into them. A line's button leads
 * to its Buy, which fast-forwards the game, saves, and closes the popup by way of the HUD.
 */
#include "ui/pop_up_fast_forward.h"

#include "economy/idle_manager_base.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

FastForwardLine* FastForwardLine::Create(engine::SceneObject& parent, const std::string& name,
                                         float y, bool ad) {
  engine::SceneObject* o = UiBuilder::Element(parent, name, {0, y}, {840, 200});
  UiBuilder::PaletteImage(*o, "line", ColorId::ContainerBG, false);
  auto* line = o->AddComponent<FastForwardLine>();
  line->IsAd = ad;
  line->Description = UiBuilder::Label(*o, "Description", "", {-170, 0}, {460, 100}, 40);
  engine::Handle<FastForwardLine> self(line);
  // Both kinds of line share this listener; they differ only in the button that fires it.
  auto buy = [self] {
    if (FastForwardLine* l = self.Get()) l->Buy();
  };
  if (ad) {
    auto* video = MakeButton<AdButton>(*o, "VideoButton", "Free", {270, 0}, {260, 160});
    video->AdImage =
        UiBuilder::AddImage(*UiBuilder::Element(video->Owner(), "AdImage", {-90, 0}, {60, 60}),
                            "video", engine::Color::White(), false);
    video->AdName = "FastForward";
    video->OnButtonClicked.AddListener(buy);
    line->VideoButton = video;
  } else {
    auto* button = MakeButton<HCPurchaseButton>(*o, "ButtonBuy", "", {270, 0}, {260, 160});
    // The button's own label is hidden because the price label and the currency image take its
    // place.
    button->LabelText->Owner().SetActive(false);
    button->AmountText = UiBuilder::Label(button->Owner(), "Price", "", {30, 0}, {180, 80}, 40);
    button->CurrencyImage = UiBuilder::AddImage(
        *UiBuilder::Element(button->Owner(), "CurrencyImage", {-90, 0}, {60, 60}), "",
        engine::Color::White(), false);
    line->CurrencyImage = button->CurrencyImage;
    button->TrackingID = "FastForward";
    button->OnButtonClicked.AddListener(buy);
    line->ButtonBuy = button;
  }
  return line;
}

void FastForwardLine::SetSeconds(int seconds) {
  SecondsFastForward = seconds;
  Description->text = std::to_string(seconds) + " seconds";
}

// Takes no payment itself: it is reached only through the click event of the line's video or
// diamond button, so that button has to settle the price first.
void FastForwardLine::Buy() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr) return;
  manager->FastForward(SecondsFastForward);
  manager->SaveGame();
  // A line keeps no link to its popup and finds it through the HUD. Close() honours CanBeClosed(),
  // so a tutorial step can keep the popup open after a purchase.
  if (IdleUI* hud = IdleUI::Instance())
    if (hud->PopUpFastForward) hud->PopUpFastForward->Close();
}

PopUpFastForward* PopUpFastForward::Create(engine::SceneObject& popUpRoot) {
  engine::SceneObject* o = MakeFrame(popUpRoot, "PopUpFastForward", {900, 1300});
  auto* p = o->AddComponent<PopUpFastForward>();
  UiBuilder::Tint(UiBuilder::Label(*o, "Title", "Fast Forward", {0, 570}, {700, 110}, 64)->Owner(),
                  ColorId::PopupTitle);
  p->AddCloseButton(*o, {360, 560});
  p->FreeLine = FastForwardLine::Create(*o, "FreeLine", 380, true);
  // Lines are 200 high and 220 apart, which leaves a gap of 20: their centres fall at 160, -60,
  // -280 and -500.
  for (int i = 0; i < kLineCount; ++i)
    p->Lines.emplace_back(FastForwardLine::Create(*o, "Line" + std::to_string(i),
                                                  160 - 220.0f * static_cast<float>(i), false));
  return p;
}

// Show does not call this, so it has to run after Settings is filled or changed, or the lines keep
// their old offers.
void PopUpFastForward::Init() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  FreeLine->Owner().SetActive(manager != nullptr && manager->UseAdFastForwardLine);
  if (manager != nullptr && !Settings.FastForwards.empty())
    FreeLine->SetSeconds(Settings.FastForwards.front().SecondsForward);
  const auto& offers = Settings.FastForwards;
  for (size_t i = 0; i < Lines.size(); ++i) {
    FastForwardLine& line = *Lines[i];
    const bool shown = i < offers.size();
    line.Owner().SetActive(shown);
    if (!shown) continue;
    line.SetSeconds(offers[i].SecondsForward);
    line.ButtonBuy->SetPrice(offers[i].Cost);
  }
}
