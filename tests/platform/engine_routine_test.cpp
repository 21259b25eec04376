// Stepwise routines: waits in game and real time, frame phases, ownership by components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

using engine::Component;
using engine::Routine;
using engine::World;

// The pointer starts null and the callbacks use it unchecked, so a test must set it before the
// first Tick. Sharing one vector with a routine shows how the routine's steps fall between the
// component's own callbacks.
class Host : public Component {
 protected:
  void Update() override { log->push_back("Update"); }
  void LateUpdate() override { log->push_back("LateUpdate"); }

 public:
  std::vector<std::string>* log = nullptr;
};

// The coroutine keeps the reference across its waits, so the vector has to outlive the routine.
Routine Waits(std::vector<std::string>& log) {
  log.push_back("begin");
  co_await engine::NextFrame();
  log.push_back("next");
  co_await engine::EndOfFrame();
  log.push_back("end");
}

TEST(EngineRoutine, RunsToFirstWaitThenResumesInItsPhase) {
  World world;
  std::vector<std::string> log;
  auto* host = world.CreateObject("H")->AddComponent<Host>();
  host->log = &log;
  host->StartRoutine(Waits(log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  // One tick serves both waits: NextFrame resumes between Update and LateUpdate, and EndOfFrame
  // resumes after LateUpdate.
  world.Tick(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "Update", "next", "LateUpdate", "end"}));
  EXPECT_EQ(world.Routines().Count(), 0u);
}

// Stage 1 means started and waiting, stage 2 means the wait is over. The caller's int must live as
// long as the routine.
Routine Timed(double s, bool real, int& stage) {
  stage = 1;
  if (real)
    co_await engine::RealSeconds(s);
  else
    co_await engine::Seconds(s);
  stage = 2;
}

TEST(EngineRoutine, GameSecondsStopAtTimeScaleZeroRealSecondsDoNot) {
  struct Case {
    bool real;
    double scale;
    int ticks;  // of 0.1 s real time
    int stage;
  };
  // The last case separates the two clocks: four ticks at scale 2 make 0.8 game seconds but 0.4
  // real seconds, so a real wait of 0.5 is still pending.
  const Case cases[] = {
      {false, 1, 4, 1},  {false, 1, 5, 2},  // 0.5 game seconds after five frames
      {false, 0, 50, 1},                    // never at time scale 0
      {false, 2, 3, 2},                     // 0.6 game seconds in three frames
      {true, 0, 5, 2},   {true, 0, 4, 1},  {true, 2, 4, 1},
  };
  for (const Case& c : cases) {
    // A new world per case starts the clock at zero and keeps the previous time scale out.
    World world;
    world.SetTimeScale(c.scale);
    int stage = 0;
    world.StartRoutine(Timed(0.5, c.real, stage));
    for (int i = 0; i < c.ticks; ++i) world.Tick(0.1);
    EXPECT_EQ(stage, c.stage) << "real=" << c.real << " scale=" << c.scale << " ticks=" << c.ticks;
  }
}

TEST(EngineRoutine, ZeroSecondsAndUntilWaitAtLeastOneFrame) {
  World world;
  int stage = 0;
  world.StartRoutine(Timed(0, false, stage));
  // A zero wait still suspends, so StartRoutine returns with the routine at stage 1 and the next
  // tick finishes it.
  EXPECT_EQ(stage, 1);
  world.Tick(0.01);
  EXPECT_EQ(stage, 2);

  bool flag = true;
  int done = 0;
  // State comes in as parameters because reference parameters are kept in the coroutine frame,
  // while captures would stay in the lambda object and tie the routine to its lifetime.
  auto until = [](bool& f, int& d) -> Routine {
    co_await engine::Until([&f] { return f; });
    ++d;
  };
  world.StartRoutine(until(flag, done));
  EXPECT_EQ(done, 0) << "a true predicate still waits for the next frame";
  world.Tick(0.01);
  EXPECT_EQ(done, 1);

  flag = false;
  world.StartRoutine(until(flag, done));
  world.Tick(0.01);
  // The second tick with a false flag shows that the predicate is asked again and the routine
  // stays suspended; done is still 1 from the first routine.
  world.Tick(0.01);
  EXPECT_EQ(done, 1);
  flag = true;
  world.Tick(0.01);
  EXPECT_EQ(done, 2);
}

// It never ends by itself, so it runs until stopped. The count is one ahead of the ticks:
// StartRoutine makes it 1 and the first tick makes it 2.
Routine Forever(int& count) {
  for (;;) {
    ++count;
    co_await engine::NextFrame();
  }
}

TEST(EngineRoutine, OwnedRoutinesStopWithDisableDeactivateAndDestroy) {
  enum class How { Disable, Deactivate, Destroy };
  for (How how : {How::Disable, How::Deactivate, How::Destroy}) {
    World world;
    auto* host = world.CreateObject("H")->AddComponent<Component>();
    int count = 0;
    host->StartRoutine(Forever(count));
    world.Tick(0.01);
    EXPECT_EQ(count, 2);
    if (how == How::Disable) host->SetEnabled(false);
    if (how == How::Deactivate) host->Owner().SetActive(false);
    if (how == How::Destroy) world.Destroy(host);
    world.Tick(0.01);
    world.Tick(0.01);
    EXPECT_EQ(count, 2) << static_cast<int>(how);
    EXPECT_EQ(world.Routines().Count(), 0u);
    // A destroyed host has been released by the ticks above, so the pointer may be used again in
    // the other two cases only.
    if (how != How::Destroy) {
      host->SetEnabled(true);
      host->Owner().SetActive(true);
      world.Tick(0.01);
      EXPECT_EQ(count, 2) << "a stopped routine does not come back when re-enabled";
    }
  }
}

TEST(EngineRoutine, StartingOnAnInactiveComponentIsRefused) {
  World world;
  auto* host = world.CreateObject("H")->AddComponent<Host>();
  host->Owner().SetActive(false);
  int count = 0;
  engine::LogCapture capture;
  // The id 0 stands for a refused start. Forever(count) is evaluated before the refusal, so a
  // count of 0 also shows that creating a Routine runs none of its body.
  EXPECT_EQ(host->StartRoutine(Forever(count)), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(capture.Texts(),
            (std::vector<std::string>{"Routine not started: Host on H is not active"}));
}

TEST(EngineRoutine, StopByIdAndSubRoutines) {
  World world;
  int count = 0;
  engine::RoutineId id = world.StartRoutine(Forever(count));
  world.Tick(0.01);
  world.Routines().Stop(id);
  world.Tick(0.01);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(world.Routines().IsRunning(id));

  std::vector<std::string> log;
  auto child = [](std::vector<std::string>& l) -> Routine {
    l.push_back("child start");
    co_await engine::Seconds(0.05);
    l.push_back("child end");
  };
  auto parent = [&child](std::vector<std::string>& l) -> Routine {
    l.push_back("parent start");
    // Awaiting a routine runs the child at once up to its own wait, so both start lines appear
    // before any tick. The child's 0.05 seconds pass in the second tick (0.06 in all), and the
    // parent goes on in that same tick.
    co_await child(l);
    l.push_back("parent end");
  };
  world.StartRoutine(parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  world.Tick(0.03);
  EXPECT_EQ(log.size(), 2u);
  world.Tick(0.03);
  EXPECT_EQ(log,
            (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST(EngineRoutine, EndOfFrameWaitBegunAtTheEndWaitsForTheNextFrame) {
  World world;
  std::vector<std::int64_t> frames;
  auto twice = [](World& w, std::vector<std::int64_t>& f) -> Routine {
    co_await engine::EndOfFrame();
    f.push_back(w.Time().frameCount);
    // This wait begins while the end-of-frame phase is running. If that same phase could satisfy
    // it, the frames would read 1, 1 instead of 1, 2.
    co_await engine::EndOfFrame();
    f.push_back(w.Time().frameCount);
  };
  world.StartRoutine(twice(world, frames));
  world.Tick(0.01);
  world.Tick(0.01);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
}

TEST(EngineRoutine, WaitsReadTheClockOfTheirOwnWorld) {
  World a;
  a.Tick(10);  // a's clock is far ahead
  World b;
  // Creating b made it the current world, so a is made current again before b's routine starts. A
  // deadline taken from a's clock would lie far beyond the 0.5 seconds that b reaches.
  a.MakeCurrent();
  int stage = 0;
  b.StartRoutine(Timed(0.5, false, stage));
  for (int i = 0; i < 4; ++i) b.Tick(0.1);
  EXPECT_EQ(stage, 1);
  b.Tick(0.1);
  EXPECT_EQ(stage, 2);
}

TEST(EngineRoutine, ExceptionEndsTheRoutineWithALogLine) {
  World world;
  auto failing = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("routine failed");
  };
  world.StartRoutine(failing());
  engine::LogCapture capture;
  // The throw happens on resuming inside Tick, which must return normally, log the text and drop
  // the routine.
  world.Tick(0.01);
  EXPECT_TRUE(capture.Contains("routine failed"));
  EXPECT_EQ(world.Routines().Count(), 0u);
}

}  // namespace
