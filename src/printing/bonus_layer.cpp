/*
 * Keeps at most one flying bonus on the layer and turns pointer presses into taps on it. Whether a
 * bonus is flying is not stored but read from the layer's children each time, and spawning,
 * visibility and tapping all rest on that one search. Requests from the scheduler arrive as a
 * template index and end in a flying copy or in the badge, with false returned when nothing was
 * shown.
 */
#include "printing/bonus_layer.h"

#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/engine/log.h"
#include "platform/engine/physics_world.h"
#include "platform/engine/world.h"
#include "printing/bonus_object.h"
#include "printing/circle_bonus.h"
#include "printing/print_layers.h"
#include "printing/speed_fx_script.h"

namespace {

bool InTutorial() {
  TutorialPort* tutorial = TutorialPort::Instance();
  return tutorial != nullptr && tutorial->IsStepOnScreen();
}

}  // namespace

void BonusLayer::Awake() {
  _instance = this;
  BonusLayerPort::SetInstance(this);
  UpdateVisibility();
}

void BonusLayer::OnDestroy() {
  // A newer layer may have taken the slot in its Awake already, so only the current holder empties
  // it.
  if (_instance == this) _instance = nullptr;
  BonusLayerPort::Clear(this);
}

// ActiveSelf looks at the child's own flag, so a bonus still counts while the layer above it is
// hidden. A bonus that was just deactivated stops counting at once.
BonusObject* BonusLayer::FlyingBonus() const {
  if (!Layer) return nullptr;
  for (const auto& child : Layer->Children())
    if (!child->IsDestroyed() && child->ActiveSelf())
      if (auto* bonus = child->GetComponent<BonusObject>()) return bonus;
  return nullptr;
}

void BonusLayer::UpdateVisibility() {
  if (Layer) Layer->SetActive(FlyingBonus() != nullptr);
}

void BonusLayer::SetShown(bool shown) {
  if (Layer) Layer->SetActive(shown);
}

bool BonusLayer::Spawn(const BonusTemplate& bonus) {
  if (BonusObject* flying = FlyingBonus()) {
    // With one bonus flying through three retries, the first logs and the other two only return
    // false; the next bonus logs anew.
    if (refusalLoggedFor_.Get() != flying) {
      engine::Log::Warning("Arleady a bonus on layer, aborting spawning another one");
      refusalLoggedFor_ = engine::Handle<BonusObject>(flying);
    }
    return false;
  }
  if (InTutorial() || !Layer || !FlyingBonusVisual) return false;
  Layer->SetActive(true);
  engine::SceneObject* copy = GetWorld().Instantiate(*FlyingBonusVisual, Layer.Get());
  // The visual may be kept inactive in the scene, and an inactive copy would not count as flying.
  copy->SetActive(true);
  auto* object = copy->GetComponent<BonusObject>();
  if (object == nullptr) object = copy->AddComponent<BonusObject>();
  object->SetFrom(bonus);
  TrackingPort::Log("bonus_displayed", std::nullopt, {{"bonus", bonus.BonusId}});
  return true;
}

void BonusLayer::SpawnBonus(const BonusTemplate& bonus) {
  Spawn(bonus);
}

// A flying bonus does not block the badge, so both can be on offer together.
bool BonusLayer::CreateCircleBonus(const BonusTemplate& bonus) {
  if (InTutorial() || !CircleBonus) return false;
  return CircleBonus->Show(bonus);
}

bool BonusLayer::SpawnBonus(int templateIndex, bool asCircle) {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  // With three templates, indices 0 to 2 pass; the sign is tested before the cast to size_t below.
  if (manager == nullptr || templateIndex < 0 ||
      templateIndex >= static_cast<int>(manager->BonusPrefabs.size()))
    return false;
  const BonusTemplate& bonus = manager->BonusPrefabs[static_cast<size_t>(templateIndex)];
  return asCircle ? CreateCircleBonus(bonus) : Spawn(bonus);
}

void BonusLayer::SetSpeedEffect(bool on) {
  if (!SpeedFX) return;
  if (on)
    SpeedFX->Activate(1);
  else
    SpeedFX->DeActivate(2);
}

void BonusLayer::Update() {
  engine::World& world = GetWorld();
  if (!world.GetInput().PointerDown() || !BonusCamera || FlyingBonus() == nullptr) return;
  if (IdleHud* hud = IdleHud::Instance(); hud && hud->IsPointerOverUIObject()) return;
  engine::Ray ray = BonusCamera->ScreenPointToRay(world.GetInput().PointerPosition());
  engine::RaycastHit hit;
  if (!world.Physics().Raycast(ray, &hit, BonusCamera->farClipPlane,
                               engine::Layers::MaskOf(print_layers::kBonus)))
    return;
  if (hit.object == nullptr) return;
  // The collider may sit on a child of the bonus, so the search goes up through the parents.
  if (auto* bonus = hit.object->GetComponentInParent<BonusObject>()) bonus->OnTapped();
}
