// The headless game end to end: boot over the built-in content, play, save, and boot again from
// that save, as `printer-idle --headless` does.
#include "game/headless_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/canvas.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "printing/bonus_layer.h"
#include "printing/picto_ad.h"
#include "printing/speed_fx_script.h"

namespace {

namespace fs = std::filesystem;

class HeadlessGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    dir_ =
        fs::temp_directory_path() /
        ("printer-idle-game-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    engine::Log::SetConsoleEnabled(true);
  }

  // Boots a game in the test's data directory, runs [seconds] and returns its summary.
  nlohmann::json Play(double seconds, std::vector<std::string> console = {}) {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    options.console = std::move(console);
    HeadlessGame game(options);
    game.Boot();
    game.RunSeconds(seconds);
    game.Pause();
    return nlohmann::json::parse(game.Summary());
  }

  fs::path dir_;
};

TEST_F(HeadlessGameTest, PlaysSavesAndResumesFromTheSave) {
  nlohmann::json first = Play(120);
  for (const char* key :
       {"level", "experience", "diamonds", "unlockedScenes", "currentScene", "balance",
        "averageNominalGain", "averageActualGain", "objectId", "layerId", "objectsPrinted"}) {
    EXPECT_TRUE(first.contains(key)) << key;
  }
  EXPECT_GT(first["level"].get<int>(), 1);  // two minutes of play earn levels
  ASSERT_TRUE(fs::exists(dir_ / "save.json"));

  std::ifstream in(dir_ / "save.json");
  nlohmann::json save = nlohmann::json::parse(in);
  EXPECT_EQ(save["Level"].get<int>(), first["level"].get<int>());

  // A second run starts from the saved progress, never below it.
  nlohmann::json second = Play(1);
  EXPECT_GE(second["level"].get<int>(), first["level"].get<int>());
  EXPECT_GE(second["unlockedScenes"].get<int>(), first["unlockedScenes"].get<int>());
}

TEST_F(HeadlessGameTest, ConsoleLinesRunAfterStartUp) {
  nlohmann::json summary = Play(0, {"SetLevel 7", "SetHC 250"});
  EXPECT_GE(summary["level"].get<int>(), 7);
  EXPECT_EQ(summary["diamonds"].get<long long>(), 250);
}

// The frame rate and the never-sleeping screen the manager asks for before the first frame
// reach the engine's screen; the flying bonus model carries its video pictogram; the manager
// holds the tutorials.
TEST_F(HeadlessGameTest, TheScreenSettingsReachTheScreenAndTheBonusModelHasItsPictogram) {
  HeadlessGameOptions options;
  options.dataDir = dir_;
  HeadlessGame game(options);
  game.Boot();
  EXPECT_EQ(game.World().GetScreen().targetFrameRate, 60);
  EXPECT_TRUE(game.World().GetScreen().neverSleep);
  ASSERT_NE(game.Parts().bonusLayer, nullptr);
  ASSERT_TRUE(game.Parts().bonusLayer->FlyingBonusVisual);
  engine::SceneObject* picto = game.Parts().bonusLayer->FlyingBonusVisual->Find("PictoAd");
  ASSERT_NE(picto, nullptr);
  ASSERT_NE(picto->GetComponent<PictoAd>(), nullptr);
  EXPECT_EQ(picto->GetComponent<PictoAd>()->PictoRenderers.size(), 2u);
  // The manager holds the shipped tutorials with its settings.
  EXPECT_FALSE(game.GameManager().Tutorials.empty());
}

// On a wide screen the HUD keeps the reference height, and so do the canvases drawn over it:
// the tutorial hand stays the size of the buttons it points at, in both orientations.
TEST_F(HeadlessGameTest, TheTutorialCanvasScalesAsTheHudDoes) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{540, 960}, Case{1600, 900}}) {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    options.prepareWorld = [c](engine::World& world) {
      world.GetScreen().SetSize(c.width, c.height);
    };
    HeadlessGame game(options);
    game.Boot();
    engine::SceneObject* hud = game.World().FindPath("HUD");
    engine::SceneObject* tutorial = game.World().FindPath("Tutorial");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_FLOAT_EQ(tutorial->GetComponent<engine::Canvas>()->ScaleFactor(),
                    hud->GetComponent<engine::Canvas>()->ScaleFactor())
        << c.width << "x" << c.height;
  }
}

// The printer's camera frames the scene for the screen's shape: the manager's rule on portrait
// screens, the phone's field of view on a landscape one (the tablet's narrow one would crop the
// printer), at start and again whenever a window changes shape.
TEST_F(HeadlessGameTest, TheCameraFramesThePrinterForEachScreenShape) {
  enum class Want { Phone, Tablet, Notched };
  struct Shape {
    int width, height;
    Want want;
  };
  // The first shape is the one the game starts on; the others are resizes, a frame each.
  const std::vector<std::vector<Shape>> runs = {
      {{1600, 900, Want::Phone},
       {768, 1024, Want::Tablet},
       {1125, 2436, Want::Notched},
       {540, 960, Want::Phone},
       {960, 540, Want::Phone}},
      {{1024, 1366, Want::Tablet}, {1366, 1024, Want::Phone}},
  };
  for (const auto& run : runs) {
    HeadlessGameOptions options;
    options.dataDir = dir_;
    const Shape first = run.front();
    options.prepareWorld = [first](engine::World& world) {
      world.GetScreen().SetSize(first.width, first.height);
    };
    HeadlessGame game(options);
    game.Boot();
    const float phone = SceneCamera().fieldOfView;  // the game's scene keeps the default
    ASSERT_TRUE(game.Printer().cam);
    ASSERT_TRUE(game.Printer().BGCam);
    for (const Shape& shape : run) {
      game.World().GetScreen().SetSize(shape.width, shape.height);
      game.Frame();
      const float want = shape.want == Want::Tablet    ? game.GameManager().iPadFOV
                         : shape.want == Want::Notched ? game.GameManager().iPhoneXFOV
                                                       : phone;
      EXPECT_FLOAT_EQ(game.Printer().cam->fieldOfView, want) << shape.width << "x" << shape.height;
      EXPECT_FLOAT_EQ(game.Printer().BGCam->fieldOfView, want * 1.5833334f)
          << shape.width << "x" << shape.height;
      // The speed streaks widen to cover a landscape view, and keep their size on a portrait one.
      const float streaksWidth =
          game.Parts().bonusLayer->SpeedFX->speedFXObject->GetTransform().LocalScale().x;
      if (shape.width > shape.height)
        EXPECT_GT(streaksWidth, 1.2f);
      else
        EXPECT_FLOAT_EQ(streaksWidth, 1.0f);
    }
  }
}

TEST_F(HeadlessGameTest, CorruptSaveStartsANewGameAndKeepsTheCopy) {
  {
    std::ofstream out(dir_ / "save.json");
    out << "{\"Level\": 12, \"Xp\": ";  // cut off mid-write
  }
  engine::LogCapture log;
  nlohmann::json summary = Play(1);
  EXPECT_LE(summary["level"].get<int>(), 2);  // a new game, not level 12
  bool keptCopy = false;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename().string().rfind("save.json.corrupt-", 0) == 0) {
      std::ifstream copy(entry.path());
      std::stringstream text;
      text << copy.rdbuf();
      EXPECT_EQ(text.str(), "{\"Level\": 12, \"Xp\": ");
      keptCopy = true;
    }
  }
  EXPECT_TRUE(keptCopy);
  std::ifstream in(dir_ / "save.json");
  nlohmann::json fresh;
  EXPECT_NO_THROW(fresh = nlohmann::json::parse(in));  // the new save is whole
  EXPECT_TRUE(fresh.contains("Level"));
}

TEST_F(HeadlessGameTest, AnHourPrintsModelsAndTheNextRunResumesWhereItStopped) {
  // An hour saves at every new slice and purchase: memory-backed when the machine has it, so
  // the test waits on the game rather than on the disk's syncs.
  fs::path dir = dir_;
  if (fs::is_directory("/dev/shm")) dir = fs::path("/dev/shm") / dir_.filename();
  fs::remove_all(dir);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{dir};
  HeadlessGameOptions options;
  options.dataDir = dir;
  nlohmann::json first;
  long long rows = 0;
  {
    HeadlessGame game(options);
    game.Boot();
    game.RunSeconds(3600);
    game.Pause();
    first = nlohmann::json::parse(game.Summary());
    rows = game.Printer().RowsPrinted();
  }
  EXPECT_GT(rows, 100);
  EXPECT_GE(first["objectsPrinted"].get<int>(), 1);  // at least one model completed and paid
  EXPECT_GE(first["objectId"].get<int>(), 1);        // and the next one started

  // The save holds the print position; a new run starts the same model at that layer.
  ASSERT_TRUE(fs::exists(dir / "save.json"));
  HeadlessGameOptions idle = options;
  idle.autoPlay = false;
  HeadlessGame second(idle);
  second.Boot();
  PrinterSceneSave* print =
      dynamic_cast<PrinterSceneSave*>(second.GameManager().CurrentSceneSave());
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->ObjectId, first["objectId"].get<int>());
  EXPECT_EQ(print->LayerId, first["layerId"].get<int>());
  EXPECT_EQ(second.Printer().PrintIndex, print->ObjectId);
  EXPECT_TRUE(second.Printer().IsPrinting());
  // The saved layer resumes at its height (or, when nothing is left above it, has moved on).
  EXPECT_GE(second.Printer()._currentLayerIndex, print->LayerId);
  if (second.Printer()._currentLayerIndex == print->LayerId) {
    EXPECT_GE(second.Printer().currentY, print->PrintHeight);
  }
}

}  // namespace
