/*
 * Builds the HUD canvas with its effect layers and popups, and gives the rest of the game one
 * object to ask for messages, bonuses, floating points and effects. Create assembles it in a fixed
 * order: canvas, layers, HUD, popups, pools. Requests then go to a popup or put an object on a
 * layer, and tweens on unscaled time give that object back or destroy it. Delayed callbacks check
 * a handle first, because the HUD or the object may be gone by then. Open popups sit in one
 * registry, which the back key and the pointer test consult.
 */
#include "ui/idle_ui.h"

#include "economy/bonus_offer.h"
#include "economy/idle_manager_base.h"
#include "economy/idle_scene_save.h"

#include "economy/game_ports.h"
#include "platform/app_info.h"
#include "platform/debug_console.h"
#include "platform/engine/camera.h"
#include "platform/engine/canvas.h"
#include "platform/engine/event_system.h"
#include "platform/engine/image.h"
#include "platform/engine/shadow.h"
#include "platform/engine/text.h"
#include "platform/engine/world.h"
#include "script/runtime/bind.h"
#include "ui/color_palette.h"
#include "ui/custom_button.h"
#include "ui/default_color.h"
#include "ui/house_video_overlay.h"
#include "ui/pop_up.h"
#include "ui/pop_up_ad.h"
#include "ui/pop_up_bonus.h"
#include "ui/pop_up_bonus_hc.h"
#include "ui/pop_up_complete.h"
#include "ui/pop_up_fast_forward.h"
#include "ui/pop_up_fast_forward_bonus.h"
#include "ui/pop_up_friendly_bonus_script.h"
#include "ui/pop_up_info.h"
#include "ui/pop_up_more_hard_currency.h"
#include "ui/pop_up_more_prestige.h"
#include "ui/pop_up_multi_scene.h"
#include "ui/pop_up_multiplier.h"
#include "ui/pop_up_prestige.h"
#include "ui/pop_up_settings.h"
#include "ui/pop_up_welcome_back.h"
#include "ui/reward_economy.h"
#include "ui/ui_builder.h"

#include <algorithm>
#include <functional>

namespace {

// A name that is no ColorId gives white, so a mistyped colour still draws.
engine::Color PaletteColorNamed(const std::string& name) {
  std::optional<ColorId> id = ColorIdFromName(name);
  return id ? ActivePalette().GetColor(*id) : engine::Color::White();
}

}  // namespace

// Publishes the HUD in three places at once: its own instance pointer and the two ports through
// which other code reaches it. The destructor withdraws from the same three.
IdleUI::IdleUI() {
  _instance = this;
  IdleHud::SetInstance(this);
  TutorialHudPort::SetInstance(this);
}

IdleUI::~IdleUI() {
  // Needed when OnDestroy has not run: the console's commands point at this object.
  if (consoleRegistered_) platform::DebugConsole::Instance().Unregister(this);
  TutorialHudPort::Clear(this);
  IdleHud::Clear(this);
  // A newer HUD may have taken the slot already; it must not be cleared then.
  if (_instance == this) _instance = nullptr;
}

// The order of the steps matters. The scaler is there before IdleUI is added because Awake looks
// it up, and _deviceType, set in Awake, is read further down. The four layers are siblings, drawn
// in the order they are created: back effects, floating texts, popups, front effects.
IdleUI* IdleUI::Create(engine::World& world, std::string name) {
  engine::SceneObject* root = world.CreateObject(std::move(name));
  root->AddComponent<engine::Canvas>();
  root->AddComponent<engine::CanvasScaler>();
  InstallDefaultPalette();
  auto* hud = root->AddComponent<IdleUI>();
  hud->FXBack = UiBuilder::Stretched(*root, "FXBack");
  hud->ParentPoppingTexts = UiBuilder::Stretched(*root, "ParentPoppingTexts");
  hud->PopUpRoot = UiBuilder::Stretched(*root, "PopUpRoot");
  hud->FXFront = UiBuilder::Stretched(*root, "FXFront");
  hud->BuildHud();
  if (hud->_deviceType == DeviceType::iPhoneX)
    UiBuilder::Rect(*hud->Bottom)->anchoredPosition = {0, 55};
  // The popups are siblings too, so a later one is drawn over an earlier one; HandleBackKey relies
  // on that order.
  hud->PopUpBonus = PopUpBonus::Create(*hud->PopUpRoot);
  hud->PopUpFastForwardBonus = PopUpFastForwardBonus::Create(*hud->PopUpRoot);
  hud->PopUpWelcomeBack = PopUpWelcomeBack::Create(*hud->PopUpRoot);
  hud->PopUpFriendlyBonus = PopUpFriendlyBonusScript::Create(*hud->PopUpRoot);
  hud->PopUpBonusHC = PopUpBonusHC::Create(*hud->PopUpRoot);
  hud->PopUpMultiplier = PopUpMultiplier::Create(*hud->PopUpRoot);
  hud->PopUpPrestige = PopUpPrestige::Create(*hud->PopUpRoot);
  hud->PopUpMorePrestige = PopUpMorePrestige::Create(*hud->PopUpRoot);
  hud->PopUpMultiScene = PopUpMultiScene::Create(*hud->PopUpRoot);
  hud->PopUpFastForward = PopUpFastForward::Create(*hud->PopUpRoot);
  hud->PopUpSettings = PopUpSettings::Create(*hud->PopUpRoot);
  hud->PopUpMoreHardCurrency = PopUpMoreHardCurrency::Create(*hud->PopUpRoot);
  // The pools' factories create their objects under ParentPoppingTexts, which has to exist by now.
  hud->BuildPools();
  // On the desktop a playing video needs a screen of its own.
  HouseVideoOverlay::Create(world, platform::ServiceSlot<platform::RewardedVideo>::Shared());
  return hud;
}

// Sorts by height over width, both limits belonging to the lower class. 1536 × 2048 gives 1.33, an
// iPad; 1080 × 1920 gives 1.78, an iPhone; 1125 × 2436 gives 2.17, an iPhoneX. A width of zero
// counts as ratio 0 and so as an iPad.
DeviceType IdleUI::ClassifyScreen(float width, float height) {
  const float r = width > 0 ? height / width : 0;
  if (r <= 1.3433334f) return DeviceType::iPad;
  if (r > 2.0444443f) return DeviceType::iPhoneX;
  return DeviceType::iPhone;
}

void IdleUI::Awake() {
  const engine::Vector2 screen = GetWorld().GetScreen().Size();
  _deviceType = ClassifyScreen(screen.x, screen.y);
  // A tablet's layout keeps the reference height; phones keep its width.
  if (_deviceType == DeviceType::iPad)
    if (auto* scaler = Owner().GetComponent<engine::CanvasScaler>()) scaler->matchWidthOrHeight = 1;
  // The commands are bound to this object and have to be withdrawn before it goes: OnDestroy does
  // so, or else the destructor.
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  console.Register(this, "TogglePopping", &IdleUI::TogglePopping, {"on"});
  console.Register(this, "ToggleCameraBonus", &IdleUI::ToggleCameraBonus, {"on"});
  console.Register(this, "ToggleUI", &IdleUI::ToggleUI, {"on", "force"});
  console.Register(this, "ElevateBottomButtons", &IdleUI::ElevateBottomButtons,
                   {"distance", "adBanner"});
  console.Register(this, "ShowPopUp", &IdleUI::ShowPopUp, {"name"});
  consoleRegistered_ = true;
  // The safe area is known once the window has settled.
  engine::Handle<IdleUI> self(this);
  // Unscaled, so the header is fitted even while the game's time scale is zero.
  GetWorld()
      .Tweens()
      .DelayedCall(0.1,
                   [self] {
                     if (IdleUI* hud = self.Get()) hud->FitHeaderToSafeArea();
                   })
      .SetUnscaled();
}

void IdleUI::FitHeaderToSafeArea() {
  if (!Header) return;
  const engine::Screen& screen = GetWorld().GetScreen();
  const engine::Vector2 size = screen.Size();
  if (size.x <= 0 || size.y <= 0) return;
  auto* rt = UiBuilder::Rect(*Header);
  const engine::Rect& safe = screen.safeArea;
  rt->anchorMin = {safe.x / size.x, safe.y / size.y};
  rt->anchorMax = {(safe.x + safe.width) / size.x, (safe.y + safe.height) / size.y};
  rt->anchoredPosition = {0, 0};
  rt->sizeDelta = {0, 0};
  // The side groups hang on the screen's corners: move them in by the insets, in canvas units.
  auto* canvas = Owner().GetComponent<engine::Canvas>();
  // Insets are in pixels but positions in canvas units. In the example above the top inset is 132
  // pixels, which at a scale of 1.04 is about 127 units.
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  const float top = (size.y - (safe.y + safe.height)) / scale;
  const float left = safe.x / scale;
  const float right = (size.x - (safe.x + safe.width)) / scale;
  // Each position is worked out from the recorded one, not from the current one, so a repeated
  // call does not push the groups further in.
  for (const SafeHung& hung : _safeHung) {
    if (!hung.object) continue;
    auto* r = UiBuilder::Rect(*hung.object);
    // An anchor left of the middle moves right by the left inset; one at the middle or beyond
    // moves left by the right inset.
    const float dx = r->anchorMin.x < 0.5f ? left : -right;
    r->anchoredPosition = {hung.position.x + dx, hung.position.y - top};
  }
}

// Records where the object hangs at this moment as its place without insets, so call it before the
// object has been moved in. The move itself waits for the next FitHeaderToSafeArea.
void IdleUI::HangBelowSafeTop(engine::SceneObject& o) {
  _safeHung.push_back({&o, UiBuilder::Rect(o)->anchoredPosition});
}

// Takes over a tap button that is a direct child of the HUD; another parent leaves it untouched,
// since sibling indices compare only under one parent.
void IdleUI::AdoptTapButton(engine::SceneObject& tap) {
  if (!PopUpRoot || tap.Parent() != &Owner()) return;
  // Taking the index of PopUpRoot puts the button just before it, so open popups are drawn over
  // the button.
  if (tap.SiblingIndex() > PopUpRoot->SiblingIndex())
    tap.SetSiblingIndex(PopUpRoot->SiblingIndex());
  _tapButton = &tap;
  PlaceTapButton();
}

// Copies the slot's layout to a button that is not a child of the bottom bar. It has to run again
// whenever the bar moves, as ElevateBottomButtons does.
void IdleUI::PlaceTapButton() {
  if (!_tapButton || !TapButtonSlot || !Bottom) return;
  // The slot hangs on the bottom bar's bottom centre, which is the HUD's bottom centre moved
  // by the bar's own position.
  const auto* slot = UiBuilder::Rect(*TapButtonSlot);
  auto* rt = UiBuilder::Rect(*_tapButton);
  rt->anchorMin = rt->anchorMax = slot->anchorMin;
  rt->pivot = slot->pivot;
  // A slot at (0, 120) on a bar raised by 55 puts the button at (0, 175).
  rt->anchoredPosition = slot->anchoredPosition + UiBuilder::Rect(*Bottom)->anchoredPosition;
  rt->sizeDelta = slot->sizeDelta;
}

// Opens a popup by its exact name for the debug console and answers in text; an unknown name gets
// the list of known ones.
std::string IdleUI::ShowPopUp(const std::string& name) {
  // Each opens through the popup's own Show, as its HUD button does.
  auto opener = [](auto& popup) -> std::function<void()> {
    // Captures the member handle by reference, which is fine because the table lives no longer
    // than this call.
    return [&popup] {
      if (popup) popup->Show();
    };
  };
  const std::pair<const char*, std::function<void()>> popups[] = {
      {"PopUpSettings", opener(PopUpSettings)},
      {"PopUpMultiScene", opener(PopUpMultiScene)},
      {"PopUpFastForward", opener(PopUpFastForward)},
      {"PopUpMoreHardCurrency", opener(PopUpMoreHardCurrency)},
      {"PopUpMultiplier", opener(PopUpMultiplier)},
      {"PopUpPrestige", opener(PopUpPrestige)},
      {"PopUpMorePrestige", opener(PopUpMorePrestige)},
      {"PopUpUpgrades",
       [this] {
         // Lists the index of each upgrade: three upgrades give 0, 1, 2. Without a manager the
         // list stays empty.
         std::vector<int> all;
         if (IdleManagerBase* manager = IdleManagerBase::Instance())
           for (int i = 0; i < static_cast<int>(manager->EconomySettings.Upgrades.size()); ++i)
             all.push_back(i);
         OnPopUpUpgradesButtonClicked(all, {}, "Upgrades");
       }},
  };
  std::string known;
  for (const auto& [popupName, show] : popups) {
    if (name == popupName) {
      show();
      return "shown " + name;
    }
    // Grows with each name that did not match, so it is complete when the loop runs out.
    known += (known.empty() ? "" : ", ") + std::string(popupName);
  }
  return "no popup named \"" + name + "\"; known: " + known;
}

void IdleUI::ToggleCameraBonus(bool on) {
  if (BonusLayerPort* layer = BonusLayerPort::Instance()) layer->SetCameraActive(on);
}

// Sets the bar's height outright: the distance replaces the lift Create gives an iPhoneX instead
// of adding to it. With adBanner false the banner background stays as it is.
void IdleUI::ElevateBottomButtons(float distance, bool adBanner) {
  if (adBanner && BannerBackground) BannerBackground->SetActive(true);
  if (Bottom) UiBuilder::Rect(*Bottom)->anchoredPosition = {0, distance};
  PlaceTapButton();
}

void IdleUI::OnDestroy() {
  platform::DebugConsole::Instance().Unregister(this);
  // Tells the destructor that the console has already been dealt with.
  consoleRegistered_ = false;
}

// ---- registry ----

void IdleUI::RegisterPopup(PopUp* popup) {
  if (popup == nullptr) return;
  // A popup that registers twice is held once.
  for (auto& h : _openedPopUps)
    if (h.Raw() == popup) return;
  _openedPopUps.emplace_back(popup);
}

void IdleUI::UnRegisterPopup(PopUp* popup) {
  std::erase_if(_openedPopUps,
                [popup](const engine::Handle<PopUp>& h) { return h.Raw() == popup; });
}

// Leaves out handles whose popup no longer exists, so a popup destroyed without unregistering does
// not count as open.
std::vector<PopUp*> IdleUI::OpenedPopUps() const {
  std::vector<PopUp*> open;
  for (auto& h : _openedPopUps)
    if (PopUp* p = h.Get()) open.push_back(p);
  return open;
}

bool IdleUI::IsPopupOpened() const {
  return !OpenedPopUps().empty();
}

// Tells callers whether the HUD claims the pointer. An open popup claims it wherever the pointer
// is, and so does a switched-off event system, which spares the raycast.
bool IdleUI::IsPointerOverUIObject() const {
  if (IsPopupOpened()) return true;
  engine::World& world = GetWorld();
  if (!world.Events().enabled) return true;
  // Hits outside this HUD's own hierarchy, such as those on another canvas, do not count.
  for (const engine::UiHit& hit : world.Events().Raycast(world.GetInput().PointerPosition()))
    if (hit.object == &Owner() || hit.object->IsChildOf(Owner())) return true;
  return false;
}

// ---- popups ----

void IdleUI::ShowMessage(const std::string& title, const std::string& description,
                         const std::string& acceptButton, const std::string& declineButton,
                         const Picture& image, std::function<void(bool)> callback) {
  // Each message gets a popup of its own, so a second message does not overwrite the text or the
  // callback of the first.
  PopUpInfo* info = PopUpInfo::Create(*PopUpRoot);
  info->Show(title, description, acceptButton, declineButton, image, std::move(callback));
}

// Adjusts the bonus, then shows it. Up to and including the level MultiplyBonusBeforeLevel it is
// multiplied, and after that raised to the minimum: with a factor of 3 and a minimum of 10, an
// early bonus of 2 becomes 6 and then 10. The multiplier argument is passed on and not applied
// here.
void IdleUI::GiveBonus(HugeNumber bonus, const std::string& title, const Picture& image,
                       const std::string& message, const Picture& iconCurrency,
                       const std::string& buttonText, const std::string& trackingID,
                       int multiplier) {
  RewardEconomy* economy = RewardEconomy::Instance();
  // Without an economy the default settings still supply the minimum.
  const RewardSettings settings = economy ? economy->Settings() : RewardSettings{};
  if (economy != nullptr && economy->Level() <= settings.MultiplyBonusBeforeLevel)
    bonus = bonus * HugeNumber(settings.StartGameBonusMultiplier);
  const HugeNumber least(static_cast<double>(settings.MinBonus));
  if (bonus < least) bonus = least;
  PopUpBonus->Show(bonus, title, image, message, iconCurrency, buttonText, trackingID, multiplier,
                   false);
  // Scripts receive the adjusted bonus, after the popup has been shown with it.
  qob::ScriptEvent::Fire(ScriptGiveBonus, {BonusOffer{bonus, title, image, message, iconCurrency,
                                                      buttonText, trackingID, multiplier}
                                               .ToScript()});
}

void IdleUI::GiveFastForwardBonus(HugeNumber bonus, int time, const Picture& iconCurrency,
                                  int multiplier) {
  PopUpFastForwardBonus->Show(bonus, time, iconCurrency, multiplier);
  // Here scripts receive the popup's scene object rather than a description of the offer.
  qob::ScriptEvent::Fire(ScriptGiveFastForwardBonus, {ScriptFormOf(PopUpFastForwardBonus.Get())});
}

// Scripts deal in scene objects, so a component is represented by its owner; null becomes an empty
// script value.
qob::ScriptValue IdleUI::ScriptFormOf(engine::Component* component) {
  if (component == nullptr) return {};
  return qob::bind::Marshal<engine::SceneObject*>::ToScript(&component->Owner());
}

qob::ScriptValue IdleUI::ShowWelcomeBack(HugeNumber gain, const Picture& iconCurrency,
                                         int multiplier) {
  PopUpWelcomeBack->Show(gain, iconCurrency, multiplier);
  return {};
}

// False when there is no such popup or AddGain returns false, which tells the caller that the gain
// was not taken.
bool IdleUI::AddToOpenWelcomeBack(HugeNumber gain) {
  return PopUpWelcomeBack && PopUpWelcomeBack->AddGain(gain);
}

void IdleUI::ShowCompletePopUp(HugeNumber bonus, const Picture& iconCurrency,
                               const std::string& trackingID) {
  // Built on first use and then reused, unlike the popups made in Create. It joins PopUpRoot as a
  // later sibling and so is drawn over those.
  if (!PopUpComplete) PopUpComplete = ::PopUpComplete::Create(*PopUpRoot);
  PopUpComplete->Show(bonus, iconCurrency, trackingID);
}

void IdleUI::ShowSavingDisabled(const std::string& reason) {
  // The banner stands for its text as well: the text is written without a check of its own.
  if (!SavingDisabledBanner) return;
  SavingDisabledText->text = "Progress is not being saved: " + reason;
  SavingDisabledBanner->SetActive(true);
}

void IdleUI::ShowGainEstimator(bool show) {
  if (!GainEstimatorPanel) return;
  GainEstimatorPanel->SetActive(show);
}

void IdleUI::SetGainEstimatorTexts(const std::string& nominal, const std::string& actual) {
  if (!GainEstimatorPanel) return;
  NominalGainText->text = nominal;
  ActualGainText->text = actual;
}

void IdleUI::ShowFriendlyBonus(const FriendlyBonusRequest& request) {
  PopUpFriendlyBonus->Show(request.amount, request.title, request.image, request.description,
                           request.iconCurrency, request.trackingID, request.actionAfterPopUp,
                           request.confirmationStep, request.buttonText);
}

// ---- floating texts ----

engine::SceneObject* IdleUI::MakePoppingText() {
  // Two objects on purpose: PopPoints places and scales the outer one while it moves and fades the
  // inner one, so the animations do not overwrite each other.
  engine::SceneObject* o = UiBuilder::Element(*ParentPoppingTexts, "PoppingText", {}, {400, 120});
  auto* rt = UiBuilder::Rect(*o);
  // Anchored to the lower left corner, so the result of ToCanvas can be used as the position
  // directly.
  rt->anchorMin = rt->anchorMax = {0, 0};
  engine::Text* text = UiBuilder::Label(*o, "Text", "", {0, 0}, {400, 120}, 64);
  // PopPoints and ResetPoppingText look for the shadow on the same object as the text; PopPoints
  // uses it without a null check.
  text->Owner().AddComponent<engine::Shadow>();
  o->SetActive(false);
  return o;
}

engine::SceneObject* IdleUI::MakePoppingCoin() {
  engine::SceneObject* o = UiBuilder::Element(*ParentPoppingTexts, "PoppingCoin", {}, {120, 120});
  auto* rt = UiBuilder::Rect(*o);
  rt->anchorMin = rt->anchorMax = {0, 0};
  UiBuilder::AddImage(*o, "coins_burst", engine::Color::White(), false);
  o->SetActive(false);
  return o;
}

// Brings a text back to its state before a pop. Its tweens are killed first, as one still running
// would go on changing the object during its next use.
void IdleUI::ResetPoppingText(engine::SceneObject& o) {
  o.SetActive(false);
  engine::TweenManager& tweens = o.GetWorld().Tweens();
  tweens.KillTweensOf(&o);
  if (engine::SceneObject* inner = o.GetChild(0)) {
    tweens.KillTweensOf(inner);
    // The fades of the text and of its shadow both have the text component as their target.
    if (auto* text = inner->GetComponent<engine::Text>()) tweens.KillTweensOf(text);
    if (auto* shadow = inner->GetComponent<engine::Shadow>()) shadow->effectColor.a = 0;
    // The rise in PopPoints is relative; without this a reused text would start 50 units higher
    // each time.
    if (auto* rt = inner->GetComponent<engine::RectTransform>()) rt->anchoredPosition = {0, 0};
  }
  // A reused text starts its pop from the normal size again.
  o.GetTransform().SetLocalScale({1, 1, 1});
}

// Each pool gets three callbacks: one makes an object, one switches it on when grabbed, one puts
// it away when dropped. Texts need the full reset; coins are not animated here and are just
// switched off.
void IdleUI::BuildPools() {
  engine::Handle<IdleUI> self(this);
  _poppingTextPool = std::make_unique<ObjectPool>(
      [self]() -> engine::Handle<engine::SceneObject> {
        IdleUI* hud = self.Get();
        // With the HUD gone the factory yields an empty handle.
        return hud ? engine::Handle<engine::SceneObject>(hud->MakePoppingText()) : nullptr;
      },
      [](const engine::Handle<engine::SceneObject>& o) { o->SetActive(true); },
      [](const engine::Handle<engine::SceneObject>& o) { ResetPoppingText(*o); },
      PoppingTextPoolAmountPrewarmed, "PoppingTexts");
  _poppingCoinsPool = std::make_unique<ObjectPool>(
      [self]() -> engine::Handle<engine::SceneObject> {
        IdleUI* hud = self.Get();
        return hud ? engine::Handle<engine::SceneObject>(hud->MakePoppingCoin()) : nullptr;
      },
      [](const engine::Handle<engine::SceneObject>& o) { o->SetActive(true); },
      [](const engine::Handle<engine::SceneObject>& o) { o->SetActive(false); },
      PoppingCoinsPoolAmountPrewarmed, "PoppingCoins");
}

// Converts screen pixels into canvas units: at a scale factor of 1.5 the pixel (540, 960) becomes
// (360, 640). Without a canvas pixels pass through unchanged.
engine::Vector2 IdleUI::ToCanvas(engine::Vector2 screen) const {
  auto* canvas = Owner().GetComponent<engine::Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  return {screen.x / scale, screen.y / scale};
}

// Pops a number over a place in the world, in real time whatever the game's speed. The outer
// object grows to 1.3 during the first 0.4 seconds while the inner one rises 50 units in 0.5. The
// shadow fades from 0.3 to 0.4 seconds and the text from 0.4 to 0.5, and the end of that last fade
// returns the object to its pool.
void IdleUI::PopPoints(HugeNumber points, engine::Vector3 worldPosition, const std::string& color,
                       const std::string& bevelColor) {
  if (!_PoppingObjectsShouldPop || !_poppingTextPool) return;
  engine::Handle<engine::SceneObject> grabbed = _poppingTextPool->Grab();
  if (!grabbed) return;
  engine::SceneObject& o = *grabbed;
  engine::World& world = GetWorld();
  engine::TweenManager& tweens = world.Tweens();

  // Without a main camera the text pops in the middle of the screen.
  engine::Vector2 screen = world.GetScreen().Size() * 0.5f;
  if (engine::Camera* camera = world.MainCamera()) {
    engine::Vector3 p = camera->WorldToScreenPoint(worldPosition);
    screen = {p.x, p.y};
  }
  const engine::Vector2 at = ToCanvas(screen);
  UiBuilder::Rect(o)->anchoredPosition = at;

  // The coin is optional: if the pool yields none, the text pops alone.
  if (engine::Handle<engine::SceneObject> coin = _poppingCoinsPool->Grab()) {
    UiBuilder::Rect(*coin)->anchoredPosition = at;
    // A plain pointer will do: the HUD owns the pool, and the callback first checks that the HUD
    // still exists.
    ObjectPool* coins = _poppingCoinsPool.get();
    engine::Handle<IdleUI> self(this);
    // The delay is in real seconds and follows the time scale at this moment: 2 seconds at normal
    // speed, 6 at a scale of 3.
    tweens
        .DelayedCall(world.Time().timeScale * 2,
                     [self, coins, coin] {
                       if (self.Get() && coin) coins->Drop(coin);
                     })
        .SetUnscaled();
  }

  engine::SceneObject* inner = o.GetChild(0);
  auto* text = inner->GetComponent<engine::Text>();
  auto* shadow = inner->GetComponent<engine::Shadow>();
  tweens.Scale(o, 1.3f, 0.4).SetEase(engine::Ease::InOutBack).SetUnscaled();
  tweens.MoveAnchored(*inner->GetComponent<engine::RectTransform>(), {0, 50}, 0.5)
      .SetRelative()
      .SetEase(engine::Ease::OutBack)
      .SetUnscaled();
  // Writes the whole colour, alpha included, which also undoes the fade that ended the previous
  // use.
  text->color = PaletteColorNamed(color);
  shadow->effectColor = PaletteColorNamed(bevelColor);
  text->text = points.ToString();

  // The tween holds the shadow by handle, because the object can be destroyed while the delay
  // runs.
  engine::Handle<engine::Shadow> shadowHandle(shadow);
  // A plain value tween knows no object. Naming the text as its target lets ResetPoppingText find
  // and kill it.
  tweens
      .Value(1, 0, 0.1,
             [shadowHandle](float a) {
               if (engine::Shadow* s = shadowHandle.Get()) s->effectColor.a = a;
             })
      .SetDelay(0.3)
      .SetUnscaled()
      .SetTarget(text);
  ObjectPool* pool = _poppingTextPool.get();
  engine::Handle<IdleUI> self(this);
  // This fade ends last, so the drop belongs to its completion; an earlier drop would cut the
  // other tweens short.
  tweens.Fade(*text, 0, 0.1)
      .SetDelay(0.4)
      .SetEase(engine::Ease::InQuad)
      .SetUnscaled()
      .OnComplete([self, pool, grabbed] {
        if (self.Get() && grabbed) pool->Drop(grabbed);
      });
}

// ---- effects ----

namespace {

// A full-width rain of [sprite] over the top of the screen under [parent], gone after five
// seconds of real time.
void Rain(engine::World& world, engine::SceneObject& parent, const char* name, const char* sprite) {
  engine::SceneObject* fx = UiBuilder::Element(parent, name, {0, 1225}, {1080, 400});
  UiBuilder::AddImage(*fx, sprite, engine::Color::White(), false);
  // The effect can go earlier together with its parent, so the callback checks the handle before
  // destroying it.
  engine::Handle<engine::SceneObject> h(fx);
  world.Tweens()
      .DelayedCall(5,
                   [h] {
                     if (h) h->Destroy();
                   })
      .SetUnscaled();
}

}  // namespace

// Falls on the back layer, behind floating texts and popups.
void IdleUI::MakeItRainFX() {
  Rain(GetWorld(), *FXBack, "MoneyRainFX", "money_rain");
}

// Falls on the front layer, over open popups.
void IdleUI::MakeItRainHCFX() {
  Rain(GetWorld(), *FXFront, "HCRainFX", "diamond_rain");
}

void IdleUI::RainAfterDelay(bool hardCurrency) {
  engine::Handle<IdleUI> self(this);
  GetWorld()
      .Tweens()
      .DelayedCall(0.1,
                   [self, hardCurrency] {
                     if (IdleUI* hud = self.Get()) {
                       if (hardCurrency)
                         hud->MakeItRainHCFX();
                       else
                         hud->MakeItRainFX();
                     }
                   })
      .SetUnscaled();
}

// Shows the sprite fxName on the front or back layer, centred on the given rectangle if there is
// one. With a time of zero or less nothing removes the effect here, and the caller can end it
// through the returned object.
engine::SceneObject* IdleUI::SpawnFX(const std::string& fxName, engine::RectTransform* at,
                                     bool displayedInBack, float timeToAutodestruct) {
  engine::SceneObject& parent = displayedInBack ? *FXBack : *FXFront;
  engine::SceneObject* fx = UiBuilder::Element(parent, fxName, {}, {200, 200});
  auto* rt = UiBuilder::Rect(*fx);
  rt->anchorMin = rt->anchorMax = {0, 0};
  // The rectangle may belong to another parent, so its centre goes through screen pixels to canvas
  // units, which the lower left anchor set above expects.
  if (at != nullptr) rt->anchoredPosition = ToCanvas(at->ScreenRect().Center());
  UiBuilder::AddImage(*fx, fxName, engine::Color::White(), false);
  if (timeToAutodestruct > 0) {
    engine::Handle<engine::SceneObject> h(fx);
    GetWorld()
        .Tweens()
        .DelayedCall(timeToAutodestruct,
                     [h] {
                       if (h) h->Destroy();
                     })
        .SetUnscaled();
  }
  return fx;
}

void IdleUI::OnPaletteEdited() {
  // Buttons are refreshed after the tints, so on an object that has both the button has the last
  // word.
  for (DefaultColor* tint : Owner().GetComponentsInChildren<DefaultColor>(true)) tint->Refresh();
  for (CustomButton* button : Owner().GetComponentsInChildren<CustomButton>(true))
    button->Refresh();
}

// ---- frame ----

void IdleUI::OnApplicationPause(bool paused) {
  // Until the HUD and the manager are initialized there is no game to save or to resume.
  if (!_initialized) return;
  IdleManagerBase* manager = IdleManagerBase::Instance();
  if (manager == nullptr || !manager->IsInitialized()) return;
  if (paused) {
    // Leaving the scene comes first, so that whatever it changes is part of the save.
    manager->LeaveCurrentScene();
    manager->SaveGame();
  } else {
    manager->DisplayAwayBonus();
  }
}

void IdleUI::Update() {
  // The frame refresh waits for both HUD and game, while the back key below works from the start.
  if (_initialized && IdleManagerBase::IsGameInitialized()) RefreshFrame();
  if (GetWorld().GetInput().BackPressed()) HandleBackKey();
}

// Gives the back key to the topmost open popup, and asks about leaving the game when none is open.
void IdleUI::HandleBackKey() {
  if (IsPopupOpened()) {
    // The popup drawn on top is the last active one under the root.
    for (int i = PopUpRoot->ChildCount() - 1; i >= 0; --i) {
      engine::SceneObject* child = PopUpRoot->GetChild(i);
      // Closed popups stay under the root as inactive children and are passed over.
      if (child == nullptr || !child->ActiveSelf() || child->IsDestroyed()) continue;
      if (auto* popup = child->GetComponent<PopUp>()) {
        popup->CloseWithBackButton();
        return;
      }
    }
    // A popup is registered but none was found under the root: the key is used up, so the exit
    // question does not appear over an open popup.
    return;
  }
  ShowMessage("", "Do you really want to exit " + platform::AppInfo::Instance().ProductName() + "?",
              "Yes", "No", "", [](bool yes) {
                if (!yes) return;
                // The save comes before Quit, while the game is still running.
                if (RewardEconomy* economy = RewardEconomy::Instance()) economy->SaveGame();
                platform::AppInfo::Instance().Quit();
              });
}

// With force the whole canvas is switched and the groups keep their own state, so switching it
// back restores the earlier picture. Without it four named groups are shown or hidden one by one,
// and a missing one is skipped.
void IdleUI::ToggleUI(bool on, bool force) {
  if (force) {
    if (auto* canvas = Owner().GetComponent<engine::Canvas>()) canvas->SetEnabled(on);
    return;
  }
  IdleManagerBase* manager = IdleManagerBase::Instance();
  const bool popUpMultiplier = manager != nullptr && manager->UseTimeMultiplierPopUp;
  auto show = [this](const char* name, bool shown) {
    if (engine::SceneObject* o = Owner().Find(name)) o->SetActive(shown);
  };
  show("TopRightLayout", on);
  show("Bottom", on);
  // The button and the layout exclude each other: turned on, exactly one of the two is shown, and
  // without a manager it is the layout. Turned off, both are hidden.
  show("MultiplierPopUpButton", on && popUpMultiplier);
  show("MultiplierLayout", on && !popUpMultiplier);
}
