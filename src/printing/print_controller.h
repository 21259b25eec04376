// The printer's mechanic: puts one model of the catalogue on the bed and prints it slice by
// slice and row by row. Each row is found by two sphere casts across the bed (from +X and from
// -X) against the printable layer only; the carriage travels to the row's start, draws to its
// end, the row pays its reward, the carriage lifts and the next row is searched. The cycle runs
// on chained tween callbacks; it is never polled. A finished model hands its completion to the
// game manager, whose popup starts the next model.
//
// Coordinates: the bed is centred on the world origin, X and Z in [-printableArea,
// +printableArea], Y up. Rows run along X, successive rows step in -Z, slices in +Y.
//
// Decisions and repairs:
//  - A model id is reduced with a non-negative modulo, so a negative id from a corrupt save or
//    the console picks a real model; so is a palette index in SetColor. An empty palette
//    refuses SetColor with a warning; an empty catalogue refuses Print with an error.
//  - A search that spends its 500-row budget without a hit draws and pays nothing (the last
//    partial cast would drive the head along a stale row); it searches again next frame from
//    where it stopped.
//  - The completion fades the finished model's own layer materials, not the template `mat`,
//    so the next model does not start faded.
//  - A layer with nothing on the printable layer within the scan volume is done at once when it
//    starts, rather than after searching up to the top in 500-row steps.
//  - Starting a print cancels a completion that is still waiting for other popups to close,
//    so a console Print during that wait cannot pay a model twice or skip one.
#pragma once

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/material.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/particle_emitter.h"
#include "platform/engine/render_values.h"
#include "platform/engine/scene_object.h"
#include "printing/print_head.h"
#include "printing/printable_object.h"

#include <memory>
#include <string>
#include <vector>

class GameManager;
class PrinterSceneSave;

class PrintController : public engine::Component {
 public:
  using MaterialPtr = std::shared_ptr<engine::Material>;
  using Node = engine::Handle<engine::SceneObject>;

  static constexpr int kSearchBudget = 500;
  static constexpr float kTopY = 20;  // a layer ends when the scan rises above this height

  float printableArea = 4;
  float currentY = 0;
  float currentZ = 0;
  float currentX = 0;
  std::string ShaderComplete = "PrintComplete";
  MaterialPtr mat;
  MaterialPtr matConvex, matHollow;
  MaterialPtr printCutMat;
  MaterialPtr pipesMaterial;
  Node PrintingHeadMove;
  Node PrintingHeadTilt;
  Node PrintingHeadAvoid;
  engine::Handle<PrintHead> Head;
  Node CameraRoot;
  Node CameraTilt;
  float _camDefaultAngle = 30;
  Node CutBoxLevel;
  Node CutBoxProgress;
  Node CutBoxStride;
  Node ArmPivot;
  Node MainLight;
  std::string EnvironmentCubeMap;
  engine::Handle<PrintableObject> ObjectToPrint;
  int _currentLayerIndex = 0;
  PrintLayer* _currentLayer = nullptr;  // into ObjectToPrint's layers; null when nothing prints
  std::vector<MaterialPtr> _layerMaterials;
  int PrintIndex = 0;
  std::vector<engine::Handle<PrintableObject>> Printables;
  Node Platform;
  engine::Handle<engine::Camera> cam, BGCam;
  std::vector<MaterialPtr> MaterialsPalette;
  engine::Vector3 startPos, endPos;
  float CameraRotation = 10;
  engine::Handle<engine::ParticleEmitter> TipParticles;
  engine::Handle<engine::ParticleEmitter> MaterialsParticles;

  std::string_view TypeName() const override { return "PrintController"; }
  // The running manager as the printer game's, or null.
  static GameManager* GM();
  // The current scene's save as the printer game's, or null.
  static PrinterSceneSave* PSave();

  // --- Commands ---
  void Print(int modelId, int startLayer, float startHeight);
  void SetColor(int colorIndex, std::string hexColor);
  void SetCamAngle(float angle);
  void SetCamRotation(float speed);

  // --- Steps ---
  void StartPrint(int startLayer, float startHeight);
  void InstantiateObject(int index);
  void StartLayer(float overridePrintHeight);
  void PrepareObject(PrintableObject& objectToPrint);
  static void SetLayerRecursive(engine::SceneObject& tr, int layer);
  bool CastZY();
  bool NextCast();
  void FindNextStride();
  void UpdateSave();
  void CompleteLayer(PrintLayer& layer);
  void NextLayer();
  void Complete();
  void UpdatePrintMaterial();
  void SetupMaterial(engine::Material* m);
  // Rate-limited approaches by at most (scaled frame time × [speed]); the angle the short way.
  float UpgradeAngle(float curAngle, float tgtAngle, float speed) const;
  float UpgradePos(float curPos, float tgtPos, float speed) const;

  // The non-negative remainder of [value] by [count] (count > 0).
  static int Wrap(int value, int count);
  // Rows drawn (and paid) since creation; a diagnostic for tests and the headless summary.
  long long RowsPrinted() const { return rowsPrinted_; }
  bool IsPrinting() const { return _currentLayer != nullptr; }
  // The work of every frame after all updates (LateUpdate): light values, head and arm pose,
  // cut boxes, nozzle particles.
  void AfterUpdates();

  void RemapReferences(const engine::ReferenceMap& map) override;
  std::shared_ptr<engine::Component> Clone() const override { return nullptr; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Slice height, row spacing and half-width, read afresh at every use.
  float SliceHeight() const;
  float RowStride() const;
  bool NothingToPrintAbove();
  void DrawRow();
  void EndRow();
  void PoseHead(engine::Vector3 p, float lift);
  // The height the nozzle block should rise to over "Avoid" objects under [p].
  float ObstacleLift(engine::Vector3 p);
  // Whether the nozzle particles emit: a layer prints, [p] is near the slice, and the nozzle
  // touches the bed plate.
  bool NozzleTouchesBed(engine::Vector3 p);
  void PlaceCutBoxes(engine::Vector3 p);
  void ShowBonusLayer(bool shown);
  void CancelMovesOf(const Node& node);
  engine::RenderValues& Globals();

  long long rowsPrinted_ = 0;
  bool searchNextFrame_ = false;
};
