// Registration of the economy's script-visible types, in dependency order: the records first
// (ranges, requirements, upgrades, settings), then saves, scene parts and scenes, then the
// manager, whose members name all of them.
//
// Ownership, for what scripts hold:
//  - records held by value inside another object are reached by reference, sharing the
//    holder's ownership (the binding's field views); a list of records is a live list whose
//    elements are references too, valid until that list is resized;
//  - the manager is reached through IdleManagerBase.Instance, held without ownership: the host
//    keeps the one manager of a run alive for as long as scripts run;
//  - the live scene, the save and a scene save are owned by the manager (or the save) and
//    handed out as references that share the manager's (or the save's) ownership, so they stay
//    valid until the manager replaces them (a scene change, a save reset).
//
// Members that are not reachable yet: those typed with dates, time spans and colours (no
// script type for them exists in the runtime), the JSON reader and writer, the pop point
// groups and the requirement dictionary (the manager's own bookkeeping).
#include "economy/binding.h"

#include "economy/alternative_upgrade_display.h"
#include "economy/away_bonus_offer.h"
#include "economy/bonus_offer.h"
#include "economy/bonus_template.h"
#include "economy/economy_settings.h"
#include "economy/fast_forward_settings.h"
#include "economy/gain_collector.h"
#include "economy/gain_estimator.h"
#include "economy/idle_game_save.h"
#include "economy/idle_game_save_base.h"
#include "economy/idle_manager.h"
#include "economy/idle_manager_base.h"
#include "economy/idle_scene.h"
#include "economy/idle_scene_save.h"
#include "economy/permanent_bonus.h"
#include "economy/printer_scene.h"
#include "economy/printer_scene_save.h"
#include "economy/range.h"
#include "economy/requirement.h"
#include "economy/save_fields.h"
#include "economy/upgradable.h"
#include "economy/upgradable_area.h"
#include "economy/upgrade_setting.h"
#include "script/runtime/bind.h"
#include "script/runtime/core_bindings.h"
#include "script/runtime/script_runtime_types.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace bind = qob::bind;
using qob::ScriptValue;

using GameManagerBase = IdleManager<PrinterSceneSave>;
using GameSave = IdleGameSave<PrinterSceneSave>;

// The script type of a live list of [E] (for accessors that return one as a ScriptValue).
template <class E>
const qob::HostType* ListOf() {
  // Both uses pass the result to Returns right after an accessor built on LiveListOf. The element
  // type has to be registered by then: PrinterSceneSave is, earlier in RegisterSaves, and
  // MultiplierExtention is, in RegisterRecords.
  return bind::ListTypeOf(bind::TypeOf<E>());
}

// Registers the fields of [Record]'s own list (economy/save_fields.h) on [cls], in list order.
// Dates have no script type and stay out; the set of passed tutorials reads as a sorted list
// and is written as a whole new set.
template <class Record, class Cls>
void BindFields(Cls& cls) {
  // The list calls back with a script name and a member pointer. Because the lambda is generic, it
  // is instantiated for each member type and the branch below is chosen at compile time. A field
  // added to the record's list therefore reaches scripts without an edit here, provided one of the
  // branches can handle its type.
  Record::Fields([&cls](const char* name, auto member) {
    using F = std::remove_cvref_t<decltype(std::declval<Record&>().*member)>;
    // The member expression yields a reference, such as base::DateTime&, so F has to be stripped
    // of it or neither is_same test would match. The if constexpr matters as well: with a plain
    // if, the Field call at the end would also be instantiated for dates, which have no script
    // type.
    if constexpr (std::is_same_v<F, base::DateTime>) {
      return;
    } else if constexpr (std::is_same_v<F, std::set<int>>) {
      // The getter builds a new vector at each read, so a script that appends to the list it got
      // changes a copy and the save stays as it was. To change the set, the script has to assign
      // the field. A set holding 7 and 2 reads as [2, 7].
      cls.FieldAccessors(
          name,
          [member](Record& s) { return std::vector<int>((s.*member).begin(), (s.*member).end()); },
          [member](Record& s, std::vector<int> v) {
            // Replaces the old contents, dropping duplicates and the order given: [3, 1, 3] is
            // stored as {1, 3} and reads back as [1, 3].
            s.*member = std::set<int>(v.begin(), v.end());
          });
    } else {
      // The name in the record's list is also the name scripts use, so renaming an entry there
      // breaks the scripts and configuration lines that mention it.
      cls.Field(name, member);
    }
  });
}

// Field and method types are deduced from the member pointers. Changing a field's C++ type thus
// changes what scripts may assign to it with no edit here. Renaming a C++ member stops the build,
// but the quoted script name is independent of it and should stay, since existing scripts and
// patch lines refer to it.
void RegisterRecords() {
  bind::Class<Utils::Range>("Utils.Range")
      .Field("start", &Utils::Range::start)
      .Field("end", &Utils::Range::end)
      .Constructor<>()
      .Constructor<float, float>()
      .Method("GetValue", &Utils::Range::GetValue);

  // The Factory gives scripts a copy constructor: Requirement(other) makes a separate record. That
  // matters because records inside lists are reached by reference, so plain assignment of a list
  // element to a variable would keep pointing at the original. The cast on IsMet selects the const
  // form without arguments.
  bind::Class<Requirement>("Requirement")
      .Field("upgradeIdx", &Requirement::upgradeIdx)
      .Field("requiredLevel", &Requirement::requiredLevel)
      .Constructor<>()
      .Factory([](const Requirement& other) { return Requirement(other); })
      .Constructor<int, int>()
      .Method("IsMet", static_cast<bool (Requirement::*)() const>(&Requirement::IsMet));

  // Each cast spells out the exact signature to bind, which picks one function where the name is
  // overloaded. If the C++ parameters change, the cast has to change with them, or the build fails
  // here rather than a script failing later.
  bind::Class<UpgradeSetting>("UpgradeSetting")
      .Field("IsAdUpgrade", &UpgradeSetting::IsAdUpgrade)
      .Field("BaseCost", &UpgradeSetting::BaseCost)
      .Field("UpgradeMultiply", &UpgradeSetting::UpgradeMultiply)
      .Field("Offset", &UpgradeSetting::Offset)
      .Field("MaxUpgrade", &UpgradeSetting::MaxUpgrade)
      .Field("Name", &UpgradeSetting::Name)
      .Field("Icon", &UpgradeSetting::Icon)
      .Field("Description", &UpgradeSetting::Description)
      .Field("requirementsToAppear", &UpgradeSetting::requirementsToAppear)
      .Constructor<>()
      .Method("GetCost",
              static_cast<HugeNumber (UpgradeSetting::*)(int, int) const>(&UpgradeSetting::GetCost))
      .Method("GetCostSum", static_cast<HugeNumber (UpgradeSetting::*)(float, float, int) const>(
                                &UpgradeSetting::GetCostSum))
      .Method("IsReadyToAppear",
              static_cast<bool (UpgradeSetting::*)() const>(&UpgradeSetting::IsReadyToAppear));

  using E = EconomySettings;
  // GetCostSum is registered twice under one name, once taking (int) and once (int, float). The
  // two differ in their number of arguments, so a script call with one or two arguments tells them
  // apart. A further overload with one of those counts would lose that distinction.
  bind::Class<E>("EconomySettings")
      .Field("Upgrades", &E::Upgrades)
      .Field("LotteryButtonsAmountHC", &E::LotteryButtonsAmountHC)
      .Field("LogInBonusAmountHC", &E::LogInBonusAmountHC)
      .Field("SceneUpgradeRatio", &E::SceneUpgradeRatio)
      .Field("LevelUpXPNeeded", &E::LevelUpXPNeeded)
      .Field("LevelUpXPMultiply", &E::LevelUpXPMultiply)
      .Field("LevelUpBonusGainSeconds", &E::LevelUpBonusGainSeconds)
      .Field("CashBonusGainSeconds", &E::CashBonusGainSeconds)
      .Field("CashBonusMultiplier", &E::CashBonusMultiplier)
      .Field("CooldownClaimHardCurrencyHours", &E::CooldownClaimHardCurrencyHours)
      .Field("MultiplyBonusBeforeLevel", &E::MultiplyBonusBeforeLevel)
      .Field("StartGameBonusMultiplier", &E::StartGameBonusMultiplier)
      .Field("HardCurrencyBaseAmount", &E::HardCurrencyBaseAmount)
      .Field("MinBonus", &E::MinBonus)
      .Constructor<>()
      .Method("GetCost", &E::GetCost)
      .Method("GetLevelUpXPCost", &E::GetLevelUpXPCost)
      .Method("GetCostSum", static_cast<HugeNumber (E::*)(int) const>(&E::GetCostSum))
      .Method("GetCostSum", static_cast<HugeNumber (E::*)(int, float) const>(&E::GetCostSum))
      .Method("GetXPSum", &E::GetXPSum);

  bind::Class<FastForward>("FastForward")
      .Field("Cost", &FastForward::Cost)
      .Field("SecondsForward", &FastForward::SecondsForward)
      .Constructor<>();
  bind::Class<FastForwardSettings>("FastForwardSettings")
      .Field("FastForwards", &FastForwardSettings::FastForwards)
      .Constructor<>();

  // A record made by a script starts with upgradeIdx 0 and an empty name. Since 0 is an ordinary
  // index, a script that forgets to set it gets an entry for upgrade 0 rather than an entry that
  // is ignored.
  bind::Class<AlternativeUpgradeDisplay>("AlternativeUpgradeDisplay")
      .Field("upgradeIdx", &AlternativeUpgradeDisplay::upgradeIdx)
      .Field("alternativeIcon", &AlternativeUpgradeDisplay::alternativeIcon)
      .Field("alternativeName", &AlternativeUpgradeDisplay::alternativeName)
      .Constructor<>();

  // What the bonus and welcome-back popups offered, handed to their script events.
  bind::Class<BonusOffer>("BonusOffer")
      .Field("Bonus", &BonusOffer::Bonus)
      .Field("Title", &BonusOffer::Title)
      .Field("Image", &BonusOffer::Image)
      .Field("Message", &BonusOffer::Message)
      .Field("CurrencyIcon", &BonusOffer::CurrencyIcon)
      .Field("ButtonText", &BonusOffer::ButtonText)
      .Field("TrackingID", &BonusOffer::TrackingID)
      .Field("Multiplier", &BonusOffer::Multiplier);
  // Neither offer type has a constructor here: scripts receive offers through event slots and do
  // not make them. AwayBonusOffer::ToScript wraps a copy in a shared_ptr and relies on this
  // registration, which is why it calls RegisterEconomyTypes before marshalling.
  bind::Class<AwayBonusOffer>("AwayBonusOffer")
      .Field("Gain", &AwayBonusOffer::Gain)
      .Field("CurrencyIcon", &AwayBonusOffer::CurrencyIcon)
      .Field("CashBonusMultiplier", &AwayBonusOffer::CashBonusMultiplier)
      .Field("AwaySeconds", &AwayBonusOffer::AwaySeconds);

  // Held in a named variable, unlike its neighbours, because BindFields needs an object to add
  // fields to while it walks the record's list. The constructors are then added to the same
  // registration.
  bind::Class<PermanentBonus> permanentBonus("PermanentBonus");
  BindFields<PermanentBonus>(permanentBonus);
  permanentBonus.Constructor<>().Constructor<std::string, float>();

  // These fields are listed by hand, not taken from a record list, so a new member of
  // BonusTemplate stays invisible to scripts until a line is added here.
  bind::Class<BonusTemplate>("BonusTemplate")
      .Field("BonusId", &BonusTemplate::BonusId)
      .Field("Odds", &BonusTemplate::Odds)
      .Field("HasCircleForm", &BonusTemplate::HasCircleForm)
      .Field("BonusDuration", &BonusTemplate::BonusDuration)
      .Field("PopUpTitle", &BonusTemplate::PopUpTitle)
      .Field("PopupImage", &BonusTemplate::PopupImage)
      .Field("popUpDescription", &BonusTemplate::popUpDescription)
      .Constructor<>();

  // The manager keeps exactly three of these and takes a replacement only as a whole list of
  // three. The constructors let a script build the elements of that list. The spelling of the type
  // name is part of the script interface, so keep it as it stands.
  bind::Class<MultiplierExtention>("MultiplierExtention")
      .Field("remainingMinutesMin", &MultiplierExtention::remainingMinutesMin)
      .Field("remainingMinutesMax", &MultiplierExtention::remainingMinutesMax)
      .Field("extraTime", &MultiplierExtention::extraTime)
      .Constructor<>()
      .Constructor<float, float, float>();

  // Without a constructor, scripts can adjust the field of view of a camera they are handed, but
  // cannot make one through this binding.
  bind::Class<SceneCamera>("SceneCamera").Field("fieldOfView", &SceneCamera::fieldOfView);

  // The only constructor takes a bool, so a script has to pass the flag. No fields are bound: the
  // collected data is reached through Add, GetAverage and Reset alone.
  bind::Class<GainCollector>("GainCollector")
      .Constructor<bool>()
      .Method("Add", &GainCollector::Add)
      .Method("GetAverage", &GainCollector::GetAverage)
      .Method("Reset", &GainCollector::Reset);

  // The two gains and the visibility flag are bound as plain fields, so a script can overwrite
  // them as well as read them. Doing so runs none of the code in Update.
  bind::Class<GainEstimator>("GainEstimator")
      .Field("NominalGain", &GainEstimator::NominalGain)
      .Field("ActualGain", &GainEstimator::ActualGain)
      .Field("Visible", &GainEstimator::Visible)
      .Constructor<>()
      .Method("Update", &GainEstimator::Update);

  // Enumerators are named one by one. A value added to the C++ enum has no script name until it is
  // listed here.
  bind::Enum<HapticType>("HapticType")
      .Value("SelectionChange", HapticType::SelectionChange)
      .Value("Success", HapticType::Success);
}

// Each base is registered before the type that derives from it: IdleSceneSave before
// PrinterSceneSave, IdleGameSaveBase before the typed game save. Keep that order, because the
// derived registrations name their base through Base.
void RegisterSaves() {
  using S = IdleSceneSave;
  bind::Class<S> sceneSave("IdleSceneSave");
  BindFields<S>(sceneSave);
  sceneSave
      .Constructor<>()
      // The game's names of the save's operations, forwarded with what the running manager
      // knows (the save records themselves never ask it).
      .Method("Init",
              [](S& s, IdleScene*) {
                // The scene argument keeps the call's script form but is ignored; the number of
                // upgrades comes from the running manager. With no manager the call does nothing
                // and reports nothing, so the save keeps its previous contents.
                if (IdleManagerBase* m = IdleManagerBase::Instance()) s.Init(m->upgradesCount());
              })
      .Method("Leave",
              [](S& s) {
                // The visit handed over is the manager's current one, whichever scene save the
                // script made the call on. As with Init, nothing happens when there is no manager.
                if (IdleManagerBase* m = IdleManagerBase::Instance()) s.Leave(m->CurrentVisit());
              })
      .Method("GetUpgradeLevel", &S::GetUpgradeLevel)
      .Method("GetUpgradeRatio", static_cast<float (S::*)(int) const>(&S::GetUpgradeRatio))
      .Method("GetUpgradeRatio", static_cast<float (S::*)(int, int) const>(&S::GetUpgradeRatio))
      .Method("GetAwayTime", &S::GetAwayTime)
      .Method("GetRemaingTime", &S::GetRemaingTime);

  using P = PrinterSceneSave;
  bind::Class<P> printerSave("PrinterSceneSave");
  // Makes the members registered on IdleSceneSave, such as GetUpgradeLevel and Leave, available on
  // a printer save without binding them a second time.
  printerSave.Base<S>();
  BindFields<P>(printerSave);
  printerSave.Constructor<>();

  using B = IdleGameSaveBase;
  bind::Class<B> gameSave("IdleGameSaveBase");
  // A getter without a setter, so scripts can read the default panel's name but not change it. The
  // explicit std::string gives the binding a type it can hand over by value.
  gameSave.StaticProperty("DEFAULT_PANEL", [] { return std::string(B::DEFAULT_PANEL); });
  BindFields<B>(gameSave);
  // The scene save lives in the save: the reference shares the save's ownership.
  gameSave
      .Method("GetSceneSave",
              [](std::shared_ptr<B> s, int index, bool create) {
                // This shared_ptr constructor points at the scene save but shares the ownership of
                // s. A script that keeps only the scene save therefore keeps the whole game save
                // alive, and the scene save is not deleted separately. If GetSceneSave returns
                // null, the result compares equal to null although it still shares that ownership.
                // The create flag is passed on unchanged.
                return std::shared_ptr<IdleSceneSave>(s, s->GetSceneSave(index, create));
              })
      .Property("UnlockedScenesCount", &B::UnlockedScenesCount)
      .Method("IsMultiplierOn", &B::IsMultiplierOn)
      .Method("AddMultiplierTime", &B::AddMultiplierTime)
      .Method("IsXPMultiplierOn", &B::IsXPMultiplierOn)
      .Method("AddXPMultiplierTime", &B::AddXPMultiplierTime)
      .Method("SetPermanentBonus", &B::SetPermanentBonus)
      .Method("GetPermanentBonusValue", &B::GetPermanentBonusValue)
      .Method("RefreshPermanentBonuses", &B::RefreshPermanentBonuses)
      .Method("RestorePermanentBonusFields", &B::RestorePermanentBonusFields);

  // Base makes the general save members, such as GetSceneSave, reachable here. What this level
  // adds is scenes, whose element type is known only to the typed save. The name with the
  // backquote is what scripts use for this instance of the template, so it has to match their
  // spelling exactly.
  bind::Class<GameSave>("IdleGameSave`1[PrinterSceneSave]")
      .Base<B>()
      .FieldAccessors(
          "scenes",
          [](std::shared_ptr<GameSave> s) {
            // The pointer addresses the deque inside the save and shares the save's ownership, so
            // edits through the list land in the save itself. A shared_ptr made from the member's
            // address alone would try to delete it. The setter below assigns into the same deque:
            // the list view still refers to it, but references to its former elements are invalid
            // afterwards.
            return bind::LiveListOf(std::shared_ptr<std::deque<PrinterSceneSave>>(s, &s->scenes));
          },
          [](GameSave& s, std::vector<PrinterSceneSave> v) { s.scenes.assign(v.begin(), v.end()); })
      .Returns(ListOf<PrinterSceneSave>())
      .Constructor<>();
}

// Parts of a scene come before the scene that holds them, and IdleScene comes before PrinterScene,
// which names it as its base.
void RegisterScenes() {
  // IsActive and AnimatorLevel have getters only; scripts change them through SetActive and
  // SetAnimatorLevel, so the code in those methods runs. The jump count and delay are likewise
  // read-only and have StartJump beside them. The other members are plain fields, and writing one
  // runs no further code.
  bind::Class<Upgradable>("Upgradable")
      .Field("minLevel", &Upgradable::minLevel)
      .Field("maxLevel", &Upgradable::maxLevel)
      .Field("upgradeIdx", &Upgradable::upgradeIdx)
      .Field("UpdateAnimator", &Upgradable::UpdateAnimator)
      .Field("Requirements", &Upgradable::Requirements)
      .Constructor<>()
      .Property("IsActive", &Upgradable::IsActive)
      .Method("SetActive", &Upgradable::SetActive)
      .Property("AnimatorLevel", &Upgradable::AnimatorLevel)
      .Method("SetAnimatorLevel", &Upgradable::SetAnimatorLevel)
      .Property("JumpCount", &Upgradable::JumpCount)
      .Property("LastJumpDelay", &Upgradable::LastJumpDelay)
      .Method("StartJump", &Upgradable::StartJump);

  using A = UpgradableArea;
  // The press state is open to scripts as the fields _isDown and fingerPos, next to OnPressed and
  // OnReleased. Writing the fields runs none of the code in those two methods, so a script that
  // wants to imitate a press should call the methods.
  bind::Class<A>("UpgradableArea")
      .Field("upgrades", &A::upgrades)
      .Field("alternativeUpgradeDisplays", &A::alternativeUpgradeDisplays)
      .Field("ReadyIndicator", &A::ReadyIndicator)
      .Field("Title", &A::Title)
      .Field("_isDown", &A::_isDown)
      .Field("fingerPos", &A::fingerPos)
      .Field("requirementsToAppear", &A::requirementsToAppear)
      .Field("TutorialTarget", &A::TutorialTarget)
      .Constructor<>()
      .Method("OnPressed", &A::OnPressed)
      .Method("OnReleased", &A::OnReleased)
      .Method("UpdateReadyIndicator", static_cast<void (A::*)()>(&A::UpdateReadyIndicator));

  using S = IdleScene;
  // The type was already declared, without members, at the start of RegisterEconomyTypes; this
  // call fills it in. Clone hands its result to a new shared_ptr, so the script owns the copy and
  // it is freed with the last reference. That differs from the manager's CurrentScene, which
  // remains the manager's object. GetBonusPerSecond is bound in two forms, with no argument and
  // with one float.
  bind::Class<S>("IdleScene")
      // The scene save is owned by the game save; scripts read it, the manager assigns it.
      .Property("sceneSave", [](S& s) { return s.sceneSave; })
      .Field("SceneIndex", &S::SceneIndex)
      .Field("Icon", &S::Icon)
      .Field("CurrencyIcon", &S::CurrencyIcon)
      .Field("Name", &S::Name)
      .Field("UpgradableAreas", &S::UpgradableAreas)
      .Field("Elements", &S::Elements)
      .Field("UnlockAtLevel", &S::UnlockAtLevel)
      .Field("UnlockCost", &S::UnlockCost)
      .Constructor<>()
      .Method("Clone", [](S& s) { return std::shared_ptr<S>(s.Clone()); })
      .Method("SetUpgradeLevel", &S::SetUpgradeLevel)
      .Method("RefreshUpgradables", &S::RefreshUpgradables)
      .Method("IncreaseUpgradeLevel", static_cast<void (S::*)(int)>(&S::IncreaseUpgradeLevel))
      .Method("TriggerBonus", &S::TriggerBonus)
      .Method("Cleanup", &S::Cleanup)
      .Method("GetBonusPerSecond", static_cast<HugeNumber (S::*)()>(&S::GetBonusPerSecond))
      .Method("GetBonusPerSecond", static_cast<HugeNumber (S::*)(float)>(&S::GetBonusPerSecond))
      .Method("Update",
              [](S& s) {
                // The C++ Update needs the manager as an argument, while the script form takes
                // none, so the running instance is filled in here. Without a manager the scene is
                // not updated.
                if (IdleManagerBase* m = IdleManagerBase::Instance()) s.Update(*m);
              })
      .Method("TotalUpgradesCount", static_cast<int (S::*)() const>(&S::TotalUpgradesCount))
      .Method("CurrentUpgradesCount", static_cast<int (S::*)() const>(&S::CurrentUpgradesCount))
      .Method("CurrentUpgradesRatio", &S::CurrentUpgradesRatio)
      .Method("IsUnlockable", static_cast<bool (S::*)() const>(&S::IsUnlockable))
      .Method("IsUnlockableWithSkip", static_cast<bool (S::*)() const>(&S::IsUnlockableWithSkip))
      .Method("IsBuyable", static_cast<bool (S::*)() const>(&S::IsBuyable))
      .Method("GetIndexScene", static_cast<int (S::*)() const>(&S::GetIndexScene));

  // Adds no members of its own: scripts work with a printer scene through what IdleScene
  // registers. The constructor still matters, as it lets a script create a PrinterScene instead of
  // a plain IdleScene.
  bind::Class<PrinterScene>("PrinterScene").Base<S>().Constructor<>();
}

// Returns and Defaults in these chains take no member name and qualify the member registered just
// before them. Keep each one directly behind its member when inserting lines: Defaults belongs to
// GainCurrency, and Returns to multiplierExtentions.
void RegisterManager() {
  using M = IdleManagerBase;
  // Instance is asked for at each read, so scripts see the manager of that moment, or null before
  // there is one. ReflectionPatcher writes the text "IdleManagerBase.Instance" into configuration
  // code when an alias names the manager's scene object, so renaming this type or that property
  // would break such lines. ObjectName takes part in the same rewrite: it is compared with the
  // alias's substitute, so a script that changes it also changes which aliases lead to the
  // manager.
  bind::Class<M>("IdleManagerBase")
      .StaticProperty("Instance", [] { return M::Instance(); })
      .StaticProperty("IsGameInitialized", [] { return M::IsGameInitialized(); })
      .Field("CameraScene", &M::CameraScene)
      .Field("CashBonusPopupImage", &M::CashBonusPopupImage)
      .Field("LevelUpPopupImage", &M::LevelUpPopupImage)
      .Field("PrestigePopUpImage", &M::PrestigePopUpImage)
      .Field("MinSecondsAway", &M::MinSecondsAway)
      .Field("MaxSecondsAway", &M::MaxSecondsAway)
      .Field("EconomySettings", &M::EconomySettings)
      .Field("UseBarsInMultiScenePopup", &M::UseBarsInMultiScenePopup)
      .Field("PopUpMultiplierImage", &M::PopUpMultiplierImage)
      // A fixed array of three in the game: a live list that cannot grow or shrink.
      .FieldAccessors(
          "multiplierExtentions",
          [](std::shared_ptr<M> m) {
            // The list addresses the array inside the manager, so changing an element changes the
            // manager's own setting. Sharing m's ownership does not prolong the manager's life
            // when m came from Instance, which is held without ownership; the host does that.
            return bind::LiveListOf(
                std::shared_ptr<std::array<MultiplierExtention, 3>>(m, &m->multiplierExtentions));
          },
          [](M& m, std::vector<MultiplierExtention> v) {
            // The size has to be checked before copying, because std::copy writes as many elements
            // as v holds and knows nothing of the array's end: a list of four would write past it.
            // A list of two would leave the third element with its old value.
            if (v.size() != m.multiplierExtentions.size()) qob::bind::ThrowFixedSize();
            // Copies into the existing elements instead of replacing the array, so list views that
            // scripts already hold keep pointing at the same three elements and show the new
            // values.
            std::copy(v.begin(), v.end(), m.multiplierExtentions.begin());
          })
      .Returns(ListOf<MultiplierExtention>())
      .Field("multiplierHCbonus", &M::multiplierHCbonus)
      .Field("multiplierCooldownHours", &M::multiplierCooldownHours)
      .Field("TimeExtensions", &M::TimeExtensions)
      .Field("UseTimeMultiplierPopUp", &M::UseTimeMultiplierPopUp)
      .Field("RatingInitialMinutes", &M::RatingInitialMinutes)
      .Field("RatingIntervalHours", &M::RatingIntervalHours)
      .Field("AndroidPlayStoreURL", &M::AndroidPlayStoreURL)
      .Field("ConfigUrl", &M::ConfigUrl)
      .Field("ConfigCacheFile", &M::ConfigCacheFile)
      .Field("ApplyConfigInEditor", &M::ApplyConfigInEditor)
      .Field("SceneSelectionIcon", &M::SceneSelectionIcon)
      .Field("HardCurrencyIcon", &M::HardCurrencyIcon)
      .Field("FastForwardIcon", &M::FastForwardIcon)
      .Field("LogInBonusIcon", &M::LogInBonusIcon)
      .Field("PrestigeIcon", &M::PrestigeIcon)
      .Field("XPMultiplierIcon", &M::XPMultiplierIcon)
      .Field("TapPsScale", &M::TapPsScale)
      .Field("TapPsYOffset", &M::TapPsYOffset)
      .Field("AttributionAPIKey", &M::AttributionAPIKey)
      .Field("SecondsBetweenIVOnPopupClose", &M::SecondsBetweenIVOnPopupClose)
      .Field("SkipWorldWithAdLevelTrigger", &M::SkipWorldWithAdLevelTrigger)
      .Field("UseAdFastForwardLine", &M::UseAdFastForwardLine)
      .Field("ISRegexPattern", &M::ISRegexPattern)
      .Field("SecondsBetweenInterstitials", &M::SecondsBetweenInterstitials)
      .Field("SecondsBeforeFirstInterstitial", &M::SecondsBeforeFirstInterstitial)
      .Field("LoadingSplashImage", &M::LoadingSplashImage)
      .Field("DisplayUIUpgradesButtons", &M::DisplayUIUpgradesButtons)
      .Field("MultiTouchEnabled", &M::MultiTouchEnabled)
      .Field("HoldForMultiplePurchase", &M::HoldForMultiplePurchase)
      .Field("HoldForMultiplePurchaseTime", &M::HoldForMultiplePurchaseTime)
      .Field("UseRVDailyBonus", &M::UseRVDailyBonus)
      .Field("UseTimeAsXP", &M::UseTimeAsXP)
      .Field("MinSecondsToLevelUp", &M::MinSecondsToLevelUp)
      .Field("MaxSecondsToLevelUp", &M::MaxSecondsToLevelUp)
      .Field("MaxSecondsToLevelUpThreshold", &M::MaxSecondsToLevelUpThreshold)
      .Field("ignoreRaycastLayer", &M::ignoreRaycastLayer)
      .Field("SaveFile", &M::SaveFile)
      .Field("AggregateGains", &M::AggregateGains)
      .Field("ScenesReorder", &M::ScenesReorder)
      .Field("WelcomeBackPopUpPicto", &M::WelcomeBackPopUpPicto)
      .Field("WelcomeBackMessage", &M::WelcomeBackMessage)
      .Field("MoreTimeMessage", &M::MoreTimeMessage)
      .Field("AwayBonusHCPrice", &M::AwayBonusHCPrice)
      .Field("MultiplierValue", &M::MultiplierValue)
      .Field("TimePopUpThreshold", &M::TimePopUpThreshold)
      .Field("ShowDailyRewardAfterWelcomeBack", &M::ShowDailyRewardAfterWelcomeBack)
      .Field("BonusMinDelay", &M::BonusMinDelay)
      .Field("BonusMaxDelay", &M::BonusMaxDelay)
      .Field("TakeBonusDuration", &M::TakeBonusDuration)
      .Field("BonusPrefabs", &M::BonusPrefabs)
      .Field("UseFriendlyPopUps", &M::UseFriendlyPopUps)
      .Field("UseCircleBonus", &M::UseCircleBonus)
      .Field("UseNewAdPictoOnCircleBonus", &M::UseNewAdPictoOnCircleBonus)
      .Field("OverrideSpeedBonus", &M::OverrideSpeedBonus)
      .Field("OverrideCashBonus", &M::OverrideCashBonus)
      .Field("SpeedDuration", &M::SpeedDuration)
      .Field("MaxSpeed", &M::MaxSpeed)
      .Field("AutoTutorialsOnUpgrades", &M::AutoTutorialsOnUpgrades)
      .Field("StopLevelTuto", &M::StopLevelTuto)
      .Field("UsePrestige", &M::UsePrestige)
      .Field("PrestigeExplicationPopUpText", &M::PrestigeExplicationPopUpText)
      .Field("MorePrestigePopUpImage", &M::MorePrestigePopUpImage)
      .Field("MorePopUpExplicationText", &M::MorePopUpExplicationText)
      .Field("PrestigeTutorialIndex", &M::PrestigeTutorialIndex)
      .Field("PrestigeHCCost", &M::PrestigeHCCost)
      .Field("PrestigeHCValue", &M::PrestigeHCValue)
      .Field("PrestigeRVValue", &M::PrestigeRVValue)
      .Field("UseHCInPopUpBonus", &M::UseHCInPopUpBonus)
      .Field("PopUpBonusHCCost", &M::PopUpBonusHCCost)
      .Field("iPhoneXFOV", &M::iPhoneXFOV)
      .Field("iPadFOV", &M::iPadFOV)
      .Field("Scenes", &M::Scenes)
      .Field("ObjectName", &M::ObjectName)
      .Field("GainMultiplier", &M::GainMultiplier)
      .Field("XPMultiplier", &M::XPMultiplier)
      .Field("AutoSchedulingSeed", &M::AutoSchedulingSeed)
      .Field("PromosPerWeek", &M::PromosPerWeek)
      .Field("StartPromoDuration", &M::StartPromoDuration)
      .Field("StarterPromoValues", &M::StarterPromoValues)
      .Field("ScriptOnApplicationPause", &M::ScriptOnApplicationPause)
      .Field("ScriptOnLevelUp", &M::ScriptOnLevelUp)
      .Field("ScriptDisplayAwayBonus", &M::ScriptDisplayAwayBonus)
      .Field("ScriptOnTutorialStep", &M::ScriptOnTutorialStep)
      .Field("ScriptOnInitialized", &M::ScriptOnInitialized)
      .Field("ScriptOnUpgrade", &M::ScriptOnUpgrade)
      .Field("ScriptOnSetScene", &M::ScriptOnSetScene)
      .Field("ScriptOnChangeScene", &M::ScriptOnChangeScene)
      // The live scene and its save belong to the manager: they stay valid until the next
      // scene change.
      .Property(
          "CurrentScene",
          [](std::shared_ptr<M> m) { return std::shared_ptr<IdleScene>(m, m->CurrentScene()); })
      .Property("CurrentSceneSave",
                [](std::shared_ptr<M> m) {
                  // Points at the scene save of this moment. A script variable that stores it does
                  // not follow a scene change, so scripts should read the property again
                  // afterwards. A null save gives a pointer that compares equal to null.
                  return std::shared_ptr<IdleSceneSave>(m, m->CurrentSceneSave());
                })
      .Property("CurrentSceneBalance", &M::CurrentSceneBalance)
      .Property("IsInitialized", &M::IsInitialized)
      .Property("IsTutorialRunning", &M::IsTutorialRunning)
      .Method("CelebrateAwayTimeExtended", &M::CelebrateAwayTimeExtended)
      .Method("GetNextOpenHours", &M::GetNextOpenHours)
      .Method("GetNextOpenHoursPrice", &M::GetNextOpenHoursPrice)
      .Method("RefreshPermanentBonuses", &M::RefreshPermanentBonuses)
      .Method("RestorePermanentBonuses", &M::RestorePermanentBonuses)
      .Method("GetPotentialPrestigeBonus", &M::GetPotentialPrestigeBonus)
      .Method("GetMaxRunPrestigeBonus", &M::GetMaxRunPrestigeBonus)
      .Method("IsPrestigeReady", &M::IsPrestigeReady)
      .Method(
          "GetSave",
          [](std::shared_ptr<M> m) { return std::shared_ptr<IdleGameSaveBase>(m, m->GetSave()); })
      .Method("Upgrade", &M::Upgrade)
      .Method("ChangeScene", [](M& m, IdleScene* scene) { m.ChangeScene(scene); })
      .Method("IsCurrentScene", &M::IsCurrentScene)
      .Method("CreateNewSceneSave",
              [](M& m) { return std::shared_ptr<IdleSceneSave>(m.CreateNewSceneSave()); })
      .Method("LoadSave", static_cast<void (M::*)()>(&M::LoadSave))
      .Method("SaveGame", &M::SaveGame)
      .Method("PrestigeUp", &M::PrestigeUp)
      .Method("CheckSettingsValue", &M::CheckSettingsValue)
      .Method("OnTap", &M::OnTap)
      .Method("TriggerHaptics", &M::TriggerHaptics)
      .Method("Awake", &M::Awake)
      .Method("GetUpgradeFill", &M::GetUpgradeFill)
      .Method("GetUpgradeDescription", &M::GetUpgradeDescription)
      .Method("GainCurrency", &M::GainCurrency)
      .Defaults({ScriptValue(), bind::Value(1.0f), bind::Value(false)})
      .Method("GainHardCurrency", &M::GainHardCurrency)
      .Method("SpendCurrency", &M::SpendCurrency)
      .Method("SpendHardCurrency", &M::SpendHardCurrency)
      .Method("LevelUp", &M::LevelUp)
      .Method("CanPrestigeUp", &M::CanPrestigeUp)
      .Method("GetBlockingRequirement", &M::GetBlockingRequirement)
      .Method("IsPointerOverOtherObjects", &M::IsPointerOverOtherObjects)
      .Method("GetMaxUpgrade", &M::GetMaxUpgrade)
      .Method("GetUpgradeCost", &M::GetUpgradeCost)
      .Method("GetXpForLevel", &M::GetXpForLevel)
      .Method("upgradesCount", &M::upgradesCount)
      .Method("GetLevelUpBonus", &M::GetLevelUpBonus)
      .Method("GetCashBonus", &M::GetCashBonus)
      .Method("OnTutorialStep", &M::OnTutorialStep)
      .Method("GetLevelUpTime", &M::GetLevelUpTime)
      .Method("StartLevelUpWithTime", &M::StartLevelUpWithTime)
      .Property("IsLevelUpWithTimeRunning", &M::IsLevelUpWithTimeRunning)
      .Method("GetCurrentPossibleExtention", &M::GetCurrentPossibleExtention)
      .Method("TriggerBonus", &M::TriggerBonus)
      .Method("GetBonusDescriptionById", &M::GetBonusDescriptionById)
      .Method("DisplayAwayBonus", &M::DisplayAwayBonus)
      .Method("FastForward", &M::FastForward)
      .Method("IsClaimHardCurrencyAvailable", &M::IsClaimHardCurrencyAvailable)
      .Method("IsLogInBonusAvailable", &M::IsLogInBonusAvailable)
      .Method("TryOpenDailyRewardBonus", &M::TryOpenDailyRewardBonus)
      .Method("ResetLogInBonus", &M::ResetLogInBonus)
      .Method("TryShowingRating", &M::TryShowingRating)
      .Method("TriggerSpeedFX", &M::TriggerSpeedFX)
      .Method("ShouldISBeDisplayed", &M::ShouldISBeDisplayed)
      .Method("TrackPanel", &M::TrackPanel)
      .Method("GetAverageNominalGains", &M::GetAverageNominalGains)
      .Method("GetAverageActualGains", &M::GetAverageActualGains)
      .Method("FillUpgradablesDictionary", &M::FillUpgradablesDictionary)
      .Method("Start", &M::Start)
      .Method("Update", &M::Update)
      .Method("EndOfFrame", &M::EndOfFrame)
      .Method("OnApplicationPause", &M::OnApplicationPause)
      .Method("OnDestroy", &M::OnDestroy);

  bind::Class<ShownObject>("ShownObject")
      .Field("name", &ShownObject::name)
      .Field("active", &ShownObject::active)
      .Constructor<>();

  using G = GameManagerBase;
  // Save returns the typed save, through which scripts reach scenes, while GetSave on the base
  // returns it as IdleGameSaveBase. LoadSave exists on both levels: without arguments on the base
  // and with a string here, and the cast picks the string form. The manager may replace its save,
  // so a script should read the property again instead of keeping the result.
  bind::Class<G>("IdleManager`1[PrinterSceneSave]")
      .Base<M>()
      // The save belongs to the manager: valid until the manager replaces it (reset, load).
      .Property("Save",
                [](std::shared_ptr<G> m) { return std::shared_ptr<GameSave>(m, m->Save.get()); })
      .Field("ReadyIndicators", &G::ReadyIndicators)
      .Property("IsWaitingForConfiguration", &G::IsWaitingForConfiguration)
      .Method("OnInitialized", &G::OnInitialized)
      .Method("UpgradeEverything", &G::UpgradeEverything)
      .Method("ShowGains", &G::ShowGains)
      .Method("SetBalance", &G::SetBalance)
      .Method("UnlockAllScenes", &G::UnlockAllScenes)
      .Method("SetLevel", &G::SetLevel)
      .Method("SpawnBonusChosen", &G::SpawnBonusChosen)
      .Method("SetHC", &G::SetHC)
      .Method("AddDaysToCollectLogInBonusDate", &G::AddDaysToCollectLogInBonusDate)
      .Method("GetTotalSceneCosts", &G::GetTotalSceneCosts)
      .Method("GetSceneCostsForRatio", &G::GetSceneCostsForRatio)
      .Method("GetLevelUpXP", &G::GetLevelUpXP)
      .Method("GetGainPerMinute", &G::GetGainPerMinute)
      .Method("ConfigBoilerPlate", &G::ConfigBoilerPlate)
      .Method("SetPanel", &G::SetPanel)
      .Method("DumpConfig", &G::DumpConfig)
      .Method("ToggleReadyIndicator", &G::ToggleReadyIndicator)
      .Method("ResetSave", &G::ResetSave)
      .Method("DumpSave", &G::DumpSave)
      .Method("LoadSave", static_cast<void (G::*)(const std::string&)>(&G::LoadSave))
      .Method("RunScriptTests", &G::RunScriptTests)
      .Method("ConfigBoilerPlateText", &G::ConfigBoilerPlateText);
}

}  // namespace

// May be called from any place that is about to hand an economy type to scripts, whether or not a
// manager exists yet, as AwayBonusOffer::ToScript does.
void RegisterEconomyTypes() {
  // The key "Economy" identifies this block, so callers need not track whether it has already run.
  // Registration belongs inside the lambda; code placed outside it would run at each call.
  bind::RegisterOnce("Economy", [] {
    // The event slots are typed with the runtime's ScriptEvent, registered on its own schedule.
    qob::RegisterScriptEventType();
    // Declared first: scene saves and scenes name each other.
    bind::Class<IdleScene>("IdleScene");
    // The bare declaration above covers IdleScene alone. Another type that is named before its
    // registration needs either an earlier place in this sequence or a declaration of its own.
    RegisterRecords();
    // The script form of IdleSceneSave's Init names IdleScene as a parameter before RegisterScenes
    // has run, which is where the declaration above is needed.
    RegisterSaves();
    // This is the other half of that cycle: IdleScene's sceneSave property hands out a save
    // registered in the step before.
    RegisterScenes();
    // Comes last because its members return scenes and saves, and its list of extensions needs the
    // element type registered with the records.
    RegisterManager();
  });
}
