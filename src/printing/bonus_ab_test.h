// Shows the 2D or the 3D form of the flying bonuses, as the printer game's manager's Bonus3D
// says, before the first frame.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

class BonusABTest : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> Root2D;
  engine::Handle<engine::SceneObject> Root3D;

  std::string_view TypeName() const override { return "BonusABTest"; }
  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(Root2D);
    map.Remap(Root3D);
  }

 protected:
  void Start() override;
};
