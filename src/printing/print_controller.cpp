/*
 * Prints a model by moving a head along rows found with physics casts. Print replaces the model
 * and prepares its layers, and StartLayer sets the scan position, currentY and currentZ. From
 * there FindNextStride, DrawRow and EndRow call one another through tween callbacks until the scan
 * passes kTopY; NextLayer then moves on, or Complete ends the print. A null _currentLayer means
 * that no print is running. A search that uses up its budget is resumed by Update, while the late
 * update poses the head and cut boxes from the current positions.
 */
#include "printing/print_controller.h"

#include "economy/printer_scene_save.h"
#include "platform/debug_console.h"
#include "platform/engine/collider.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/physics_world.h"
#include "platform/engine/render_values.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/random.h"
#include "printing/bonus_layer.h"
#include "printing/exclude_from_detection.h"
#include "printing/game_manager.h"
#include "printing/print_layers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using engine::Vector3;

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA".
std::optional<engine::Color> ParseHtmlColor(const std::string& text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string digits = text.substr(1);
  std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  bool shortForm = n <= 4;
  std::size_t channels = shortForm ? n : n / 2;
  // Channels that the text does not give stay at 1, so the forms without alpha are opaque.
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < channels; ++i) {
    int value = 0;
    if (shortForm) {
      auto d = HexDigit(digits[i]);
      if (!d) return std::nullopt;
      // Multiplying by 17 doubles the digit: 8 becomes 136, the same as 88 in hex, and f becomes
      // 255.
      value = *d * 17;
    } else {
      auto hi = HexDigit(digits[2 * i]);
      auto lo = HexDigit(digits[2 * i + 1]);
      if (!hi || !lo) return std::nullopt;
      value = *hi * 16 + *lo;
    }
    c[i] = static_cast<float>(value) / 255.0f;
  }
  return engine::Color(c[0], c[1], c[2], c[3]);
}

bool Finite(float v) {
  return std::isfinite(v);
}

}  // namespace

GameManager* PrintController::GM() {
  return GameManager::Current();
}

PrinterSceneSave* PrintController::PSave() {
  IdleManagerBase* manager = IdleManagerBase::Instance();
  return manager ? dynamic_cast<PrinterSceneSave*>(manager->CurrentSceneSave()) : nullptr;
}

// The remainder of a negative value is negative in C++, so it is shifted up: Wrap(-1, 5) gives 4.
// The count must not be zero.
int PrintController::Wrap(int value, int count) {
  int r = value % count;
  return r < 0 ? r + count : r;
}

engine::RenderValues& PrintController::Globals() {
  return GetWorld().GlobalRenderValues();
}

// The layer's own height times the thickness upgrade: 0.3 at a multiplier of 2 gives slices of
// 0.6. Without a layer the base is 0.3, and without a manager the base is used as it is.
float PrintController::SliceHeight() const {
  float base = _currentLayer ? _currentLayer->printHeight : 0.3f;
  GameManager* gm = GM();
  return gm ? gm->GetThickness(base) : base;
}

float PrintController::RowStride() const {
  float base = _currentLayer ? _currentLayer->printStride : 0.3f;
  GameManager* gm = GM();
  return gm ? gm->GetThickness(base) : base;
}

// --- lifecycle ---

void PrintController::Awake() {
  print_layers::Register();
  platform::DebugConsole& console = platform::DebugConsole::Instance();
  console.Register(this, "Print", &PrintController::Print,
                   {"modelId", "startLayer", "startHeight"});
  console.Register(this, "SetColor", &PrintController::SetColor, {"colorIndex", "hexColor"});
  console.Register(this, "SetCamAngle", &PrintController::SetCamAngle, {"angle"});
  console.Register(this, "SetCamRotation", &PrintController::SetCamRotation, {"speed"});
}

void PrintController::Start() {
  // The frame rate (60) belongs to the host that drives the world.
  if (Head) Head->ChangeArmLength(8, 6);
}

void PrintController::OnDestroy() {
  // The registered commands point at this object, so they must go before it does.
  platform::DebugConsole::Instance().Unregister(this);
}

void PrintController::RemapReferences(const engine::ReferenceMap& map) {
  for (Node* n :
       {&PrintingHeadMove, &PrintingHeadTilt, &PrintingHeadAvoid, &CameraRoot, &CameraTilt,
        &CutBoxLevel, &CutBoxProgress, &CutBoxStride, &ArmPivot, &MainLight, &Platform})
    map.Remap(*n);
  map.Remap(Head);
}

void PrintController::CancelMovesOf(const Node& node) {
  if (node) GetWorld().Tweens().KillTweensOf(node.Get());
}

// --- commands ---

void PrintController::Print(int modelId, int startLayer, float startHeight) {
  if (Printables.empty()) {
    engine::Log::Error("PrintController: no printable model to print");
    return;
  }
  if (GameManager* gm = GM()) gm->CancelPendingCompletion();
  // The index is kept unwrapped because UpdateSave writes it back as the saved ObjectId; only the
  // lookup below wraps it.
  PrintIndex = modelId;
  InstantiateObject(Wrap(modelId, static_cast<int>(Printables.size())));
  // A missing model leaves _currentLayer null, so the per-frame code has no print to advance.
  if (!ObjectToPrint) return;
  StartPrint(std::max(0, startLayer), Finite(startHeight) ? startHeight : 0);
}

void PrintController::SetColor(int colorIndex, std::string hexColor) {
  if (hexColor.empty() || hexColor[0] != '#') hexColor = "#" + hexColor;
  std::optional<engine::Color> color = ParseHtmlColor(hexColor);
  if (!color) {
    engine::Log::Warning("Unrecognized color " + hexColor);
    return;
  }
  if (MaterialsPalette.empty()) {
    engine::Log::Warning("SetColor: the palette is empty");
    return;
  }
  // Alpha digits are accepted in the text but have no effect on the palette colour.
  color->a = 1;
  const MaterialPtr& m = MaterialsPalette[static_cast<size_t>(
      Wrap(colorIndex, static_cast<int>(MaterialsPalette.size())))];
  if (m) m->SetMainColor(*color);
}

void PrintController::SetCamAngle(float angle) {
  // Remembered as well as applied, since StartPrint returns the camera to this angle.
  _camDefaultAngle = angle;
  if (CameraTilt) CameraTilt->GetTransform().SetLocalEulerAngles({angle, 0, 0});
}

void PrintController::SetCamRotation(float speed) {
  CameraRotation = speed;
}

// --- starting a model ---

void PrintController::InstantiateObject(int index) {
  // This points into the layer vector of the model about to be destroyed, so it is dropped first,
  // along with any search waiting for the next frame.
  _currentLayer = nullptr;
  searchNextFrame_ = false;
  if (PrintableObject* previous = ObjectToPrint.Get()) {
    // Hidden at once so its colliders leave the row search before the end-of-frame release.
    previous->Owner().SetActive(false);
    GetWorld().Destroy(&previous->Owner());
  }
  ObjectToPrint = nullptr;
  if (Platform) {
    // Complete leaves the platform turning without end. The row search scans along fixed world
    // axes, so the platform has to be still and unrotated before the new model is placed on it.
    CancelMovesOf(Platform);
    Platform->GetTransform().SetLocalRotation(engine::Quaternion::Identity());
  }
  PrintableObject* original = Printables[static_cast<size_t>(index)].Get();
  if (original == nullptr) {
    engine::Log::Error("PrintController: printable model " + std::to_string(index) + " is missing");
    return;
  }
  ObjectToPrint = GetWorld().Instantiate(*original, Platform.Get());
}

void PrintController::StartPrint(int startLayer, float startHeight) {
  // A head move left from the previous print would otherwise reach its callback and draw or pay a
  // row in the new one.
  CancelMovesOf(PrintingHeadMove);
  PrepareObject(*ObjectToPrint);
  if (pipesMaterial) pipesMaterial->SetMainColor(engine::Color::White());
  std::vector<PrintLayer>& layers = ObjectToPrint->layers;
  int count = static_cast<int>(layers.size());
  // Layers below the saved one were finished earlier, so they are shown complete at once. With 3
  // layers, a start at 3 or more means the whole model is done: it goes straight to Complete
  // without printing a row.
  if (startLayer > 0) {
    for (int i = 0; i < std::min(startLayer, count); ++i)
      CompleteLayer(layers[static_cast<size_t>(i)]);
    _currentLayerIndex = startLayer;
    if (startLayer >= count) {
      _currentLayer = nullptr;
      Complete();
      ShowBonusLayer(true);
      return;
    }
    // PrepareObject has selected layer 0, so the resumed layer must be selected again after it.
    _currentLayer = &layers[static_cast<size_t>(startLayer)];
    if (_currentLayer->root) _currentLayer->root->SetActive(true);
  }
  StartLayer(startHeight);
  if (CameraTilt) {
    // The completion tweens of the previous print run for 3 seconds and would overwrite the angle
    // set here; the same holds for the camera root below.
    CancelMovesOf(CameraTilt);
    CameraTilt->GetTransform().SetLocalEulerAngles({_camDefaultAngle, 0, 0});
  }
  if (CameraRoot) {
    CancelMovesOf(CameraRoot);
    CameraRoot->GetTransform().SetLocalPosition({0, -1.6f, 0});
  }
  ShowBonusLayer(true);
}

void PrintController::SetLayerRecursive(engine::SceneObject& tr, int layer) {
  tr.SetLayer(layer);
  // Destroyed children can still be listed until they are released, so they are skipped.
  for (const auto& child : tr.Children())
    if (!child->IsDestroyed()) SetLayerRecursive(*child, layer);
}

void PrintController::PrepareObject(PrintableObject& objectToPrint) {
  engine::SceneObject& root = objectToPrint.Owner();
  root.SetActive(true);
  // The whole model becomes searchable first and the extra colliders are taken out afterwards. In
  // the other order, extras inside the model would be put back in the row search.
  SetLayerRecursive(root, print_layers::kPrintable);
  for (const Node& extra : objectToPrint.Colliders)
    if (extra) SetLayerRecursive(*extra, print_layers::kComplete);

  std::vector<PrintLayer>& layers = objectToPrint.layers;
  // Holds one entry per layer at the same index, also for layers without a root; StartLayer and
  // CompleteLayer index it by layer number.
  _layerMaterials.assign(layers.size(), nullptr);
  for (size_t i = 0; i < layers.size(); ++i) {
    // Each layer has its own copy, so its colour, fade and shader can change without touching the
    // other layers or the shared material.
    MaterialPtr layerMaterial = mat ? mat->Copy() : std::make_shared<engine::Material>("Print");
    _layerMaterials[i] = layerMaterial;
    engine::SceneObject* layerRoot = layers[i].root.Get();
    if (layerRoot == nullptr) continue;
    for (engine::MeshRenderer* renderer :
         layerRoot->GetComponentsInChildren<engine::MeshRenderer>()) {
      for (size_t k = 0; k < renderer->materials.size(); ++k) {
        // The colour is read before the slot is overwritten. When a layer has several renderers,
        // the last one with a material in its first slot decides the colour of them all.
        if (k == 0 && renderer->materials[k])
          layerMaterial->SetMainColor(renderer->materials[k]->MainColor());
        renderer->materials[k] = layerMaterial;
      }
      engine::SceneObject& owner = renderer->Owner();
      // The row search only sees colliders, so drawn geometry without one gets a mesh collider; an
      // existing one is kept rather than doubled.
      if (owner.GetComponent<ExcludeFromDetection>() == nullptr &&
          owner.GetComponent<engine::MeshCollider>() == nullptr)
        owner.AddComponent<engine::MeshCollider>();
    }
    // Hidden until its turn, which also keeps its colliders out of the search for lower layers.
    layerRoot->SetActive(false);
  }
  _currentLayerIndex = 0;
  _currentLayer = layers.empty() ? nullptr : &layers[0];
  if (_currentLayer && _currentLayer->root) _currentLayer->root->SetActive(true);
}

void PrintController::StartLayer(float overridePrintHeight) {
  // A height above 0 resumes the layer at that level; NextLayer passes -1 to begin at the layer's
  // own start.
  if (_currentLayer == nullptr) return;
  // Publishing this low level before the root is shown keeps the previous layer's level from being
  // applied to the new one.
  currentY = -4;
  currentZ = currentX = printableArea;
  UpdatePrintMaterial();
  if (_currentLayer->root) _currentLayer->root->SetActive(true);
  // The scan starts no lower than half a slice below zero: StartY -1 with slices of 0.3 gives
  // -0.15.
  currentY = std::max(_currentLayer->StartY, SliceHeight() * -0.5f);
  if (overridePrintHeight > 0) {
    currentY = overridePrintHeight;
    UpdatePrintMaterial();
  }
  const PrintLayer* layer = _currentLayer;
  if (NothingToPrintAbove()) {
    NextLayer();  // a layer without geometry is done at once, not after a scan up to the top
    return;
  }
  FindNextStride();
  if (_currentLayer != layer) return;  // the search finished this layer: the next one is set up

  Globals().SetGlobalFloat("PrintStride", RowStride());
  Globals().SetGlobalFloat("PrintHeight", SliceHeight());
  MaterialPtr& layerMaterial = _layerMaterials[static_cast<size_t>(_currentLayerIndex)];
  engine::Color c = layerMaterial->MainColor();
  if (MaterialsParticles) {
    float t = platform::Random::Shared().Range(0.0f, 1.0f);
    // Picks a random shade between the layer colour and its midpoint to white: a channel of 0.2
    // ends up between 0.2 and 0.6.
    MaterialsParticles->startColor =
        engine::Color::Lerp(c, engine::Color::Lerp(c, engine::Color::White(), 0.5f), t);
  }
  if (pipesMaterial) GetWorld().Tweens().MaterialColor(*pipesMaterial, "_Color", c, 1);
  if (printCutMat) {
    printCutMat->SetFloat("_FadeColor", 0);
    printCutMat->SetMainColor(c);
    printCutMat->SetFloat("_Metalness", layerMaterial->GetFloat("_Metalness"));
    printCutMat->SetFloat("_Roughness", layerMaterial->GetFloat("_Roughness"));
  }
  // Obstacles join the avoid layer only while their own layer prints, and CompleteLayer takes them
  // off it again, so the head is not lifted over those of finished layers.
  for (const Node& obstacle : _currentLayer->Avoid)
    if (obstacle) SetLayerRecursive(*obstacle, print_layers::kAvoid);
}

// --- the row search ---

bool PrintController::CastZY() {
  float h = SliceHeight();
  float s = RowStride();
  float a = printableArea;
  engine::PhysicsWorld& physics = GetWorld().Physics();
  engine::RaycastHit hit;
  // Two casts from opposite sides find the ends of the row. If the cast from +x hits at 2 and the
  // one from -x hits at -3, the head draws from 2 to -3. Both ends keep the origin's height, one
  // slice above currentY, and a miss on either side means there is no row here.
  Vector3 origin{a, currentY + h, currentZ};
  if (!physics.SphereCast(origin, s, {-1, 0, 0}, &hit, 2 * a, print_layers::kPrintableMask))
    return false;
  startPos = endPos = origin;
  startPos.x = hit.point.x;
  if (!physics.SphereCast({-a, currentY, currentZ}, s, {1, 0, 0}, &hit, 2 * a,
                          print_layers::kPrintableMask))
    return false;
  endPos.x = hit.point.x;
  return true;
}

bool PrintController::NothingToPrintAbove() {
  // One sphere around the whole scan volume left in this layer: when it touches nothing on the
  // printable layer, no row search up to the top can hit anything either.
  float a = printableArea;
  // The casts run one slice above currentY, so the volume reaches one slice past kTopY.
  float halfHeight = (kTopY + SliceHeight() - currentY) * 0.5f;
  engine::Vector3 center{0, currentY + halfHeight, 0};
  // Half the diagonal of the scan box, widened by the radius of the cast spheres. With an area of
  // 3 and a half height of 4, it is the root of 34, about 5.83, plus the stride. The sphere is
  // larger than the box, so a touch does not promise a row.
  float radius = std::sqrt(2 * a * a + halfHeight * halfHeight) + RowStride();
  return GetWorld().Physics().OverlapSphere(center, radius, print_layers::kPrintableMask).empty();
}

bool PrintController::NextCast() {
  float a = printableArea;
  // Rows run from +a down to -a. With a = 1 and a stride of 0.5 they lie at 1, 0.5, 0, -0.5 and
  // -1; the next step wraps to 1 and rises one slice. The result tells whether a new slice began.
  currentZ -= RowStride();
  if (currentZ < -a) {
    currentZ = a;
    currentY += SliceHeight();
    return true;
  }
  return false;
}

void PrintController::FindNextStride() {
  if (_currentLayer == nullptr) return;
  int budget = kSearchBudget;
  bool newSlice = false;
  bool found = false;
  for (;;) {
    if (CastZY()) {
      found = true;
      break;
    }
    // Limits the casts made in one call, so a large empty stretch is spread over several frames
    // instead of stalling one.
    if (budget <= 0) break;
    budget -= 1;
    newSlice |= NextCast();
    if (currentY > kTopY) {
      // NextLayer may already have started another search, so this one must leave without touching
      // the new state.
      NextLayer();
      return;
    }
  }
  // Saves at most once per call, however many slices were passed. Only the height is stored, so a
  // resumed print begins again at the first row of its slice.
  if (newSlice) UpdateSave();
  if (!found) {
    searchNextFrame_ = true;
    return;
  }
  if (PrintingHeadMove) {
    GameManager* gm = GM();
    // The callbacks hold a handle rather than a plain pointer, so they can tell when the
    // controller is gone before the tween ends.
    engine::Handle<PrintController> self(this);
    GetWorld()
        .Tweens()
        .Move(*PrintingHeadMove, startPos, gm ? gm->GetHeadgoToPositionSpeed() : 10)
        .SetSpeedBased()
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([self] {
          if (self) self->DrawRow();
        });
  }
  // Steps past the row just found while the head is still on its way; otherwise the next search
  // would find the same row again. Code that runs during the row therefore sees currentZ one
  // stride ahead.
  NextCast();
}

void PrintController::DrawRow() {
  GameManager* gm = GM();
  engine::Handle<PrintController> self(this);
  GetWorld()
      .Tweens()
      .Move(*PrintingHeadMove, endPos, gm ? gm->GetHeadPrintLineSpeed() : 6)
      .SetSpeedBased()
      .SetEase(engine::Ease::Linear)
      .OnUpdate([self] {
        if (self) self->UpdatePrintMaterial();
      })
      .OnComplete([self] {
        if (self) self->EndRow();
      });
}

void PrintController::EndRow() {
  // Drawing runs towards -x, so this value lies far beyond the row's end. It stays in place during
  // the lift, because UpdatePrintMaterial is not called again until the next row or layer.
  Globals().SetGlobalFloat("_XProgress", -100);
  GameManager* gm = GM();
  engine::Handle<PrintController> self(this);
  // Without a speed-based setting the manager's value is the duration of the 0.7 unit lift, unlike
  // in the two moves before.
  GetWorld()
      .Tweens()
      .Move(*PrintingHeadMove, {0, 0.7f, 0}, gm ? gm->GetHeadUpSpeed() : 0.3f)
      .SetRelative()
      .SetEase(engine::Ease::InOutQuad)
      .OnComplete([self] {
        if (self) self->FindNextStride();
      });
  ++rowsPrinted_;
  if (gm) gm->GainLineReward(PrintingHeadMove->GetTransform().Position());
}

void PrintController::UpdateSave() {
  PrinterSceneSave* save = PSave();
  if (save == nullptr) return;
  save->ObjectId = PrintIndex;
  save->LayerId = _currentLayerIndex;
  save->PrintHeight = currentY;
  if (GameManager* gm = GM()) gm->SaveGame();
}

// --- layers and completion ---

void PrintController::CompleteLayer(PrintLayer& layer) {
  if (layer.root) {
    layer.root->SetActive(true);
    // Off the printable layer, the finished geometry no longer stops the row search.
    SetLayerRecursive(*layer.root, print_layers::kComplete);
  }
  for (const Node& obstacle : layer.Avoid)
    if (obstacle) SetLayerRecursive(*obstacle, print_layers::kComplete);
  if (!ObjectToPrint || ObjectToPrint->layers.empty()) return;
  // The index comes from the element's address, so the argument must be a reference into
  // ObjectToPrint's own layer vector, not a copy.
  auto index = static_cast<size_t>(&layer - ObjectToPrint->layers.data());
  if (index < _layerMaterials.size() && _layerMaterials[index])
    _layerMaterials[index]->shader = ShaderComplete;
}

void PrintController::NextLayer() {
  if (_currentLayer) CompleteLayer(*_currentLayer);
  _currentLayerIndex += 1;
  if (ObjectToPrint && _currentLayerIndex < static_cast<int>(ObjectToPrint->layers.size())) {
    _currentLayer = &ObjectToPrint->layers[static_cast<size_t>(_currentLayerIndex)];
    if (_currentLayer->root) _currentLayer->root->SetActive(true);
    // StartLayer calls back here when the layer has no geometry, so a run of empty layers is
    // passed in one go, one nested call per layer.
    StartLayer(-1);
  } else {
    _currentLayer = nullptr;
    Complete();
  }
}

void PrintController::Complete() {
  ShowBonusLayer(false);
  GameManager* gm = GM();
  if (gm) {
    gm->ShowCompletePopUp();
    gm->TriggerHaptics(HapticType::Success);
  }
  // Clearing the layer stops the search, the camera turn and the cut boxes, so the closing tweens
  // below have the camera to themselves.
  _currentLayer = nullptr;
  searchNextFrame_ = false;
  GetWorld().SetTimeScale(1);
  engine::TweenManager& tweens = GetWorld().Tweens();
  for (const MaterialPtr& m : _layerMaterials)
    if (m) tweens.MaterialFloat(*m, "_FadeColor", 1, 4);
  if (Platform)
    tweens.RotateLocal(*Platform, {0, -360, 0}, 6)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
  if (PrintingHeadTilt) tweens.RotateLocal(*PrintingHeadTilt, {0, 0, 0}, 1);
  if (PrintingHeadMove) tweens.Move(*PrintingHeadMove, {-7, 5, 0}, 1);
  if (CameraRoot) {
    tweens.MoveLocalY(*CameraRoot, 0.23f, 3).SetEase(engine::Ease::OutQuad);
    tweens.RotateLocal(*CameraRoot, {0, -45, 0}, 3).SetEase(engine::Ease::OutQuad);
  }
  if (CameraTilt) tweens.RotateLocal(*CameraTilt, {-30, 0, 0}, 3).SetEase(engine::Ease::OutQuad);
}

// --- renderer values ---

void PrintController::UpdatePrintMaterial() {
  SetupMaterial(mat.get());
}

void PrintController::SetupMaterial(engine::Material* /*m*/) {
  // The values are global to the renderer, so the material argument is not needed; without a layer
  // the last published values stay.
  if (_currentLayer == nullptr) return;
  engine::RenderValues& g = Globals();
  if (PrintingHeadMove)
    g.SetGlobalFloat("_XProgress", PrintingHeadMove->GetTransform().Position().x);
  g.SetGlobalFloat("_Level", currentY);
  g.SetGlobalFloat("_ZComplete", currentZ + _currentLayer->printStride);
}

float PrintController::UpgradeAngle(float curAngle, float tgtAngle, float speed) const {
  // Takes the shorter way round: from 350 to 10 the difference of -340 becomes +20. At a speed of
  // 150 and a frame of 0.02 s the step is 3, giving 353. The step never exceeds the remaining
  // difference, so the target is not overshot.
  float delta = std::fmod(tgtAngle - curAngle, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  float step = std::min(std::fabs(delta), static_cast<float>(GetWorld().Time().deltaTime) * speed);
  return curAngle + (delta < 0 ? -step : delta > 0 ? step : 0);
}

float PrintController::UpgradePos(float curPos, float tgtPos, float speed) const {
  float delta = tgtPos - curPos;
  // Limits the step as UpgradeAngle does, but without wrapping: from 0 towards 1 at speed 10, a
  // frame of 0.02 s moves 0.2.
  float step = std::min(std::fabs(delta), static_cast<float>(GetWorld().Time().deltaTime) * speed);
  return curPos + (delta < 0 ? -step : delta > 0 ? step : 0);
}

// --- per frame ---

void PrintController::Update() {
  if (searchNextFrame_ && _currentLayer) {
    // Cleared before the call because FindNextStride sets it again when its budget runs out once
    // more.
    searchNextFrame_ = false;
    FindNextStride();
  }
  if (_currentLayer && CameraRoot) {
    // Uses real time, so the camera turns at the same pace whatever the time scale is.
    float turn = static_cast<float>(GetWorld().Time().unscaledDeltaTime) * CameraRotation;
    CameraRoot->GetTransform().Rotate({0, turn, 0});
  }
}

void PrintController::LateUpdate() {
  AfterUpdates();
}

void PrintController::AfterUpdates() {
  engine::RenderValues& g = Globals();
  if (MainLight) {
    Vector3 f = MainLight->GetTransform().Forward();
    // Negated, so the published vector points towards the light rather than along its rays.
    g.SetGlobalVector("_MainLightDir", {-f.x, -f.y, -f.z, 0});
  }
  g.SetGlobalTexture("_EnvCubeMap", EnvironmentCubeMap);
  if (!PrintingHeadMove) return;
  Vector3 p = PrintingHeadMove->GetTransform().Position();
  // Both probes before any node moves: the physics world then brings its colliders up to date
  // once per frame instead of once per probe.
  float lift = ObstacleLift(p);
  bool emit = NozzleTouchesBed(p);
  PoseHead(p, lift);
  if (_currentLayer) PlaceCutBoxes(p);
  if (TipParticles) TipParticles->rateOverTime = emit ? 30.0f : 0.0f;
  if (MaterialsParticles) MaterialsParticles->rateOverTime = emit ? 40.0f : 0.0f;
}

float PrintController::ObstacleLift(Vector3 p) {
  engine::RaycastHit hit;
  if (PrintingHeadAvoid &&
      GetWorld().Physics().Raycast({p.x, 15, p.z}, {0, -1, 0}, &hit, 100,
                                   engine::Layers::MaskOf(print_layers::kAvoid)))
    return std::max(0.0f, hit.point.y - p.y);
  return 0;
}

bool PrintController::NozzleTouchesBed(Vector3 p) {
  // Particles flow only near the level being printed: at currentY 1 with slices of 0.3, the head
  // must be below 1.6.
  if (!_currentLayer || p.y >= currentY + 2 * SliceHeight()) return false;
  return !GetWorld()
              .Physics()
              .OverlapSphere(p, 0.2f, engine::Layers::MaskOf(print_layers::kBedPlate))
              .empty();
}

void PrintController::PoseHead(Vector3 p, float lift) {
  if (_currentLayer && PrintingHeadTilt) {
    const PrintLayer& l = *_currentLayer;
    // The depth counts by distance from the centre, so front and back tilt alike. HeadAngle 10
    // with factors 2 over x and 1 over z at x = 3, z = -4 gives 10 + 6 + 4 = 20.
    PrintingHeadTilt->GetTransform().SetLocalEulerAngles(
        {0, 0, l.HeadAngle + p.x * l.HeadAngleOverX + std::fabs(p.z) * l.HeadAngleOverZ});
  }
  if (ArmPivot) {
    // With no print running the arm swings to 180 degrees, approached at no more than 150 degrees
    // per second.
    float target =
        _currentLayer ? _currentLayer->ArmAngle + p.z * _currentLayer->ArmAngleOverZ : 180;
    float yaw = ArmPivot->GetTransform().LocalEulerAngles().y;
    ArmPivot->GetTransform().SetLocalEulerAngles({0, UpgradeAngle(yaw, target, 150), 0});
  }
  if (PrintingHeadAvoid) {
    float y = PrintingHeadAvoid->GetTransform().LocalPosition().y;
    // Approaches the lift at up to 10 units per second, so the head does not jump when an obstacle
    // comes under it or passes.
    PrintingHeadAvoid->GetTransform().SetLocalPosition({0, UpgradePos(y, lift, 10), 0});
  }
}

void PrintController::PlaceCutBoxes(Vector3 p) {
  float a = printableArea;
  float h = SliceHeight();
  float s = RowStride();
  if (CutBoxLevel) {
    CutBoxLevel->GetTransform().SetLocalScale({2 * a, 1, 2 * a});
    // With a box one unit high, its top lies 0.015 above currentY.
    CutBoxLevel->GetTransform().SetLocalPosition({0, currentY - 0.5f + 0.015f, 0});
  }
  // The depth of the finished rows. currentZ is already one stride ahead, so one stride is taken
  // off to leave out the row being drawn: with a = 3, a stride of 0.3 and currentZ at 2.1, d is
  // 0.6, covering z from 3 to 2.4.
  float d = std::fabs(currentZ - a) - s;
  float y1 = currentY + h * 0.5f + 0.015f;
  if (CutBoxProgress) {
    CutBoxProgress->GetTransform().SetLocalScale({2 * a, h, d});
    CutBoxProgress->GetTransform().SetLocalPosition({0, y1, a - d * 0.5f});
  }
  if (CutBoxStride) {
    // The drawn part of the current row, from the +x edge to half a stride past the head: with a =
    // 3, p.x = 1 and a stride of 0.3 it is 2.15 wide and ends at x = 0.85.
    float w = std::fabs(p.x - a) + s * 0.5f;
    GameManager* gm = GM();
    float halfStride = _currentLayer->printStride * 0.5f;
    if (gm) halfStride = gm->GetThickness(halfStride);
    CutBoxStride->GetTransform().SetLocalScale({w, h, s});
    // Its centre lies half a scaled stride beyond the finished rows, so this box joins
    // CutBoxProgress without a gap.
    CutBoxStride->GetTransform().SetLocalPosition({a - w * 0.5f, y1, a - d - halfStride});
  }
}

void PrintController::ShowBonusLayer(bool shown) {
  if (BonusLayer* layer = BonusLayer::Instance()) layer->SetShown(shown);
}
