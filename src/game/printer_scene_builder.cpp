/*
 * Assembles the printer scene in code and stores links to its parts in the PrintController,
 * PrintHead, BonusLayer and HUD scripts. BuildPrinterScene drives the work: materials, bed, cut
 * boxes, rig, cameras and light, then the models, the bonus layer and, given a HUD root, the tap
 * button and badge. The order matters because later steps read what earlier ones set, such as the
 * palette that the models index and the material that the cut boxes share. Node and Shape are the
 * base of most 3D parts, and UiBuilder makes the HUD elements.
 */
#include "game/printer_scene_builder.h"

#include "game/model_library.h"
#include "platform/engine/camera.h"
#include "platform/engine/collider.h"
#include "platform/engine/layers.h"
#include "platform/engine/light.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/particle_emitter.h"
#include "platform/engine/world.h"
#include "printing/bonus_layer.h"
#include "printing/bonus_object.h"
#include "printing/circle_bonus.h"
#include "printing/picto_ad.h"
#include "printing/print_head.h"
#include "printing/print_layers.h"
#include "printing/speed_fx_script.h"
#include "ui/idle_ui.h"
#include "ui/ui_builder.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using MaterialPtr = std::shared_ptr<engine::Material>;

// The position is local to [parent]; a null parent makes a top-level object, as for the carriage,
// the foot and the camera root.
SceneObject* Node(engine::World& world, std::string name, SceneObject* parent, Vector3 pos) {
  SceneObject* o = world.CreateObject(std::move(name), parent);
  o->GetTransform().SetLocalPosition(pos);
  return o;
}

SceneObject* Shape(engine::World& world, std::string name, SceneObject* parent, Vector3 pos,
                   std::shared_ptr<engine::Mesh> mesh, MaterialPtr material) {
  SceneObject* o = Node(world, std::move(name), parent, pos);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = {std::move(material)};
  return o;
}

// Makes a new material on each call, so changing one leaves the others alone. The values set here
// are defaults that a caller may override, as BuildPrinterScene does for the metal.
MaterialPtr MakeMaterial(std::string shader, std::string name, engine::Color color) {
  auto m = std::make_shared<engine::Material>(std::move(shader), std::move(name));
  m->SetMainColor(color);
  m->SetFloat("_Metalness", 0.1f);
  m->SetFloat("_Roughness", 0.6f);
  m->SetFloat("_FadeColor", 0);
  return m;
}

engine::ParticleEmitter* Emitter(engine::World& world, std::string name, SceneObject* parent,
                                 engine::Color color, std::uint32_t seed) {
  SceneObject* o = Node(world, std::move(name), parent, {0, -0.4f, 0});
  o->GetTransform().SetLocalEulerAngles({90, 0, 0});  // spray downwards
  auto* e = o->AddComponent<engine::ParticleEmitter>();
  // The emitter starts idle: nothing comes from the rate until other code raises it.
  e->rateOverTime = 0;
  e->startColor = color;
  e->startSpeed = 2;
  e->startLifetime = 0.4f;
  e->startSize = 0.05f;
  e->gravity = {0, -9.8f, 0};
  e->seed = seed;
  return e;
}

// The carriage chain and the arm; returns the rig's PrintHead.
PrintHead* BuildRig(engine::World& world, PrintController& pc, const MaterialPtr& metal,
                    const MaterialPtr& pipes) {
  // Carriage, lift and tilt are nested nodes, so each can be moved without overwriting the others,
  // and the nozzle gets their combined effect.
  SceneObject* carriage = Node(world, "PrintingHeadMove", nullptr, {-7, 5, 0});
  SceneObject* avoid = Node(world, "PrintingHeadAvoid", carriage, {0, 0, 0});
  SceneObject* tilt = Node(world, "PrintingHeadTilt", avoid, {0, 0, 0});
  Shape(world, "Nozzle", tilt, {0, 0.5f, 0}, engine::Mesh::Cylinder(0.25f, 1, 16), metal);
  Shape(world, "NozzleTip", tilt, {0, -0.1f, 0},
        engine::Mesh::Lathe({{0.02f, 0}, {0.2f, 0.2f}}, 16), metal);
  // Under the tilt node, the target follows each move and tilt of the head. It sits at the top of
  // the nozzle cylinder, which is 1 high and centred at 0.5.
  SceneObject* target = Node(world, "ArmTarget", tilt, {0, 1, 0});
  pc.TipParticles = Emitter(world, "TipParticles", tilt, {1, 0.8f, 0.3f, 1}, 7);
  pc.MaterialsParticles = Emitter(world, "MaterialsParticles", tilt, engine::Color::White(), 11);

  SceneObject* base = Node(world, "ArmPivot", nullptr, {6.5f, 0, 0});
  Shape(world, "ArmBase", base, {0, 0.25f, 0}, engine::Mesh::Cylinder(1, 0.5f, 24), metal);
  // The arm is a chain of joints, each a child of the one before. The foot starts at Y = 0.5, the
  // top of the base, and the first joint is 3.5 higher, so the shoulder is at 4.
  SceneObject* foot = Node(world, "Foot", nullptr, {6.5f, 0.5f, 0});
  Shape(world, "FootBody", foot, {0, 1.75f, 0}, engine::Mesh::Box({0.8f, 3.5f, 0.8f}), metal);
  SceneObject* arm1 = Node(world, "Arm1", foot, {0, 3.5f, 0});
  // Sits beside Arm2 under Arm1, not above it, so stretching the visible bar does not stretch or
  // move the next joint. The bar is 1 high and centred at 0.5: it starts at the joint, and a Y
  // scale of 8 makes it end at Arm2.
  SceneObject* arm1Scale = Node(world, "Arm1Scale", arm1, {0, 0, 0});
  Shape(world, "Arm1Body", arm1Scale, {0, 0.5f, 0}, engine::Mesh::Box({0.5f, 1, 0.5f}), pipes);
  SceneObject* arm2 = Node(world, "Arm2", arm1, {0, 8, 0});
  SceneObject* arm2Scale = Node(world, "Arm2Scale", arm2, {0, 0, 0});
  Shape(world, "Arm2Body", arm2Scale, {0, 0.5f, 0}, engine::Mesh::Box({0.4f, 1, 0.4f}), pipes);
  SceneObject* arm2Tip = Node(world, "Arm2Tip", arm2, {0, 6, 0});

  // The component hangs under the carriage, but the foot and arm it links to do not, so moving the
  // carriage moves the target and leaves the foot in place.
  SceneObject* rig = Node(world, "ArmRig", carriage, {0, 0, 0});
  auto* head = rig->AddComponent<PrintHead>();
  head->Foot = foot;
  head->Arm1 = arm1;
  head->Arm2 = arm2;
  head->Target = target;
  head->Arm1Scale = arm1Scale;
  head->Arm2Tip = arm2Tip;
  head->Arm2Scale = arm2Scale;

  pc.PrintingHeadMove = carriage;
  pc.PrintingHeadAvoid = avoid;
  pc.PrintingHeadTilt = tilt;
  pc.ArmPivot = base;
  pc.Head = head;
  return head;
}

void BuildCameras(engine::World& world, PrintController& pc) {
  // Both cameras have the same place under the tilt node, so turning or moving either pivot keeps
  // their views lined up.
  SceneObject* root = Node(world, "CameraRoot", nullptr, {0, -1.6f, 0});
  SceneObject* tilt = Node(world, "CameraTilt", root, {0, 0, 0});
  tilt->GetTransform().SetLocalEulerAngles({pc._camDefaultAngle, 0, 0});
  SceneObject* main = Node(world, "MainCamera", tilt, {0, 6, -22});
  main->SetTag("MainCamera");
  auto* cam = main->AddComponent<engine::Camera>();
  cam->depth = 1;
  // The complement of the bonus camera's mask: objects on kBonus are left to that camera, and the
  // other layers to this one.
  cam->cullingMask = ~engine::Layers::MaskOf(print_layers::kBonus);
  SceneObject* bg = Node(world, "BGCamera", tilt, {0, 6, -22});
  auto* bgCam = bg->AddComponent<engine::Camera>();
  bgCam->depth = 0;
  bgCam->cullingMask = 0;  // the backdrop only
  pc.CameraRoot = root;
  pc.CameraTilt = tilt;
  pc.cam = cam;
  pc.BGCam = bgCam;
}

// The layer of flying bonuses in front of the printer, high above the bed so nothing of the
// printer is in its camera's view, with the speed streaks.
BonusLayer* BuildBonusLayer(engine::World& world) {
  SceneObject* o = Node(world, "BonusLayer", nullptr, {0, 100, 0});
  SceneObject* content = Node(world, "Layer", o, {0, 0, 0});
  // The camera looks along Z from -30, so the content node is 30 away and the streaks at Z = 10
  // are 40 away, behind the bonuses.
  SceneObject* camera = Node(world, "BonusCamera", o, {0, 0, -30});
  auto* cam = camera->AddComponent<engine::Camera>();
  cam->depth = 2;
  cam->cullingMask = engine::Layers::MaskOf(print_layers::kBonus);
  // A template for the flying bonuses, so it goes under the template root and not into the content
  // node. It needs the kBonus layer, because the main camera skips that layer and the bonus camera
  // draws nothing else.
  SceneObject* visual = world.CreateObject("FlyingBonus", world.TemplateRoot());
  visual->SetLayer(print_layers::kBonus);
  // Larger than the mesh, whose farthest point is about 1.24 from the centre (1.2 out, 0.3 up), so
  // a ray that just misses the shape can still hit.
  visual->AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
  auto* body = visual->AddComponent<engine::MeshRenderer>();
  // The profile begins and ends at radius 0, which closes the solid at both ends.
  body->mesh = engine::Mesh::Lathe({{0, -1}, {1.2f, -0.3f}, {1.2f, 0.3f}, {0, 1}}, 24);
  body->materials = {MakeMaterial("Standard", "BonusGold", {1, 0.8f, 0.2f, 1})};
  visual->AddComponent<BonusObject>();
  PictoAd::AttachTo(*visual);
  SceneObject* streaks =
      Shape(world, "SpeedFX", o, {0, 0, 10}, engine::Mesh::Plane(kSpeedStreaksWidth, 40),
            MakeMaterial("SpeedStreaks", "SpeedStreaks", engine::Color::White()));
  // The plane is built lying flat; this turn stands it upright, facing the camera.
  streaks->GetTransform().SetLocalEulerAngles({-90, 0, 0});
  streaks->SetLayer(print_layers::kBonus);
  auto* layer = o->AddComponent<BonusLayer>();
  layer->Layer = content;
  layer->BonusCamera = cam;
  layer->FlyingBonusVisual = visual;
  auto* fx = o->AddComponent<SpeedFXScript>();
  fx->speedFXObject = streaks;
  layer->SpeedFX = fx;
  return layer;
}

// The circular badge of the HUD, in the room the HUD's layout keeps for it.
CircleBonus* BuildCircleBonus(SceneObject& hudRoot) {
  const IdleUI* hud = hudRoot.GetComponent<IdleUI>();
  // Without IdleUI, or with its slot unset, the badge still gets built, at a fixed place and size.
  SceneObject* slot = hud ? hud->CircleBonusSlot.Get() : nullptr;
  SceneObject* o = slot ? UiBuilder::Stretched(*slot, "CircleBonus")
                        : UiBuilder::Element(hudRoot, "CircleBonus", {-380, 520}, {220, 220});
  auto* badge = o->AddComponent<CircleBonus>();
  SceneObject* root = UiBuilder::Stretched(*o, "Root");
  SceneObject* sun = UiBuilder::Stretched(*root, "JapaneseSun");
  UiBuilder::AddImage(*sun, "sun_rays", {1, 0.9f, 0.5f, 0.6f}, false);
  badge->ImageBG = UiBuilder::AddImage(*UiBuilder::Stretched(*root, "BG"), "circle",
                                       engine::Color::White(), false);
  SceneObject* fill = UiBuilder::Stretched(*root, "Fill");
  badge->ImageFill = UiBuilder::AddImage(*fill, "circle_fill", {0.3f, 0.8f, 0.4f, 1}, false);
  badge->ImageFill->type = engine::ImageType::Filled;
  badge->ImageFill->fillMethod = engine::FillMethod::Radial360;
  badge->BonusPicto = UiBuilder::AddImage(*UiBuilder::Element(*root, "Picto", {0, 0}, {140, 140}),
                                          "", engine::Color::White(), false);
  SceneObject* adRoot = UiBuilder::Element(*root, "AdPicto", {70, -70}, {70, 70});
  // The sprite name is read from the badge, so the component must exist before this image is made.
  badge->AdPictoImage =
      UiBuilder::AddImage(*adRoot, badge->NewAdSprite, engine::Color::White(), false);
  badge->HotZone = UiBuilder::AddImage(*UiBuilder::Stretched(*root, "HotZone"), "",
                                       engine::Color::Clear(), false);
  badge->JapaneseSunRoot = sun;
  badge->Root = root;
  badge->AdPictoRoot = adRoot;
  return badge;
}

}  // namespace

const std::vector<engine::Color>& PrinterPalette() {
  // Built on the first call and kept, so the returned reference stays valid. Inserting a colour in
  // the middle shifts the later indices and recolours existing models; adding one at the end does
  // not.
  static const std::vector<engine::Color> colors = {
      {0.93f, 0.93f, 0.9f, 1},   // 0 white
      {0.85f, 0.2f, 0.2f, 1},    // 1 red
      {0.95f, 0.6f, 0.15f, 1},   // 2 orange
      {0.95f, 0.85f, 0.25f, 1},  // 3 yellow
      {0.3f, 0.75f, 0.35f, 1},   // 4 green
      {0.25f, 0.5f, 0.9f, 1},    // 5 blue
      {0.6f, 0.35f, 0.8f, 1},    // 6 purple
      {0.2f, 0.2f, 0.22f, 1},    // 7 graphite
  };
  return colors;
}

TapButtonScript* BuildTapButton(engine::SceneObject& hudRoot) {
  SceneObject* o = UiBuilder::Element(hudRoot, "TapButton", {380, -620}, {260, 260});
  auto* tap = o->AddComponent<TapButtonScript>();
  // The images hang under this child, so it can be hidden while the object that carries the script
  // stays active.
  SceneObject* visible = UiBuilder::Stretched(*o, "Visible");
  tap->RaycastImage = UiBuilder::AddImage(*visible, "tap_button", engine::Color::White(), true);
  SceneObject* fill = UiBuilder::Stretched(*visible, "Fill");
  engine::Image* fillImage = UiBuilder::AddImage(*fill, "tap_gauge", {1, 0.7f, 0.2f, 1}, false);
  fillImage->type = engine::ImageType::Filled;
  fillImage->fillMethod = engine::FillMethod::Radial360;
  fillImage->fillAmount = 0;
  SceneObject* needle = UiBuilder::Element(*visible, "Needle", {0, 0}, {20, 120});
  tap->Needle = UiBuilder::AddImage(*needle, "tap_needle", engine::Color::White(), false);
  tap->FillImage = fillImage;
  tap->VisibleRoot = visible;
  tap->Target = o;
  return tap;
}

PrinterSceneParts BuildPrinterScene(engine::World& world, const std::filesystem::path& modelsDir,
                                    engine::SceneObject* hudRoot) {
  // Comes first because the steps below put objects on these layers and build camera masks from
  // them.
  print_layers::Register();
  PrinterSceneParts parts;
  SceneObject* printer = world.CreateObject("Printer");
  auto* pc = printer->AddComponent<PrintController>();
  parts.controller = pc;

  // Keeps the order of PrinterPalette, so a model's index means the same in both lists. LoadModels
  // takes the valid range from this list's size, so it must be complete by then.
  for (std::size_t i = 0; i < PrinterPalette().size(); ++i)
    pc->MaterialsPalette.push_back(
        MakeMaterial("Standard", "Palette" + std::to_string(i), PrinterPalette()[i]));
  pc->mat = MakeMaterial("Print", "Print", engine::Color::White());
  pc->matConvex = MakeMaterial("Standard", "Convex", engine::Color::White());
  pc->matHollow = MakeMaterial("Standard", "Hollow", engine::Color::White());
  pc->printCutMat = MakeMaterial("PrintCut", "PrintCut", engine::Color::White());
  pc->pipesMaterial = MakeMaterial("Standard", "Pipes", engine::Color::White());
  MaterialPtr metal = MakeMaterial("Standard", "Metal", {0.55f, 0.57f, 0.6f, 1});
  metal->SetFloat("_Metalness", 0.9f);
  pc->ShaderComplete = "PrintComplete";
  pc->EnvironmentCubeMap = "env_studio";

  SceneObject* platform = Node(world, "Platform", nullptr, {0, 0, 0});
  pc->Platform = platform;
  // Half a unit thick and centred at -0.25, so its top is at Y = 0. It spans -4.5 to 4.5, half a
  // unit past the bed on each side, and has no parent, so moving Platform leaves it in place.
  SceneObject* plate =
      Shape(world, "BedPlate", nullptr, {0, -0.25f, 0}, engine::Mesh::Box({9, 0.5f, 9}), metal);
  plate->SetLayer(print_layers::kBedPlate);
  plate->AddComponent<engine::BoxCollider>();

  SceneObject* cuts = Node(world, "CutBoxes", nullptr, {0, 0, 0});
  // The boxes are unit cubes, so a box's scale is its size. They share printCutMat, so a change to
  // that material shows on all three.
  for (const char* name : {"CutBoxLevel", "CutBoxProgress", "CutBoxStride"}) {
    SceneObject* box =
        Shape(world, name, cuts, {0, 0, 0}, engine::Mesh::Box({1, 1, 1}), pc->printCutMat);
    // Wrapped in std::string because == on two C strings compares addresses, not text.
    if (std::string(name) == "CutBoxLevel") pc->CutBoxLevel = box;
    if (std::string(name) == "CutBoxProgress") pc->CutBoxProgress = box;
    if (std::string(name) == "CutBoxStride") pc->CutBoxStride = box;
  }

  BuildRig(world, *pc, metal, pc->pipesMaterial);
  BuildCameras(world, *pc);
  SceneObject* light = Node(world, "MainLight", nullptr, {0, 20, 0});
  light->GetTransform().SetLocalEulerAngles({50, -30, 0});
  light->AddComponent<engine::Light>();
  pc->MainLight = light;

  ModelLibrary library = LoadModels(world, modelsDir, pc->MaterialsPalette);
  // Logged before the empty check, so the log holds the reasons even when NoPrintableModel
  // follows. One good model is enough to go on.
  for (const std::string& error : library.errors) engine::Log::Error(error);
  if (library.models.empty()) throw NoPrintableModel();
  // Printables, modelNames and triangleCounts keep the library's order, so one index fits all
  // three.
  pc->Printables = library.models;
  parts.modelNames = library.names;
  parts.triangleCounts = library.triangleCounts;

  parts.bonusLayer = BuildBonusLayer(world);
  // Without a HUD root, tapButton stays null in the result and the bonus layer is given no badge.
  if (hudRoot != nullptr) {
    parts.tapButton = BuildTapButton(*hudRoot);
    if (IdleUI* hud = hudRoot->GetComponent<IdleUI>())
      hud->AdoptTapButton(parts.tapButton->Owner());
    parts.bonusLayer->CircleBonus = BuildCircleBonus(*hudRoot);
  }
  return parts;
}
