// The layer in front of the printer that hosts the flying bonuses, seen by its own camera, and
// the circular badge of the HUD. It implements the economy's BonusLayerPort: the manager's
// scheduler asks it to show template i of BonusPrefabs, flying or as the badge, and to switch
// the speed streaks.
//
// At most one flying bonus is on the layer; none spawns during the tutorial. A tap (the
// pointer going down this frame, not over the HUD) takes a flying bonus when the ray from
// BonusCamera through the pointer hits its collider on the bonus collision layer.
#pragma once

#include "economy/bonus_template.h"
#include "economy/game_ports.h"
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

class BonusObject;
class CircleBonus;
class SpeedFXScript;

class BonusLayer : public engine::Component, public BonusLayerPort {
 public:
  engine::Handle<engine::Camera> BonusCamera;
  engine::Handle<SpeedFXScript> SpeedFX;
  engine::Handle<::CircleBonus> CircleBonus;
  // The look of a flying bonus (a model with a collider on the bonus layer); each spawn copies
  // it and gives the copy the template's data.
  engine::Handle<engine::SceneObject> FlyingBonusVisual;
  // Where the flying bonuses fly; shown exactly while one is on it.
  engine::Handle<engine::SceneObject> Layer;

  static BonusLayer* Instance() { return _instance; }
  std::string_view TypeName() const override { return "BonusLayer"; }

  void SpawnBonus(const BonusTemplate& bonus);
  // Offers the badge; false when it is already shown or a tutorial runs.
  bool CreateCircleBonus(const BonusTemplate& bonus);
  void UpdateVisibility();
  // Shows or hides the layer whatever it holds (the print controller: shown while printing).
  void SetShown(bool shown);
  // The flying bonus on the layer, or null.
  BonusObject* FlyingBonus() const;

  // BonusLayerPort
  bool SpawnBonus(int templateIndex, bool asCircle) override;
  void SetSpeedEffect(bool on) override;

  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool Spawn(const BonusTemplate& bonus);

  // The flying bonus a refusal was last logged for: the schedule retries every few seconds
  // while a bonus flies, and one line per bonus says all the log needs to say.
  engine::Handle<BonusObject> refusalLoggedFor_;
  static inline BonusLayer* _instance = nullptr;
};
