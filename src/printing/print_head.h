// The two-segment arm that reaches from a fixed foot to the nozzle carriage. Every frame after
// all updates the foot turns to face the rig and the two segments bend (law of cosines) so the
// second segment's tip meets Target. Presentation only: nothing here changes the print.
//
// Angles are degrees; lengths scene units. When the target is out of reach (or too close) the
// undefined bend counts as 0, so the first segment points straight at the target and the
// second keeps only its extra angle.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_object.h"

class PrintHead : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> Foot;
  engine::Handle<engine::SceneObject> Arm1;
  engine::Handle<engine::SceneObject> Arm2;
  engine::Handle<engine::SceneObject> Target;
  engine::Handle<engine::SceneObject> Arm1Tip;    // optional
  engine::Handle<engine::SceneObject> Arm1Scale;  // optional
  engine::Handle<engine::SceneObject> Arm2Tip;    // required
  engine::Handle<engine::SceneObject> Arm2Scale;  // optional
  float _arm1NominalLength = 0;
  float _arm2NominalLength = 0;
  float _arm1NominalY = 0;
  float _arm2NominalY = 0;
  float _arm1Length = 0;
  float _arm2Length = 0;
  float _extraAngle1 = -5.56f;
  float _extraAngle2 = 4.39f;
  bool _initialized = false;

  std::string_view TypeName() const override { return "PrintHead"; }
  // Measures the nominal lengths once; later calls do nothing.
  void Initialize();
  // Sets the segment lengths (and moves the tips and stretches the visuals to match).
  void ChangeArmLength(float arm1, float arm2);
  // The reach of one frame (LateUpdate calls it).
  void Pose();
  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  void Start() override { Initialize(); }
  void LateUpdate() override { Pose(); }
};
