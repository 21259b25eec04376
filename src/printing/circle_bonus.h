// The circular badge of the HUD: offers a bonus for TakeBonusDuration seconds of real time,
// its fill showing the time left, with rotating rays behind it. Pressing the hot zone takes the
// bonus; a full fill closes the offer. A badge offered while one is shown is ignored.
#pragma once

#include "economy/bonus_template.h"
#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/object.h"
#include "platform/engine/pointer_handlers.h"
#include "platform/engine/scene_object.h"

#include <optional>
#include <string>

class CircleBonus : public engine::Component, public engine::PointerDownHandler {
 public:
  engine::Handle<engine::Image> ImageBG;
  engine::Handle<engine::Image> ImageFill;
  engine::Handle<engine::Image> BonusPicto;
  engine::Handle<engine::Image> HotZone;
  engine::Handle<engine::Image> AdPictoImage;
  std::string NewAdSprite = "video_new";
  std::string ClassicAdSprite = "video";
  engine::Handle<engine::SceneObject> JapaneseSunRoot;
  float SunRotationSpeed = 10;
  float _rotation = 0;
  engine::Handle<engine::SceneObject> Root;
  engine::Handle<engine::SceneObject> AdPictoRoot;
  std::optional<BonusTemplate> _thisBonus;

  std::string_view TypeName() const override { return "CircleBonus"; }
  // False (nothing changes) when a badge is already shown.
  bool Show(const BonusTemplate& bonus);
  void Close();
  void ClickDown();
  bool IsShown() const { return _thisBonus.has_value(); }
  void OnPointerDown(engine::PointerEventData& e) override;
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override { Close(); }
  void Update() override;

 private:
  void KillAnimations();
};
