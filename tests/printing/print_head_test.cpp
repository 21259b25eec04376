// Posing the head: the two-segment arm's reach, the arm pivot's and the nozzle lift's bounded
// rates (scaled time), and the nozzle tilt.
#include "printing_fixture.h"

#include "platform/engine/collider.h"
#include "printing/print_head.h"
#include "printing/print_layers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;

// The shortest signed difference a - b in degrees.
float AngleDiff(float a, float b) {
  // Adding 540 makes the sum positive before fmod, which keeps the sign of its input, for
  // differences above -540. For 10 and 350: -340 + 540 = 200, and 200 - 180 = 20, the short way
  // round.
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return d;
}

// Builds the arm by hand, without booting the game: the first joint at height 4, the second 5
// further along and the tip 4 beyond that. The tests call the head's methods themselves, so no
// frame has to run.
class PrintHeadTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    foot = world->CreateObject("Foot");
    foot->GetTransform().SetPosition({6.5f, 0.5f, 0});
    arm1 = world->CreateObject("Arm1", foot);
    arm1->GetTransform().SetLocalPosition({0, 3.5f, 0});
    arm2 = world->CreateObject("Arm2", arm1);
    arm2->GetTransform().SetLocalPosition({0, 5, 0});
    tip = world->CreateObject("Arm2Tip", arm2);
    tip->GetTransform().SetLocalPosition({0, 4, 0});
    arm1Scale = world->CreateObject("Arm1Scale", arm1);
    target = world->CreateObject("Target");
    target->GetTransform().SetPosition({0, 3, 0});
    // A child of Target, so the head moves along whenever a test moves the target.
    engine::SceneObject* rig = world->CreateObject("Rig", target);
    head = rig->AddComponent<PrintHead>();
    head->Foot = foot;
    head->Arm1 = arm1;
    head->Arm2 = arm2;
    head->Target = target;
    head->Arm2Tip = tip;
    head->Arm1Scale = arm1Scale;
  }
  engine::SceneObject *foot, *arm1, *arm2, *tip, *arm1Scale, *target;
  PrintHead* head;
};

TEST_F(PrintHeadTest, ChangeArmLengthWithoutAFirstTipMovesTheRestAndStretchesTheVisuals) {
  head->ChangeArmLength(8, 6);
  EXPECT_TRUE(head->_initialized);
  EXPECT_NEAR(head->_arm1Length, 5, 1e-5);  // Arm2's place before it moves
  // The first length is measured before Arm2 is moved from 5 to 8, and so stays 5. The second
  // takes the new value 6, not the tip's old 4.
  EXPECT_NEAR(head->_arm2Length, 6, 1e-5);
  EXPECT_NEAR(arm2->GetTransform().LocalPosition().y, 8, 1e-5);
  EXPECT_NEAR(tip->GetTransform().LocalPosition().y, 6, 1e-5);
  EXPECT_NEAR(arm1Scale->GetTransform().LocalScale().y, 8 - 4.5f, 1e-5);
  // A second measurement would find Arm2 at 8, so a length still at 5 proves that the call did
  // nothing.
  head->Initialize();  // measured once only
  EXPECT_NEAR(head->_arm1Length, 5, 1e-5);
}

TEST_F(PrintHeadTest, TheReachBendsByTheLawOfCosinesAndStraightensOutOfReach) {
  head->ChangeArmLength(8, 6);
  // Brings the measured length in line with Arm2's new place, so that the formulas below can use
  // segments of 8 and 6.
  head->_arm1Length = 8;
  struct Case {
    const char* what;
    engine::Vector3 target;
  };
  for (Case c : {Case{"in reach", {0, 3, 0}}, Case{"out of reach", {-20, 3, 0}}}) {
    SCOPED_TRACE(c.what);
    target->GetTransform().SetPosition(c.target);
    head->Pose();
    // Arm1 stands straight above the foot, so turning the foot does not move this origin. The
    // first target lies at (-6.5, -1, 0) from it, a distance of about 6.58; the second is about
    // 26.5 away.
    engine::Vector3 t = target->GetTransform().Position() - arm1->GetTransform().Position();
    // Measured from straight up, not from the horizon: the first target, slightly below the joint,
    // gives about 98.7 degrees.
    float elevation = std::atan2(std::sqrt(t.x * t.x + t.z * t.z), t.y) * kDeg;
    float D = t.Magnitude();
    float z1 = arm1->GetTransform().LocalEulerAngles().z;
    float z2 = arm2->GetTransform().LocalEulerAngles().z;
    // 14 is the arm at full stretch, 8 + 6. Beyond it the acos arguments would leave the range -1
    // to 1.
    if (D <= 14) {
      // alpha is the angle at the first joint and beta the one at the second; 64 and 36 are the
      // squared segment lengths. For the first target they are about 47.4 and 53.8 degrees, so
      // Arm1 turns to 51.3 and Arm2 to 126.2, plus the extra angles.
      float alpha = std::acos((D * D + 64 - 36) / (2 * D * 8)) * kDeg;
      float beta = std::acos((64 + 36 - D * D) / (2 * 8 * 6)) * kDeg;
      EXPECT_NEAR(AngleDiff(z1, elevation - alpha + head->_extraAngle1), 0, 1e-2);
      EXPECT_NEAR(AngleDiff(z2, 180 - beta + head->_extraAngle2), 0, 1e-2);
    } else {
      EXPECT_NEAR(AngleDiff(z1, elevation + head->_extraAngle1), 0, 1e-2);
      EXPECT_NEAR(AngleDiff(z2, head->_extraAngle2), 0, 1e-2);
    }
    // The foot faces the rig.
    engine::Vector3 d = head->GetTransform().Position() - foot->GetTransform().Position();
    // The yaw is 0 when the rig lies towards -X from the foot, as it does for both targets.
    EXPECT_NEAR(AngleDiff(foot->GetTransform().EulerAngles().y, std::atan2(d.z, -d.x) * kDeg), 0,
                1e-2);
  }
}

// Runs the whole game with one model whose layer angles are set before Boot, so that they are in
// place when the layer starts to print.
class HeadPosingTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    model = AddModel("Block", {{{{2, 1, 2}, {0, 0.5f, 0}}}});
    model->layers[0].ArmAngle = -170;
    model->layers[0].HeadAngle = 5;
    model->layers[0].HeadAngleOverX = 2;
    model->layers[0].HeadAngleOverZ = 1;
    Boot();
  }
  float PivotYaw() { return pc->ArmPivot->GetTransform().LocalEulerAngles().y; }
  float Lift() { return pc->PrintingHeadAvoid->GetTransform().LocalPosition().y; }
  PrintableObject* model;
};

TEST_F(HeadPosingTest, ThePivotTurnsTheShortWayAt150DegreesASecond) {
  pc->ArmPivot->GetTransform().SetLocalEulerAngles({0, 170, 0});
  Frame();
  // From 170 towards -170 (190): +2.5 degrees in a frame, not -337.5.
  EXPECT_NEAR(AngleDiff(PivotYaw(), 172.5f), 0, 1e-2);
  // The remaining 17.5 degrees take about 0.12 s, so half a second also shows that the pivot stops
  // at its goal without overshooting.
  RunFor(0.5);
  EXPECT_NEAR(AngleDiff(PivotYaw(), -170), 0, 1e-2);
  // In C++ -7 % 3 is -1; Wrap moves it up into the range 0 to 2.
  EXPECT_EQ(PrintController::Wrap(-7, 3), 2);
}

TEST_F(HeadPosingTest, TheTiltFollowsTheCarriageWhileALayerPrints) {
  Frame();
  engine::Vector3 p = pc->PrintingHeadMove->GetTransform().Position();
  // The layer's angle plus a share for X and one for the size of Z: at x = 1, z = -3 it is 5 + 2 +
  // 3 = 10. Z counts without its sign, so both halves of the bed tilt alike.
  float expected = 5 + p.x * 2 + std::fabs(p.z) * 1;
  EXPECT_NEAR(AngleDiff(pc->PrintingHeadTilt->GetTransform().LocalEulerAngles().z, expected), 0,
              1e-2);
}

TEST_F(HeadPosingTest, TheNozzleLiftsOverAvoidObjectsAndSinksBackAt10UnitsASecond) {
  // A post on the obstacle layer under the carriage's path, 3 units above it.
  engine::SceneObject* post = world->CreateObject("Post");
  post->SetLayer(print_layers::kAvoid);
  auto* box = post->AddComponent<engine::BoxCollider>();
  box->SetSize({20, 1, 20});
  // The lift's rate follows scaled time, so the scale is fixed before any distance per frame is
  // checked.
  world->SetTimeScale(1);
  engine::Vector3 p = pc->PrintingHeadMove->GetTransform().Position();
  post->GetTransform().SetPosition({p.x, p.y + 2.5f, p.z});
  pc->Head = nullptr;
  world->Tweens().KillTweensOf(pc->PrintingHeadMove.Get());  // keep the carriage still
  Frame();
  EXPECT_NEAR(Lift(), 10 * kFrame, 1e-4);
  // Climbing 3 units at 10 a second takes 0.3 s, so after a full second the nozzle has come to
  // rest.
  RunFor(1);
  EXPECT_NEAR(Lift(), 3, 1e-3);  // the top of the post: 2.5 + 0.5
  post->SetActive(false);
  Frame();
  EXPECT_NEAR(Lift(), 3 - 10 * kFrame, 1e-4);
}

TEST_F(HeadPosingTest, AtTimeScaleZeroPivotAndLiftStopButTheArmFollows) {
  world->SetTimeScale(0);
  // The layer asks for -170, so a pivot that still moved would leave 100 in the first frame. The
  // lift of 1 set below would likewise sink, with no obstacle under it.
  pc->ArmPivot->GetTransform().SetLocalEulerAngles({0, 100, 0});
  pc->PrintingHeadAvoid->GetTransform().SetLocalPosition({0, 1, 0});
  // An arm on the carriage: its reach is not rate-limited.
  engine::SceneObject* foot = world->CreateObject("Foot");
  foot->GetTransform().SetPosition({6.5f, 0.5f, 0});
  engine::SceneObject* arm1 = world->CreateObject("Arm1", foot);
  arm1->GetTransform().SetLocalPosition({0, 3.5f, 0});
  engine::SceneObject* arm2 = world->CreateObject("Arm2", arm1);
  arm2->GetTransform().SetLocalPosition({0, 8, 0});
  engine::SceneObject* tip = world->CreateObject("Arm2Tip", arm2);
  tip->GetTransform().SetLocalPosition({0, 6, 0});
  auto* head = pc->PrintingHeadMove->AddComponent<PrintHead>();
  head->Foot = foot;
  head->Arm1 = arm1;
  head->Arm2 = arm2;
  head->Arm2Tip = tip;
  head->Target = pc->PrintingHeadTilt;
  // Arm2 and the tip already stand at 8 and 6, so measuring and resizing agree and the reach uses
  // the right lengths from the start.
  head->ChangeArmLength(8, 6);
  Frame();
  // Taken after one frame, so that the comparison starts from a posed arm and shows just the
  // effect of moving the carriage.
  float before = arm1->GetTransform().LocalEulerAngles().z;
  world->Tweens().KillTweensOf(pc->PrintingHeadMove.Get());  // a paused move would hold it
  pc->PrintingHeadMove->GetTransform().SetPosition({2, 2, 2});
  Frame();
  EXPECT_NEAR(AngleDiff(PivotYaw(), 100), 0, 1e-3);
  EXPECT_NEAR(Lift(), 1, 1e-5);
  EXPECT_GT(std::fabs(AngleDiff(arm1->GetTransform().LocalEulerAngles().z, before)), 1);
}

}  // namespace
