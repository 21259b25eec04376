// A printer in a world of its own: the printer game's manager hosted as in the game, over one
// printer scene with three upgrades, a print controller with its carriage, bed and cameras, and
// box models made in code. The clock is a fake that moves only with the frames, the data
// directory private, the HUD a recorder.
#pragma once

#include "economy/idle_hud.h"
#include "economy/idle_manager_host.h"
#include "economy/printer_scene.h"
#include "platform/clock.h"
#include "platform/debug_console.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/world.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/service_slot.h"
#include "printing/game_manager.h"
#include "printing/print_controller.h"
#include "printing/tap_button_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The HUD as the manager sees it: whether a popup is open, and what it was asked to show.
class PrintingHud : public IdleHud {
 public:
  PrintingHud() { SetInstance(this); }
  ~PrintingHud() override { Clear(this); }
  bool IsPopupOpened() const override { return popupOpen; }
  void ShowCompletePopUp(HugeNumber bonus, const Picture& icon,
                         const std::string& trackingID) override {
    completions.push_back({bonus, icon, trackingID});
  }
  void GiveBonus(HugeNumber bonus, const std::string&, const Picture&, const std::string&,
                 const Picture&, const std::string&, const std::string& trackingID, int) override {
    calls.push_back("GiveBonus " + trackingID + " " + bonus.ToString());
  }
  void ShowAdPopup(const Picture& picture, const std::string& trackingID,
                   std::function<void(bool)> callback) override {
    calls.push_back("ShowAdPopup " + picture + " " + trackingID);
    adPopupAnswer = std::move(callback);
  }
  bool IsPointerOverUIObject() const override { return pointerOverUi; }
  struct Completion {
    HugeNumber bonus;
    Picture icon;
    std::string trackingID;
  };
  bool popupOpen = false;
  bool pointerOverUi = false;
  std::vector<Completion> completions;
  std::vector<std::string> calls;
  std::function<void(bool)> adPopupAnswer;
};

// A box of [size] centred at [center], one shape of a layer.
struct BoxShape {
  engine::Vector3 size;
  engine::Vector3 center;
};

class PrintingTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  PrintingTest()
      : clock_(std::make_shared<platform::FakeClock>(platform::SystemClock().UtcNow())),
        clockSlot_(clock_),
        filesSlot_(std::make_shared<platform::Files>(MakeDataDir(), "assets")),
        randomSlot_(std::make_shared<platform::Random>(7)),
        consoleSlot_(std::make_shared<platform::DebugConsole>()) {}

  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    GameTime::Reset();
    world = std::make_unique<engine::World>();
    BuildPrinter();
  }
  void TearDown() override {
    world.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // The controller with its carriage (the head rig is left out: posing is tested on its own),
  // the bed, the camera nodes, the cut boxes and a palette of three materials.
  void BuildPrinter() {
    engine::SceneObject* printer = world->CreateObject("Printer");
    pc = printer->AddComponent<PrintController>();
    pc->mat = std::make_shared<engine::Material>("Print", "Print");
    pc->printCutMat = std::make_shared<engine::Material>("PrintCut", "PrintCut");
    pc->pipesMaterial = std::make_shared<engine::Material>("Standard", "Pipes");
    for (int i = 0; i < 3; ++i)
      pc->MaterialsPalette.push_back(
          std::make_shared<engine::Material>("Standard", "Palette" + std::to_string(i)));
    pc->PrintingHeadMove = world->CreateObject("Carriage");
    pc->PrintingHeadMove->GetTransform().SetPosition({-7, 5, 0});
    pc->PrintingHeadAvoid = world->CreateObject("Avoid", pc->PrintingHeadMove.Get());
    pc->PrintingHeadTilt = world->CreateObject("Tilt", pc->PrintingHeadAvoid.Get());
    pc->Platform = world->CreateObject("Platform");
    pc->CameraRoot = world->CreateObject("CameraRoot");
    pc->CameraTilt = world->CreateObject("CameraTilt", pc->CameraRoot.Get());
    pc->ArmPivot = world->CreateObject("ArmPivot");
    pc->CutBoxLevel = world->CreateObject("CutBoxLevel");
    pc->CutBoxProgress = world->CreateObject("CutBoxProgress");
    pc->CutBoxStride = world->CreateObject("CutBoxStride");
  }

  // A model template whose layer i holds the boxes of layers[i] (an empty list: an empty layer).
  PrintableObject* AddModel(const std::string& name,
                            const std::vector<std::vector<BoxShape>>& layers, float startY = -4) {
    engine::SceneObject* root = world->CreateObject(name, world->TemplateRoot());
    auto* model = root->AddComponent<PrintableObject>();
    for (std::size_t i = 0; i < layers.size(); ++i) {
      engine::SceneObject* layerRoot = world->CreateObject("Layer" + std::to_string(i), root);
      for (std::size_t k = 0; k < layers[i].size(); ++k) {
        engine::SceneObject* o = world->CreateObject("Box" + std::to_string(k), layerRoot);
        o->GetTransform().SetLocalPosition(layers[i][k].center);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::Box(layers[i][k].size);
        r->materials = {pc->MaterialsPalette[k % pc->MaterialsPalette.size()]};
      }
      PrintLayer layer;
      layer.root = layerRoot;
      layer.StartY = startY;
      model->layers.push_back(layer);
    }
    pc->Printables.emplace_back(model);
    return model;
  }

  // The manager over one printer with three upgrades (level 1: thickness factor 0.5, so a
  // slice is 0.15 high and rows 0.15 apart), hosted in the world, then the start-up frame.
  void Boot() {
    auto manager = std::make_shared<GameManager>();
    for (int i = 0; i < 3; ++i) {
      UpgradeSetting u;
      u.Name = "Upgrade " + std::to_string(i);
      manager->EconomySettings.Upgrades.push_back(u);
    }
    auto scene = std::make_shared<PrinterScene>();
    scene->Name = "Printer";
    scene->CurrencyIcon = "coin";
    manager->Scenes.push_back(scene);
    manager->PrintController = pc;
    gm = manager.get();
    world->CreateObject("GameManager")->AddComponent<IdleManagerHost>(std::move(manager));
    Frame();
  }

  // A bare tap button held by the manager, then the start-up frame.
  TapButtonScript* BootWithTapButton() {
    auto* tap = world->CreateObject("TapButton")->AddComponent<TapButtonScript>();
    Boot();
    gm->TapButton = tap;
    return tap;
  }

  void Frame(double seconds = kFrame) {
    clock_->AdvanceSeconds(seconds);
    world->Tick(seconds);
  }
  void RunFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) Frame();
  }
  // Frames until [done] or [limit] seconds.
  template <class F>
  bool RunUntil(F done, double limit = 120) {
    for (double t = 0; t < limit; t += kFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  PrinterSceneSave& Save() { return *dynamic_cast<PrinterSceneSave*>(gm->CurrentSceneSave()); }
  std::string ReadSave() { return platform::Files::Instance().ReadData("save.json"); }
  void WriteSave(const std::string& text) {
    platform::Files::Instance().WriteData("save.json", text);
  }
  float Thick(float base) const { return gm->GetThickness(base); }

  std::unique_ptr<engine::World> world;
  PrintController* pc = nullptr;
  GameManager* gm = nullptr;
  PrintingHud hud;

 private:
  std::filesystem::path MakeDataDir() {
    static std::atomic<int> counter{0};
    dataDir_ = std::filesystem::temp_directory_path() /
               ("printing-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dataDir_);
    return dataDir_;
  }

  std::filesystem::path dataDir_;
  std::shared_ptr<platform::FakeClock> clock_;
  platform::ScopedService<platform::Clock> clockSlot_;
  platform::ScopedService<platform::Files> filesSlot_;
  platform::ScopedService<platform::Random> randomSlot_;
  platform::ScopedService<platform::DebugConsole> consoleSlot_;
};
