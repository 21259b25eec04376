/*
 * Solves the arm as a triangle whose sides are the two stored segment lengths and the distance
 * from Arm1 to Target. Initialize measures those lengths from the scene, ChangeArmLength replaces
 * them, and Pose turns them into angles each frame.
 */
#include "printing/print_head.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

}  // namespace

void PrintHead::Initialize() {
  // A missing node leaves _initialized false, so a later call can still measure.
  if (_initialized || !Arm1 || !Arm2 || !Target) return;
  _arm1NominalLength = _arm1Length =
      engine::Vector3::Distance(Arm1->GetTransform().Position(), Arm2->GetTransform().Position());
  _arm2NominalLength = _arm2Length =
      engine::Vector3::Distance(Arm2->GetTransform().Position(), Target->GetTransform().Position());
  _initialized = true;
}

void PrintHead::ChangeArmLength(float arm1, float arm2) {
  // Measuring first keeps the nominal lengths from before the change, and stops a later Start from
  // overwriting the new lengths.
  Initialize();
  if (!Arm2 || !Arm2Tip) return;
  if (Arm1Tip) {
    engine::Vector3 p = Arm1Tip->GetTransform().LocalPosition();
    Arm1Tip->GetTransform().SetLocalPosition({p.x, arm1, 0});
  }
  engine::Vector3 tip = Arm2Tip->GetTransform().LocalPosition();
  Arm2Tip->GetTransform().SetLocalPosition({tip.x, arm2, 0});
  // The first length is read before Arm2 moves, as the rig has always done it.
  _arm1Length = Arm2->GetTransform().LocalPosition().Magnitude();
  _arm2Length = Arm2Tip->GetTransform().LocalPosition().Magnitude();
  engine::Vector3 a2 = Arm2->GetTransform().LocalPosition();
  Arm2->GetTransform().SetLocalPosition({a2.x, arm1, a2.z});
  if (Arm1Scale) Arm1Scale->GetTransform().SetLocalScale({1, arm1 - 4.5f, 1});
  if (Arm2Scale) Arm2Scale->GetTransform().SetLocalScale({1, arm2 - 2.3f, 1});
}

void PrintHead::Pose() {
  if (!Foot || !Arm1 || !Arm2 || !Target) return;
  engine::Transform& self = GetTransform();
  engine::Vector3 d = self.Position() - Foot->GetTransform().Position();
  float yaw = std::atan2(d.z, -d.x) * kDegrees;
  // The yaw is applied before the positions below are read, so nodes parented under either object
  // are measured already turned.
  self.SetEulerAngles({0, yaw, 0});
  Foot->GetTransform().SetEulerAngles({0, yaw, 0});

  engine::Vector3 t = Target->GetTransform().Position() - Arm1->GetTransform().Position();
  // The angle is taken from straight up: 0 for a target overhead, 90 for one level with Arm1.
  float elevation = std::atan2(std::sqrt(t.x * t.x + t.z * t.z), t.y) * kDegrees;
  float D = t.Magnitude();
  float L1 = _arm1Length;
  float L2 = _arm2Length;
  // With both lengths 5 and D 5, alpha and beta are 60 and the bend is 120; at D 10 both angles
  // come out 0. At D 12 the cosine is 1.2, acos gives NaN, and the checks below turn it into 0.
  float alpha = std::acos((D * D + L1 * L1 - L2 * L2) / (2 * D * L1)) * kDegrees;
  float beta = std::acos((L1 * L1 + L2 * L2 - D * D) / (2 * L1 * L2)) * kDegrees;
  if (std::isnan(alpha)) alpha = 0;
  float bend = std::isnan(beta) ? 0 : 180 - beta;
  Arm1->GetTransform().SetLocalEulerAngles({0, 0, elevation - alpha + _extraAngle1});
  Arm2->GetTransform().SetLocalEulerAngles({0, 0, bend + _extraAngle2});
}

void PrintHead::RemapReferences(const engine::ReferenceMap& map) {
  for (auto* h : {&Foot, &Arm1, &Arm2, &Target, &Arm1Tip, &Arm1Scale, &Arm2Tip, &Arm2Scale})
    map.Remap(*h);
}
