// Events fired from game code and hooks fired by the engine's frame loop: call order, duplicate
// and removed callbacks, failures that do not silence the others, and each hook's moment.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/world.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/script_event.h"
#include "script/runtime/script_hook.h"
#include "script_test_support.h"

namespace qob {
namespace {

// A callable from game code that records its arguments.
class Recorder : public ICallable {
 public:
  // The name is only what `ToString` returns; calls are told apart through `calls` and `action`.
  explicit Recorder(std::string name = "recorder") : name_(std::move(name)) {}
  ScriptValue Call(ScriptContext&, const std::vector<ScriptValue>& args) override {
    calls.push_back(args);
    // The arguments are recorded before the action runs, so a call whose action throws still
    // counts in `calls`. An unset `action` is skipped, since calling an empty `std::function`
    // would throw.
    if (action) action();
    return ScriptValue();
  }
  std::string ToString() const override { return name_; }

  std::vector<std::vector<ScriptValue>> calls;
  std::function<void()> action;

 private:
  std::string name_;
};

// `Fire` is static and takes the slot itself, so firing a null slot is valid and does nothing. On
// an event that never had a callback, neither `Call` nor `RemoveCallback` creates the list: the
// optional stays empty.
TEST(ScriptEventTest, EmptySlotAndEventWithoutListDoNothing) {
  std::shared_ptr<ScriptEvent> slot;
  ScriptEvent::Fire(slot, {ScriptValue::Boolean(true)});
  ScriptEvent empty;
  EXPECT_FALSE(empty.callbacks.has_value());
  empty.Call({});
  empty.RemoveCallback(std::make_shared<Recorder>());
  EXPECT_FALSE(empty.callbacks.has_value());
}

TEST(ScriptEventTest, CallsInOrderTwiceForADuplicateAndOnceAfterRemovingIt) {
  auto a = std::make_shared<Recorder>("a");
  auto b = std::make_shared<Recorder>("b");
  std::string order;
  a->action = [&] { order += "a"; };
  b->action = [&] { order += "b"; };
  auto slot = std::make_shared<ScriptEvent>();
  slot->AddCallback(a);
  slot->AddCallback(b);
  slot->AddCallback(a);
  // The list is a, b, a at this point. Both entries of `a` run, each at its own position, and each
  // call receives the full argument list.
  ScriptEvent::Fire(slot, {ScriptValue::Int32(7), ScriptValue::Boolean(true)});
  EXPECT_EQ(order, "aba");
  ASSERT_EQ(a->calls.size(), 2u);
  EXPECT_EQ(a->calls[0].size(), 2u);
  EXPECT_EQ(a->calls[0][0].ToString(), "7");
  // Only the first matching entry goes: a, b, a becomes b, a. Removing the last match instead
  // would leave "ab".
  slot->RemoveCallback(a);
  order.clear();
  slot->Call({});
  EXPECT_EQ(order, "ba");
  // `SetCallback` replaces the whole list, so `b` is gone as well and a single call remains.
  slot->SetCallback(a);
  order.clear();
  slot->Call({});
  EXPECT_EQ(order, "a");
}

TEST(ScriptEventTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
  auto failing = std::make_shared<Recorder>();
  failing->action = [] { throw ScriptError("broken callback"); };
  auto after = std::make_shared<Recorder>();
  ScriptEvent ev;
  ev.AddCallback(failing);
  ev.AddCallback(after);
  // The capture has to exist before the event is called, because the failure shows up only as a
  // log line and not as an exception.
  engine::LogCapture capture;
  ev.Call({});
  EXPECT_EQ(after->calls.size(), 1u);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Exception);
  EXPECT_EQ(capture.Lines()[0].text, "broken callback");
}

// An ordinary failure in a callback is logged and passed over, but a list that changes while it is
// being walked stops the firing and throws to the caller. `adder` appends `next` during its own
// call, so the `next` already waiting behind it is not reached. The list ends as adder, next,
// next.
TEST(ScriptEventTest, ChangingTheListFromACallbackEndsTheFiringWithAnError) {
  ScriptEvent ev;
  auto adder = std::make_shared<Recorder>();
  auto next = std::make_shared<Recorder>();
  adder->action = [&] { ev.AddCallback(next); };
  ev.AddCallback(adder);
  ev.AddCallback(next);
  EXPECT_THROW(ev.Call({}), ScriptError);
  EXPECT_EQ(next->calls.size(), 0u);
  // The change itself stays.
  EXPECT_EQ(ev.callbacks->size(), 3u);
}

TEST(ScriptEventTest, ScriptFunctionsReceiveLeadingArgumentsAndDefaultsForTheRest) {
  ScriptContext& global = ScriptContext::GlobalContext();
  auto r =
      testing::RunIn(global,
                     "string Two(int a, string b = \"default\") { $evTwo = a + b; return b; }\n"
                     "string One(int a) { $evOne = a; return \"\"; }\n"
                     "ScriptEvent evWithArgs = new ScriptEvent();\n"
                     "evWithArgs.AddCallback(Two);\n"
                     "evWithArgs.AddCallback(One);");
  ASSERT_FALSE(r.failed) << r.error;
  ScriptValue ev = global.GetVariable("evWithArgs");
  ASSERT_TRUE(ev.IsObject());
  // `ev` holds the event and stays in scope through both calls; the raw pointer adds no ownership.
  // `IsObject` does not check the class, so the cast relies on the declaration in the script
  // above.
  auto* event = static_cast<ScriptEvent*>(ev.RawPointer());
  // One argument serves both functions: `Two` fills `b` from its default and joins 5 and
  // "default". The Int64 is accepted for an `int` parameter.
  event->Call({ScriptValue::Int64(5)});
  EXPECT_EQ(global.GetVariable("$evTwo").ToString(), "5default");
  // Surplus arguments are dropped per function. `Two` takes 6 and "x", `One` takes 6 alone, and
  // the 9 reaches neither.
  event->Call({ScriptValue::Int64(6), ScriptValue::String("x"), ScriptValue::Int32(9)});
  EXPECT_EQ(global.GetVariable("$evTwo").ToString(), "6x");
  EXPECT_EQ(global.GetVariable("$evOne").ToString(), "6");
}

// --- Hooks.

class ScriptHookTest : public ::testing::Test {
 protected:
  // Runs before each test with a new fixture, so hooks and counts do not carry over. The object's
  // name matters: the script tests reach it as `@HookTarget`.
  void SetUp() override {
    world.MakeCurrent();
    target = world.CreateObject("HookTarget");
    counter = std::make_shared<Recorder>();
  }
  int Calls() const { return static_cast<int>(counter->calls.size()); }

  engine::World world;
  // Created by `world`, and not deleted by the fixture.
  engine::SceneObject* target = nullptr;
  std::shared_ptr<Recorder> counter;
};

TEST_F(ScriptHookTest, UpdateHookRunsEveryFrameWithItsObject) {
  ScriptHook::AddHook(*target, "Update", counter);
  for (int i = 0; i < 3; ++i) world.Tick(0.016);
  ASSERT_EQ(Calls(), 3);
  ASSERT_EQ(counter->calls[0].size(), 1u);
  EXPECT_EQ(eval::AsSceneObject(counter->calls[0][0]), target);
  // An inactive object gets no Update, so the count stays at 3 although the world ticks again.
  target->SetActive(false);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 3);
}

// The callbacks for one event share a single component, and adding the same one twice makes it run
// twice per frame. The running count is 2 after the first tick, then 2 + 1 = 3 once one of the two
// entries is removed.
TEST_F(ScriptHookTest, OneHookPerEventSharedByItsCallbacks) {
  ScriptHook::AddHook(*target, "Update", counter);
  ScriptHook::AddHook(*target, "Update", counter);
  EXPECT_EQ(target->GetComponents<ScriptHookUpdate>().size(), 1u);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 2);
  ScriptHook::RemoveHook(*target, "Update", counter);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 3);
  auto other = std::make_shared<Recorder>();
  // Replaces the remaining `counter` entry, so its count stays at 3 while `other` gets the next
  // frame.
  ScriptHook::SetHook(*target, "Update", other);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 3);
  EXPECT_EQ(other->calls.size(), 1u);
}

TEST_F(ScriptHookTest, RemoveAndClearOnAMissingHookCreateNothing) {
  ScriptHook::RemoveHook(*target, "Update", counter);
  ScriptHook::ClearHook(*target, "FixedUpdate");
  // With `false` as the last argument the lookup does not create a hook, so it can be used to test
  // for absence.
  EXPECT_EQ(ScriptHook::GetHook(*target, "Update", false), nullptr);
  EXPECT_TRUE(target->GetComponents<ScriptHook>().empty());
}

TEST_F(ScriptHookTest, EventNamesAreExact) {
  try {
    ScriptHook::GetHook(*target, "update", true);
    // Reached only when `GetHook` did not throw; `FAIL` records the failure and leaves the test.
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "Invalid Hook eventName update");
  }
}

TEST_F(ScriptHookTest, FixedUpdateRunsPerFixedStep) {
  ScriptHook::AddHook(*target, "FixedUpdate", counter);
  world.Tick(0.1);  // five steps of 0.02 s
  EXPECT_EQ(Calls(), 5);
}

// Adding the hook to an object that is already active does not count as enabling it, and neither
// does a frame. The first call comes with the switch from inactive to active.
TEST_F(ScriptHookTest, OnEnableRunsFromTheNextReEnabling) {
  ScriptHook::AddHook(*target, "OnEnable", counter);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 0);
  target->SetActive(false);
  target->SetActive(true);
  EXPECT_EQ(Calls(), 1);
}

TEST_F(ScriptHookTest, OnDisableRunsWhenTheObjectIsDeactivated) {
  ScriptHook::AddHook(*target, "OnDisable", counter);
  // No tick follows: the callback has run by the time `SetActive` returns.
  target->SetActive(false);
  EXPECT_EQ(Calls(), 1);
}

TEST_F(ScriptHookTest, OnDestroyRunsOnceWithTheObject) {
  ScriptHook::AddHook(*target, "OnDestroy", counter);
  target->Destroy();
  world.Tick(0.016);
  // The second tick shows that the callback is not repeated on later frames.
  world.Tick(0.016);
  ASSERT_EQ(Calls(), 1);
  // The object is already marked destroyed, but the callback still learns which one it was.
  ASSERT_EQ(counter->calls[0].size(), 1u);
  // Only the address is compared; `target` is not dereferenced once the object is destroyed.
  EXPECT_EQ(counter->calls[0][0].RawPointer(), target);
}

// Clearing an OnDestroy hook sets off its callbacks even though the object lives on. The later
// destruction finds no hook, so the total stays at 1.
TEST_F(ScriptHookTest, ClearingADestroyHookRunsItsCallbacksOnceAndDropsIt) {
  ScriptHook::AddHook(*target, "OnDestroy", counter);
  ScriptHook::ClearHook(*target, "OnDestroy");
  EXPECT_EQ(ScriptHook::GetHook(*target, "OnDestroy", false), nullptr);
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 1);
  target->Destroy();
  world.Tick(0.016);
  EXPECT_EQ(Calls(), 1);
}

TEST_F(ScriptHookTest, ClearHooksRecursiveReachesActiveDescendants) {
  engine::SceneObject* child = world.CreateObject("Child", target);
  engine::SceneObject* hidden = world.CreateObject("Hidden", target);
  // Deactivated before the clearing, which is why the recursive pass leaves this child's hook in
  // place.
  hidden->SetActive(false);
  ScriptHook::AddHook(*target, "Update", counter);
  ScriptHook::AddHook(*child, "Update", counter);
  ScriptHook::AddHook(*hidden, "FixedUpdate", counter);
  ScriptHook::ClearHooks(*target, true);
  EXPECT_EQ(ScriptHook::GetHook(*target, "Update", false), nullptr);
  EXPECT_EQ(ScriptHook::GetHook(*child, "Update", false), nullptr);
  EXPECT_NE(ScriptHook::GetHook(*hidden, "FixedUpdate", false), nullptr);
}

TEST_F(ScriptHookTest, ScriptsAttachFunctionsByPath) {
  ScriptContext& global = ScriptContext::GlobalContext();
  // The counters are `$` variables of the global context, where the test reads them back after the
  // ticks. `OnTick` is passed by its bare name as the callback.
  auto r = testing::RunIn(global,
                          "$hookTicks = 0; $hookName = \"\";\n"
                          "void OnTick(object o) { $hookTicks = $hookTicks + 1; $hookName = o; }\n"
                          "ScriptHook.AddHook(@HookTarget, \"Update\", OnTick);");
  ASSERT_FALSE(r.failed) << r.error;
  world.Tick(0.016);
  world.Tick(0.016);
  EXPECT_EQ(global.GetVariable("$hookTicks").ToString(), "2");
  auto bad = testing::RunIn(global, "ScriptHook.AddHook(@HookTarget, \"update\", OnTick);");
  EXPECT_TRUE(bad.failed);
  // A hook is a behaviour: its component members are there too.
  auto hook = testing::RunIn(
      global, "$result = ScriptHook.GetHook(@HookTarget, \"Update\", false).enabled;");
  ASSERT_FALSE(hook.failed) << hook.error;
  EXPECT_EQ(hook.result, "True");
  auto clear = testing::RunIn(global, "ScriptHook.ClearHook(@HookTarget, \"Update\");");
  ASSERT_FALSE(clear.failed) << clear.error;
  // The count stays at 2, which shows that the script's `ClearHook` detached the function.
  world.Tick(0.016);
  EXPECT_EQ(global.GetVariable("$hookTicks").ToString(), "2");
}

TEST_F(ScriptHookTest, SceneNamesInScripts) {
  world.CreateObject("Panel", target);
  ScriptContext context;
  auto byPath = testing::RunIn(context, "$result = @HookTarget/Panel == Panel;");
  ASSERT_FALSE(byPath.failed) << byPath.error;
  EXPECT_EQ(byPath.result, "True");
  // A path that leads nowhere is an error, unlike a missing component further down, which yields
  // null.
  auto missing = testing::RunIn(context, "$result = @HookTarget/Missing;");
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(missing.error, "Invalid scene path @HookTarget/Missing");
  auto byName = testing::RunIn(context, "$result = Panel == null;");
  EXPECT_EQ(byName.result, "False");
  ScriptHook::AddHook(*target, "Update", counter);
  auto component = testing::RunIn(context, "$result = @HookTarget.ScriptHookUpdate != null;");
  // `RunIn` reads `$result` even after a failed run, and this context is reused, so a value left
  // by an earlier run could pass for a new one. Checking `failed` first rules that out.
  ASSERT_FALSE(component.failed) << component.error;
  EXPECT_EQ(component.result, "True");
  auto absent = testing::RunIn(context, "$result = @HookTarget.NoSuchComponent;");
  ASSERT_FALSE(absent.failed) << absent.error;
  EXPECT_EQ(absent.result, "null");
}

// Reading `position` hands out a copy. Setting `x` to 5 on that copy is lost, so `x` stays 1, and
// setting `y` to 7 changes `v` alone, so the object's `y` stays 2. Only assigning a whole vector
// changes the object.
TEST_F(ScriptHookTest, StructureReturnedByAPropertyIsACopy) {
  ScriptContext context;
  auto r = testing::RunIn(context,
                          "@HookTarget.position = new Vector3(1, 2, 3);\n"
                          "@HookTarget.position.x = 5;\n"
                          "Vector3 v = @HookTarget.position; v.y = 7;\n"
                          "$result = @HookTarget.position.x + \",\" + @HookTarget.position.y + "
                          "\",\" + v.y;");
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(r.result, "1,2,7");
}

}  // namespace
}  // namespace qob
