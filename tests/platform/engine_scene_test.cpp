// Scene graph, component lifecycle, deferred destroy with handles, and instantiation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

using engine::Component;
using engine::Handle;
using engine::SceneObject;
using engine::World;

// Shared by all Recorders in this file. Being global, it also receives calls from copies that
// Instantiate makes, which a test could not hand a log pointer to beforehand.
std::vector<std::string> g_calls;

// Writes "tag.Callback" for each lifecycle call, so one vector shows the order across several
// components. The tag tells instances apart and travels with a copy.
class Recorder : public Component {
 public:
  explicit Recorder(std::string t = "R") : tag(std::move(t)) {}
  std::string tag;

 protected:
  void Awake() override { g_calls.push_back(tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
  void Update() override { g_calls.push_back(tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_calls.push_back(tag + (p ? ".Pause" : ".Resume")); }
};

class EngineScene : public ::testing::Test {
 protected:
  // Clearing here, after the previous fixture is gone, also discards whatever its world logged
  // while being torn down.
  void SetUp() override { g_calls.clear(); }
  World world;
};

TEST_F(EngineScene, LifecycleRunsInFrameOrder) {
  // On an active object AddComponent runs Awake and OnEnable before it returns; Start waits for
  // the next tick.
  auto* r = world.CreateObject("A")->AddComponent<Recorder>();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  g_calls.clear();
  world.Tick(0.02);  // exactly one fixed step
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
  g_calls.clear();
  world.Tick(0.01);  // no fixed step owed yet
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Update", "R.LateUpdate"}));
  g_calls.clear();
  world.Tick(0.05);  // 0.01 carried + 0.05 = three steps
  // Counted rather than compared as a whole list, because Update and LateUpdate still run once
  // around the three fixed steps.
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "R.FixedUpdate"), 3);
  g_calls.clear();
  // The pause callbacks come straight from SetPaused, without a tick, and just on a change of
  // state.
  world.SetPaused(true);
  world.SetPaused(true);  // repeated state: nothing
  world.SetPaused(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Pause", "R.Resume"}));
  g_calls.clear();
  world.Destroy(r);
  EXPECT_TRUE(g_calls.empty()) << "destroy callbacks wait for the end of the frame";
  // The marked component gets no Update in this tick although it was still enabled when destroyed;
  // OnDisable comes before OnDestroy.
  world.Tick(0.01);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnDisable", "R.OnDestroy"}));
}

TEST_F(EngineScene, InactiveObjectsDeferAwakeAndFollowHierarchy) {
  SceneObject* parent = world.CreateObject("P");
  parent->SetActive(false);
  SceneObject* child = world.CreateObject("C", parent);
  auto* r = child->AddComponent<Recorder>();
  // The three ticks of 0.005 in this test add up to 0.015, below the fixed step of 0.02, which
  // keeps FixedUpdate out of the expected lists.
  world.Tick(0.005);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());

  // Activating the parent reaches down to the child: the Awake held back since AddComponent runs
  // now, inside SetActive, followed by OnEnable.
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  g_calls.clear();
  world.Tick(0.005);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate"}));
  g_calls.clear();

  // This call logs the single OnDisable. The two parent toggles after it must add nothing, since a
  // component needs both its own switch and an active hierarchy to be enabled.
  r->SetEnabled(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnDisable"}))
      << "a disabled component stays silent while its object toggles";
  g_calls.clear();
  r->SetEnabled(true);
  world.Tick(0.005);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnEnable", "R.Update", "R.LateUpdate"}))
      << "Start runs once only";
}

TEST_F(EngineScene, StartComesBeforeFirstUpdateForComponentsAddedMidFrame) {
  class Spawner : public Component {
   protected:
    void Update() override {
      // AddComponent is called from inside the update pass. Awake and OnEnable run on the spot,
      // but the newcomer gets neither Update nor LateUpdate in this frame. The flag keeps later
      // ticks from adding more Recorders.
      if (!done) Owner().AddComponent<Recorder>("New");
      done = true;
    }
    bool done = false;
  };
  world.CreateObject("S")->AddComponent<Spawner>();
  world.Tick(0.005);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"New.Awake", "New.OnEnable"}));
  g_calls.clear();
  world.Tick(0.005);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"New.Start", "New.Update", "New.LateUpdate"}));
}

TEST_F(EngineScene, DestroyMarksAtOnceAndReleasesAtEndOfFrame) {
  SceneObject* root = world.CreateObject("Root");
  SceneObject* child = world.CreateObject("Child", root);
  auto* r = child->AddComponent<Recorder>();
  g_calls.clear();
  // Handles to the root, its child and the child's component show that destroying the root marks
  // the whole subtree.
  Handle<SceneObject> hRoot(root), hChild(child);
  Handle<Recorder> hComp(r);
  // The weak pointer follows the memory itself, while a handle reads null as soon as its target is
  // marked. The two together separate marking from release.
  std::weak_ptr<engine::Object> weak = child->weak_from_this();

  world.Destroy(root);
  EXPECT_TRUE(root->IsDestroyed());
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_EQ(hRoot.Get(), nullptr);
  EXPECT_EQ(hChild.Get(), nullptr);
  EXPECT_EQ(hComp.Get(), nullptr);
  EXPECT_EQ(world.Find("Child"), nullptr);
  EXPECT_FALSE(weak.expired()) << "memory stays until the end of the frame";

  // After this tick root, child and r point to released objects, so the checks below use just the
  // weak pointer, the world and the log.
  world.Tick(0.01);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(world.Roots().empty());
  EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnDisable", "R.OnDestroy"}))
      << "destroyed before its first frame: no Start, no Update";
}

TEST_F(EngineScene, DelayedDestroyWaitsGameTime) {
  SceneObject* o = world.CreateObject("Temp");
  // The delay is used up by game time: 0.3 from the first tick, nothing from five seconds at scale
  // 0, then 0.2, which reaches 0.5 and removes the object within that tick.
  world.Destroy(o, 0.5);
  world.Tick(0.3);
  EXPECT_FALSE(o->IsDestroyed());
  world.SetTimeScale(0);
  world.Tick(5);
  EXPECT_NE(world.Find("Temp"), nullptr) << "game time does not run at time scale 0";
  world.SetTimeScale(1);
  world.Tick(0.2);
  EXPECT_EQ(world.Find("Temp"), nullptr);
}

TEST_F(EngineScene, FindsByNamePathTagAndTypeName) {
  SceneObject* hud = world.CreateObject("HUD");
  SceneObject* top = world.CreateObject("Top", hud);
  SceneObject* cash = world.CreateObject("Cash", top);
  cash->SetTag("Money");
  cash->AddComponent<Recorder>();
  // Switching off Top makes Cash inactive in the hierarchy, so the lookups below all run against
  // an inactive object.
  top->SetActive(false);

  EXPECT_EQ(world.FindPath("HUD/Top/Cash"), cash);
  // A search from an object takes a path relative to it, without its own name; FindPath on the
  // world starts with the root's name.
  EXPECT_EQ(hud->Find("Top/Cash"), cash);
  EXPECT_EQ(world.Find("Cash"), cash) << "inactive objects are found too";
  // A path must name each level, so leaving out Top finds nothing even though Cash is somewhere
  // below HUD.
  EXPECT_EQ(world.FindPath("HUD/Cash"), nullptr);
  EXPECT_EQ(world.FindWithTag("Money"), cash);
  EXPECT_EQ(cash->Path(), "HUD/Top/Cash");
  ASSERT_NE(cash->GetComponentByTypeName("Recorder"), nullptr);
  // The type name is the bare class name, without the unnamed namespace the class lives in.
  EXPECT_EQ(cash->GetComponentByTypeName("Recorder")->TypeName(), "Recorder");
  EXPECT_EQ(cash->GetComponentByTypeName("Missing"), nullptr);
  EXPECT_EQ(hud->GetComponentInChildren<Recorder>(), nullptr) << "skips inactive by default";
  EXPECT_NE(hud->GetComponentInChildren<Recorder>(true), nullptr);
}

TEST_F(EngineScene, WorldTransformsFollowParents) {
  SceneObject* parent = world.CreateObject("P");
  parent->GetTransform().SetLocalPosition({10, 0, 0});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  SceneObject* child = world.CreateObject("C", parent);
  child->GetTransform().SetLocalPosition({0, 0, 1});

  // The child's local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned to (2, 0, 0), then moved by
  // the parent's (10, 0, 0) to (12, 0, 0).
  engine::Vector3 p = child->GetTransform().Position();
  EXPECT_NEAR(p.x, 12, 1e-4);  // forward (+Z) turned 90° about Y points to +X
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);

  // Setting a world position stores a local one: (10, 4, 0) less the parent's position is (0, 4,
  // 0), the turn about Y leaves that as it is, and dividing by the scale of 2 gives y = 2.
  child->GetTransform().SetPosition({10, 4, 0});
  EXPECT_NEAR(child->GetTransform().LocalPosition().y, 2, 1e-4);
  engine::Vector3 back = parent->GetTransform().InverseTransformPoint({10, 4, 0});
  EXPECT_NEAR(back.y, 2, 1e-4);

  // Reparenting keeps the world placement.
  child->SetParent(nullptr);
  p = child->GetTransform().Position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 4, 1e-4);
  // The local scale was 1 under a parent scaled by 2. Without the parent it has to become 2 for
  // the child to keep its size.
  EXPECT_NEAR(child->GetTransform().LocalScale().x, 2, 1e-4);
}

TEST_F(EngineScene, EulerAnglesRoundTrip) {
  const engine::Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 200, 0}, {10, 20, 30}, {350, 45, 90}};
  for (engine::Vector3 e : cases) {
    engine::Quaternion q = engine::Quaternion::Euler(e);
    engine::Vector3 back = q.EulerAngles();
    engine::Quaternion again = engine::Quaternion::Euler(back);
    // Rotations are compared instead of angles, since different angle triples can describe the
    // same rotation. A quaternion and its negative also mean the same one, hence the absolute
    // value; 1 means equal.
    float dot = std::abs(q.x * again.x + q.y * again.y + q.z * again.z + q.w * again.w);
    EXPECT_NEAR(dot, 1, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  // For moderate angles the triple itself has to come back, not just an equal rotation.
  engine::Vector3 e = engine::Quaternion::Euler(10, 20, 30).EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

// A component holding references inside and outside its template.
class Linker : public Component {
 public:
  Handle<SceneObject> inside;
  Handle<Recorder> insideComponent;
  Handle<SceneObject> outside;
  std::vector<Handle<SceneObject>> list;
  int value = 0;

  // Replaces handles to objects inside the template with handles to their copies; targets outside
  // and null stay as they are. Each handle field must be listed here, because one left out would
  // keep pointing into the template.
  void RemapReferences(const engine::ReferenceMap& map) override {
    map.Remap(inside);
    map.Remap(insideComponent);
    map.Remap(outside);
    map.Remap(list);
  }
};

TEST_F(EngineScene, InstantiateCopiesAndRemapsInternalReferences) {
  SceneObject* elsewhere = world.CreateObject("Elsewhere");
  // Objects under the template root count as inactive, which is why the Recorder added below stays
  // silent.
  SceneObject* tpl = world.CreateObject("Model", world.TemplateRoot());
  SceneObject* part = world.CreateObject("Part", tpl);
  part->SetLayer(8);
  part->GetTransform().SetLocalPosition({1, 2, 3});
  auto* rec = part->AddComponent<Recorder>("Tpl");
  auto* link = tpl->AddComponent<Linker>();
  link->inside = part;
  link->insideComponent = rec;
  link->outside = elsewhere;
  // One entry of each kind: inside the template, outside it, and null.
  link->list = {part, elsewhere, nullptr};
  link->value = 42;
  EXPECT_TRUE(g_calls.empty()) << "templates under the template root get no callbacks";

  // Live configuration changes a template field; copies made afterwards carry it.
  link->value = 7;
  SceneObject* bed = world.CreateObject("Bed");
  SceneObject* copy = world.Instantiate(*tpl, bed);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), bed);
  EXPECT_TRUE(copy->ActiveInHierarchy());
  auto* copyLink = copy->GetComponent<Linker>();
  SceneObject* copyPart = copy->Find("Part");
  ASSERT_NE(copyLink, nullptr);
  ASSERT_NE(copyPart, nullptr);
  EXPECT_NE(copyPart, part);
  // The value is read when Instantiate runs, so the copy has 7 and not the 42 set first.
  EXPECT_EQ(copyLink->value, 7);
  EXPECT_EQ(copyLink->inside.Get(), copyPart);
  EXPECT_EQ(copyLink->insideComponent.Get(), copyPart->GetComponent<Recorder>());
  EXPECT_EQ(copyLink->outside.Get(), elsewhere);
  EXPECT_EQ(copyLink->list[0].Get(), copyPart);
  EXPECT_EQ(copyLink->list[1].Get(), elsewhere);
  EXPECT_EQ(copyLink->list[2].Get(), nullptr);
  EXPECT_EQ(copyPart->Layer(), 8);
  EXPECT_EQ(copyPart->GetTransform().LocalPosition(), (engine::Vector3{1, 2, 3}));
  // One pair of calls, from the copy alone: it sits under an active parent, so it wakes during
  // Instantiate, and its tag came from the template.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Tpl.Awake", "Tpl.OnEnable"}));
  EXPECT_EQ(link->inside.Get(), part) << "the template is untouched";

  // Instantiating by component returns the copy's matching component.
  Linker* second = world.Instantiate(*link, bed);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, copyLink);
  // The parent argument applies to the object that owns the component, so the whole object was
  // copied. The template's own owner sits under the template root, which tells the two apart.
  EXPECT_EQ(second->Owner().Parent(), bed);
}

TEST_F(EngineScene, InstantiateLeavesOutComponentsThatCannotBeCopied) {
  // The unique_ptr member deletes the implicit copy constructor, which is what makes this
  // component impossible to copy.
  class Unique : public Component {
   public:
    std::unique_ptr<int> data = std::make_unique<int>(1);
  };
  SceneObject* tpl = world.CreateObject("Tpl", world.TemplateRoot());
  tpl->AddComponent<Unique>();
  tpl->AddComponent<Recorder>("Copyable");
  engine::LogCapture capture;
  // One component that cannot be copied does not fail the call: it is logged and left out, and the
  // rest of the object is still made.
  SceneObject* copy = world.Instantiate(*tpl);
  EXPECT_EQ(capture.Texts(),
            (std::vector<std::string>{"Instantiate: Unique on Tpl cannot be copied"}));
  EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
  EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);
}

TEST_F(EngineScene, SiblingOrderAndReparentingRules) {
  SceneObject* a = world.CreateObject("A");
  SceneObject* b = world.CreateObject("B", a);
  SceneObject* c = world.CreateObject("C", a);
  // The children go from B, C to C, B, which moves B to index 1.
  c->SetAsFirstSibling();
  EXPECT_EQ(a->GetChild(0), c);
  EXPECT_EQ(b->SiblingIndex(), 1);
  engine::LogCapture capture;
  // A is B's parent, so this would close a loop in the tree. The call is refused with a log line
  // and A stays a root.
  a->SetParent(b);
  EXPECT_EQ(a->Parent(), nullptr) << "an object cannot go under its own child";
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Cannot put A under its own descendant B"}));
  // A layer of 40 is not accepted, and the old value 0 stays.
  b->SetLayer(40);
  EXPECT_EQ(b->Layer(), 0);
}

TEST_F(EngineScene, ExceptionsInCallbacksAreLoggedAndTheFrameGoesOn) {
  class Thrower : public Component {
   protected:
    void Update() override { throw std::runtime_error("boom"); }
  };
  world.CreateObject("T")->AddComponent<Thrower>();
  world.CreateObject("R")->AddComponent<Recorder>();
  engine::LogCapture capture;
  world.Tick(0.01);
  EXPECT_TRUE(capture.Contains("boom"));
  // Searched for rather than compared, because the log also holds the Recorder's other calls from
  // creation and from this tick.
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "R.Update"), g_calls.end());
}

TEST_F(EngineScene, PollersRunFirstInEveryTickUntilRemoved) {
  int polls = 0;
  // Starts at -1 so that a poller that never ran cannot pass for one that saw zero updates.
  int updatesSeenByPoller = -1;
  class Counter : public Component {
   public:
    int updates = 0;

   protected:
    void Update() override { ++updates; }
  };
  auto* counter = world.CreateObject("C")->AddComponent<Counter>();
  // The callback refers to locals of this test, while the world belongs to the fixture and
  // outlives them. Once it is removed by its id, no later tick can run it.
  int id = world.AddPoller([&] {
    ++polls;
    updatesSeenByPoller = counter->updates;
  });
  world.Tick(0.01);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(updatesSeenByPoller, 0) << "pollers run before the frame's updates";
  world.Tick(0.01);
  world.RemovePoller(id);
  world.Tick(0.01);
  EXPECT_EQ(polls, 2);
}

TEST(EngineWorlds, ManyWorldsAndTheCurrentOne) {
  World a;
  EXPECT_EQ(World::Current(), &a);
  {
    // A newly created world makes itself current.
    World b;
    EXPECT_EQ(World::Current(), &b);
    a.MakeCurrent();
    EXPECT_EQ(World::Current(), &a);
    // b has to be current when its scope ends; otherwise a would already be current and the last
    // check would not show the handover on destruction.
    b.MakeCurrent();
  }
  EXPECT_EQ(World::Current(), &a) << "the surviving world becomes current again";
}

}  // namespace
