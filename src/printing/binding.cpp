// Registration of the printing types, records first, then the components that hold them, then
// the manager that names them all.
//
// Ownership: components are owned by their scene objects; scripts receive them through engine
// handles, so a destroyed component reads as null. The manager is held without ownership (the
// host keeps it for the run). Members typed with engine scene types (scene objects, materials,
// cameras, images, emitters) and vectors are not reachable yet: the engine's own types have no
// script binding.
#include "printing/binding.h"

#include "economy/binding.h"
#include "printing/bonus_ab_test.h"
#include "printing/bonus_layer.h"
#include "printing/bonus_object.h"
#include "printing/cash_tween.h"
#include "printing/circle_bonus.h"
#include "printing/exclude_from_detection.h"
#include "printing/fast_forward_fx.h"
#include "printing/game_manager.h"
#include "printing/japanese_sun.h"
#include "printing/picto_ad.h"
#include "printing/print_controller.h"
#include "printing/print_head.h"
#include "printing/print_layer.h"
#include "printing/printable_object.h"
#include "printing/speed_button.h"
#include "printing/speed_fx_script.h"
#include "printing/tap_button_script.h"
#include "script/runtime/bind.h"

namespace {

namespace bind = qob::bind;

// Binds the types of the printing itself. PrintLayer comes ahead of PrintableObject and PrintHead
// ahead of PrintController; a new type belongs before the types whose members hold it, to keep the
// order stated at the top.
void RegisterPrinter() {
  // Each string is the name a script has to write, and the pointer after it is what that name
  // reaches. Renaming a C++ member therefore leaves scripts alone, while changing a string breaks
  // the scripts that use it, odd casing included. Constructor<>() adds a constructor without
  // arguments; PrintLayer is the one type of this group that gets one here.
  bind::Class<PrintLayer>("PrintLayer")
      .Field("hollow", &PrintLayer::hollow)
      .Field("ArmAngle", &PrintLayer::ArmAngle)
      .Field("ArmAngleOverZ", &PrintLayer::ArmAngleOverZ)
      .Field("HeadAngle", &PrintLayer::HeadAngle)
      .Field("HeadAngleOverX", &PrintLayer::HeadAngleOverX)
      .Field("HeadAngleOverZ", &PrintLayer::HeadAngleOverZ)
      .Field("printStride", &PrintLayer::printStride)
      .Field("printHeight", &PrintLayer::printHeight)
      .Field("StartY", &PrintLayer::StartY)
      .Constructor<>();

  bind::Class<PrintableObject>("PrintableObject").Field("layers", &PrintableObject::layers);
  // Registered with no members, so scripts get the type's name but nothing to read or call on it.
  bind::Class<ExcludeFromDetection>("ExcludeFromDetection");

  using H = PrintHead;
  // Fields whose names start with an underscore pass false as the third argument, and the others
  // leave it out. The same split holds for every class in this file, so a new underscored field
  // has to pass it too.
  bind::Class<H>("PrintHead")
      .Field("_arm1NominalLength", &H::_arm1NominalLength, false)
      .Field("_arm2NominalLength", &H::_arm2NominalLength, false)
      .Field("_arm1Length", &H::_arm1Length, false)
      .Field("_arm2Length", &H::_arm2Length, false)
      .Field("_extraAngle1", &H::_extraAngle1, false)
      .Field("_extraAngle2", &H::_extraAngle2, false)
      .Field("_initialized", &H::_initialized, false)
      .Method("Initialize", &H::Initialize)
      .Method("ChangeArmLength", &H::ChangeArmLength);

  using P = PrintController;
  // Methods are bound by plain member pointers. Giving one of these names a second overload would
  // make its pointer ambiguous, and the line would then need a cast that names the signature.
  // BonusLayer::SpawnBonus has two overloads and is not among the methods bound below.
  bind::Class<P>("PrintController")
      .Field("printableArea", &P::printableArea)
      .Field("currentY", &P::currentY)
      .Field("currentZ", &P::currentZ)
      .Field("currentX", &P::currentX)
      .Field("Head", &P::Head)
      .Field("_camDefaultAngle", &P::_camDefaultAngle, false)
      .Field("EnvironmentCubeMap", &P::EnvironmentCubeMap)
      .Field("ObjectToPrint", &P::ObjectToPrint)
      .Field("_currentLayerIndex", &P::_currentLayerIndex, false)
      .Field("PrintIndex", &P::PrintIndex)
      .Field("Printables", &P::Printables)
      .Field("CameraRotation", &P::CameraRotation)
      .Method("Print", &P::Print)
      .Method("SetColor", &P::SetColor)
      .Method("SetCamAngle", &P::SetCamAngle)
      .Method("SetCamRotation", &P::SetCamRotation)
      .Method("StartPrint", &P::StartPrint)
      .Method("InstantiateObject", &P::InstantiateObject)
      .Method("StartLayer", &P::StartLayer)
      .Method("CastZY", &P::CastZY)
      .Method("NextCast", &P::NextCast)
      .Method("FindNextStride", &P::FindNextStride)
      .Method("UpdateSave", &P::UpdateSave)
      .Method("NextLayer", &P::NextLayer)
      .Method("Complete", &P::Complete)
      .Method("UpdatePrintMaterial", &P::UpdatePrintMaterial)
      .Method("UpgradeAngle", &P::UpgradeAngle)
      .Method("UpgradePos", &P::UpgradePos);
}

// Binds the tap button, the bonuses and the effects. SpeedFXScript and CircleBonus stand before
// BonusLayer because its fields hold them.
void RegisterBonuses() {
  using T = TapButtonScript;
  // Value goes in as a Property with a single accessor and no setter, unlike the plain fields
  // above it.
  bind::Class<T>("TapButtonScript")
      .Field("TapFillValue", &T::TapFillValue)
      .Field("TimeFill", &T::TimeFill)
      .Field("_tapFillRatio", &T::_tapFillRatio, false)
      .Field("_inFire", &T::_inFire, false)
      .Property("Value", &T::Value)
      .Method("OnClick", &T::OnClick)
      .Method("IsTutoTarget", &T::IsTutoTarget);

  using B = BonusObject;
  // These are the same ten fields that SetFrom and Data copy, so a field added to the bonus
  // template has to be added in all three places before scripts see it on a flying bonus.
  // TakeBonus wants the mode string that goes to tracking, and it leaves the flight running, since
  // stopping it is the work of OnTapped.
  bind::Class<B>("BonusObject")
      .Field("BonusId", &B::BonusId)
      .Field("PopupImage", &B::PopupImage)
      .Field("CircleBonusImage", &B::CircleBonusImage)
      .Field("PopUpTitle", &B::PopUpTitle)
      .Field("popUpDescription", &B::popUpDescription)
      .Field("RequireAd", &B::RequireAd)
      .Field("AlwaysShowConfirmPopup", &B::AlwaysShowConfirmPopup)
      .Field("BonusDuration", &B::BonusDuration)
      .Field("CircleBonus", &B::CircleBonus)
      .Field("Odds", &B::Odds)
      .Method("TakeBonus", &B::TakeBonus);

  using SF = SpeedFXScript;
  // BonusLayer::SetSpeedEffect drives the same two methods, as Activate(1) and DeActivate(2), so a
  // change to either signature touches both the scripts and that call.
  bind::Class<SF>("SpeedFXScript")
      .Field("isActive", &SF::isActive)
      .Field("_initialized", &SF::_initialized, false)
      .Method("Init", &SF::Init)
      .Method("Activate", &SF::Activate)
      .Method("DeActivate", &SF::DeActivate);

  using C = CircleBonus;
  // Show is not bound, so a script can close or click the badge but not raise it from here.
  // ClickDown does nothing while no bonus is on offer.
  bind::Class<C>("CircleBonus")
      .Field("NewAdSprite", &C::NewAdSprite)
      .Field("ClassicAdSprite", &C::ClassicAdSprite)
      .Field("SunRotationSpeed", &C::SunRotationSpeed)
      .Field("_rotation", &C::_rotation, false)
      .Method("Close", &C::Close)
      .Method("ClickDown", &C::ClickDown);

  using L = BonusLayer;
  // Registration runs when the manager is constructed, and no layer need be awake by then.
  // Instance is therefore given as a function to call, not as a pointer taken now; it yields null
  // before the layer's Awake and after its OnDestroy.
  bind::Class<L>("BonusLayer")
      .StaticProperty("Instance", [] { return BonusLayer::Instance(); })
      .Field("SpeedFX", &L::SpeedFX)
      .Field("CircleBonus", &L::CircleBonus)
      .Method("UpdateVisibility", &L::UpdateVisibility);

  using F = FastForwardFX;
  bind::Class<F>("FastForwardFX")
      .StaticProperty("Instance", [] { return FastForwardFX::Instance(); })
      .Field("_fadeTime", &F::_fadeTime, false)
      .Method("Stop", &F::Stop);

  bind::Class<JapaneseSun>("JapaneseSun")
      .Field("RotatingSpeed", &JapaneseSun::RotatingSpeed)
      .Field("currentRot", &JapaneseSun::currentRot);

  bind::Class<SpeedButton>("SpeedButton")
      .Field("speed", &SpeedButton::speed)
      .Method("OnClick", &SpeedButton::OnClick)
      .Method("OnSlowDownClick", &SpeedButton::OnSlowDownClick)
      .Method("UpdateSpeed", &SpeedButton::UpdateSpeed);

  // CashTween is a plain object and not a component, and it has a constructor here. OnCashUpdate
  // and _tween are not registered, so the listener has to be set from C++; without one, SetValue
  // still updates the two values but nobody is told.
  bind::Class<CashTween>("CashTween")
      .Field("_currentValue", &CashTween::_currentValue, false)
      .Field("_targetValue", &CashTween::_targetValue, false)
      .Field("latency", &CashTween::latency)
      .Constructor<>()
      .Method("SetValue", &CashTween::SetValue)
      .Method("Refresh", &CashTween::Refresh)
      .Method("KillTween", &CashTween::KillTween);

  // Root2D and Root3D are scene objects, which scripts cannot reach, so only the type's name is
  // registered. The flag that decides between them is Bonus3D, bound on GameManager below.
  bind::Class<BonusABTest>("BonusABTest");

  bind::Class<PictoAd>("PictoAd")
      .Field("ClassicSprite", &PictoAd::ClassicSprite)
      .Field("AlternativeSprite", &PictoAd::AlternativeSprite);
}

void RegisterManager() {
  using G = GameManager;
  // Only the printer game's own members are listed. Settings that the bonus code reads through
  // IdleManagerBase, such as TakeBonusDuration and UseFriendlyPopUps, belong to the base and are
  // not repeated here.
  bind::Class<G>("GameManager")
      .Base<IdleManager<PrinterSceneSave>>()
      .Field("PrintController", &G::PrintController)
      .Field("CompleteBonusGainSecondsMultiplier", &G::CompleteBonusGainSecondsMultiplier)
      .Field("CompleteAdButtonMultiplier", &G::CompleteAdButtonMultiplier)
      .Field("TapButtonSpeedMaxMultiplier", &G::TapButtonSpeedMaxMultiplier)
      .Field("TapButton", &G::TapButton)
      .Field("Gains", &G::Gains)
      .Field("Thickness", &G::Thickness)
      .Field("SpeedMultiplier", &G::SpeedMultiplier)
      .Field("HeadUpTimeMultiplier", &G::HeadUpTimeMultiplier)
      .Field("RowRewardSceneRatio", &G::RowRewardSceneRatio)
      .Field("_headGoToPosSpeed", &G::_headGoToPosSpeed, false)
      .Field("_headPrintLineSpeed", &G::_headPrintLineSpeed, false)
      .Field("_headUpSpeed", &G::_headUpSpeed, false)
      .Field("Bonus3D", &G::Bonus3D)
      .Field("UseAlternativePictoAd", &G::UseAlternativePictoAd)
      .Field("ShowPictoAdOn3DBonus", &G::ShowPictoAdOn3DBonus)
      .Method("GetTapButtonSpeedMultiplier", &G::GetTapButtonSpeedMultiplier)
      .Method("GetPrintSpeedMultiplier", &G::GetPrintSpeedMultiplier)
      .Method("GetHeadUpSpeedMultiplier", &G::GetHeadUpSpeedMultiplier)
      .Method("GetThicknessMultiplier", &G::GetThicknessMultiplier)
      .Method("GetHeadgoToPositionSpeed", &G::GetHeadgoToPositionSpeed)
      .Method("GetHeadPrintLineSpeed", &G::GetHeadPrintLineSpeed)
      .Method("GetHeadUpSpeed", &G::GetHeadUpSpeed)
      .Method("GetThickness", &G::GetThickness)
      .Method("StartLevel", &G::StartLevel)
      .Method("NextLevel", &G::NextLevel)
      .Method("ShowCompletePopUp", &G::ShowCompletePopUp);
}

}  // namespace

void RegisterPrintingTypes() {
  // This call stands outside the guard below, so it runs at every call and relies on the economy's
  // registration to bear repetition. It comes first because GameManager names an economy type as
  // its base.
  RegisterEconomyTypes();
  // The key "Printing" identifies this group; another group using the same key would be taken for
  // this one.
  bind::RegisterOnce("Printing", [] {
    RegisterPrinter();
    RegisterBonuses();
    RegisterManager();
  });
}
