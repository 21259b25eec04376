/*
 * Runs a scene: it holds the object tree, delivers lifecycle callbacks to components and advances
 * time one frame per Tick. The tree owns objects and components through shared pointers, while the
 * flat component, camera, canvas and start lists hold raw pointers that must be purged before
 * their targets are released. RefreshComponent compares the state a component should have with
 * what it was last told, and queues its Start for RunStarts. Destroy marks and queues;
 * ProcessDestroys, at the end of the frame, delivers the final callbacks and lets go of the
 * memory. Component callbacks go through Call, so an exception in one doesn't stop the pass.
 */
#include "platform/engine/world.h"

#include <algorithm>

#include "platform/engine/camera.h"
#include "platform/engine/canvas.h"
#include "platform/engine/event_system.h"
#include "platform/engine/log.h"
#include "platform/engine/physics_world.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Living worlds in creation order, not owned. The destructor picks the last one as the new current
// world.
std::vector<World*>& AliveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
// Fixed steps may be owed by a hair less than a full step after float sums of frame times.
constexpr double kStepTolerance = 1e-9;
}  // namespace

World::World() {
  routines_.Bind(*this);
  AliveWorlds().push_back(this);
  g_current = this;
}

World::~World() {
  World* saved = g_current;
  g_current = this;  // teardown callbacks may ask for the current world
  Teardown();
  auto& alive = AliveWorlds();
  alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
  // If this world was current, the most recently created survivor takes over, or null when none is
  // left; otherwise the choice stays as it was.
  g_current = saved == this ? (alive.empty() ? nullptr : alive.back()) : saved;
}

World* World::Current() {
  return g_current;
}
void World::MakeCurrent() {
  g_current = this;
}

PhysicsWorld& World::Physics() {
  // Built on the first request, so the pointer stays null in a world that never asks.
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>();
  return *physics_;
}

EventSystem& World::Events() {
  if (!events_) events_ = std::make_unique<EventSystem>(*this);
  return *events_;
}

// Keeps one component's exception from ending the loop that called it. Anything not derived from
// std::exception carries no message, so the component's type name is logged instead.
template <class F>
void World::Call(Component& c, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception(std::string("Unknown exception in ") + std::string(c.TypeName()));
  }
}

// ---- scene graph ----

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto o = std::make_shared<SceneObject>(*this, std::move(name));
  // Taken before the move below empties the shared pointer; the parent's child list or the root
  // list then becomes the owner.
  SceneObject* raw = o.get();
  if (parent != nullptr) {
    o->parent_ = parent;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  return raw;
}

SceneObject* World::TemplateRoot() {
  if (templateRoot_ == nullptr || templateRoot_->IsDestroyed()) {
    templateRoot_ = CreateObject("Templates");
    // Kept inactive because RefreshComponent wakes components only while their object is active in
    // the hierarchy.
    templateRoot_->SetActive(false);
  }
  return templateRoot_;
}

// Copies a subtree depth first, recording each original and its copy in the map and gathering the
// new components. Nothing is attached, registered or woken here; Instantiate does that once the
// whole copy exists.
std::shared_ptr<SceneObject> World::CloneTree(const SceneObject& original, ReferenceMap& map,
                                              std::vector<Component*>& clones) {
  auto o = std::make_shared<SceneObject>(*this, original.Name());
  o->tag_ = original.tag_;
  o->layer_ = original.layer_;
  o->activeSelf_ = original.activeSelf_;
  o->transform_.CopyLocalFrom(original.transform_);
  map.Add(&original, o.get());
  for (auto& c : original.components_) {
    if (c->IsDestroyed()) continue;
    std::shared_ptr<Component> copy = c->Clone();
    // A component that can't be copied is left out and gets no map entry; the rest of the object
    // is still cloned.
    if (!copy) {
      Log::Error("Instantiate: {} on {} cannot be copied", c->TypeName(), original.Name());
      continue;
    }
    copy->owner_ = o.get();
    map.Add(c.get(), copy.get());
    clones.push_back(copy.get());
    o->components_.push_back(std::move(copy));
  }
  for (auto& child : original.children_) {
    if (child->IsDestroyed()) continue;
    auto cc = CloneTree(*child, map, clones);
    cc->parent_ = o.get();
    o->children_.push_back(std::move(cc));
  }
  return o;
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
  if (original.IsDestroyed()) {
    Log::Error("Instantiate of destroyed object {}", original.Name());
    return nullptr;
  }
  ReferenceMap map;
  std::vector<Component*> clones;
  auto copy = CloneTree(original, map, clones);
  // Waits for the complete map, since a component on the first object may refer to one on a child
  // that is cloned later.
  for (Component* c : clones) Call(*c, [&] { c->RemapReferences(map); });
  SceneObject* raw = copy.get();
  if (parent != nullptr) {
    copy->parent_ = parent;
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  for (Component* c : clones) RegisterComponent(*c);
  Transform::BumpEpoch();
  // Comes last, so that callbacks set off by activation find references remapped, the parent set
  // and the components registered.
  raw->RefreshActivation();
  return raw;
}

// Flags the whole subtree at once, so lookups skip it from now on. OnDisable and OnDestroy follow
// later, from ProcessDestroys.
void World::MarkDestroyed(SceneObject& o) {
  o.MarkDestroyed();
  for (auto& c : o.components_) c->MarkDestroyed();
  for (auto& child : o.children_) MarkDestroyed(*child);
}

void World::Destroy(Object* object, double delay) {
  if (object == nullptr || object->IsDestroyed()) return;
  if (delay > 0) {
    // Due in scaled time: at time 10 a delay of 2.5 falls due at 12.5, and a time scale of 0 holds
    // it back. The handle tells later whether the object went away in the meantime.
    delayedDestroys_.push_back({Handle<Object>(object), object, time_.time + delay});
    return;
  }
  // Shared ownership keeps the object alive until its queued callbacks have run.
  std::shared_ptr<Object> keep = object->weak_from_this().lock();
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    MarkDestroyed(*o);
    if (o == templateRoot_) templateRoot_ = nullptr;
    Transform::BumpEpoch();
  } else {
    object->MarkDestroyed();
  }
  // Other kinds of Object are just marked, as the queue handles only scene objects and components.
  if (keep && (dynamic_cast<SceneObject*>(object) || dynamic_cast<Component*>(object)))
    destroyQueue_.push_back(std::move(keep));
}

SceneObject* World::Find(std::string_view name) const {
  for (auto& r : roots_) {
    if (r->IsDestroyed()) continue;
    if (r->Name() == name) return r.get();
    if (SceneObject* found = r->FindInChildren(name)) return found;
  }
  return nullptr;
}

SceneObject* World::FindPath(std::string_view path) const {
  // For "A/B/C" the root name is "A" and the rest "B/C"; without a slash the whole path is the
  // root name and the rest is empty.
  std::size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  // Roots may share a name, so a failed search under one goes on to the next.
  for (auto& r : roots_)
    if (!r->IsDestroyed() && r->Name() == rootName)
      if (SceneObject* found = r->Find(rest)) return found;
  return nullptr;
}

namespace {
void CollectTagged(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
  // A destroyed object ends its branch. Inactive ones are still collected, parents before
  // children.
  if (o.IsDestroyed()) return;
  if (o.CompareTag(tag)) out.push_back(const_cast<SceneObject*>(&o));
  for (auto& c : o.Children()) CollectTagged(*c, tag, out);
}
}  // namespace

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (auto& r : roots_) CollectTagged(*r, tag, out);
  return out;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  auto all = FindObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// The first active camera tagged MainCamera wins, in registration order; failing that, the first
// active camera, or null.
Camera* World::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* cam : cameras_) {
    if (!cam->IsActiveAndEnabled()) continue;
    if (cam->Owner().CompareTag("MainCamera")) return cam;
    if (first == nullptr) first = cam;
  }
  return first;
}

// ---- components ----

void World::RegisterComponent(Component& c) {
  // A second registration would deliver each frame callback twice.
  if (c.registered_) return;
  c.registered_ = true;
  components_.push_back(&c);
  if (auto* camera = dynamic_cast<Camera*>(&c)) cameras_.push_back(camera);
  if (auto* canvas = dynamic_cast<Canvas*>(&c)) canvases_.push_back(canvas);
}

void World::QueueStart(Component& c) {
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

// Brings a component in line with its enabled flag and its object's activity. Flags change before
// the matching callback, so a nested call from inside it doesn't deliver the same one again.
void World::RefreshComponent(Component& c) {
  if (c.IsDestroyed() || tearingDown_) return;
  SceneObject* o = c.owner_;
  auto active = [&] { return o != nullptr && !o->IsDestroyed() && o->ActiveInHierarchy(); };
  if (!c.awoken_ && active()) {
    c.awoken_ = true;
    Call(c, [&] { c.Awake(); });
    if (c.IsDestroyed()) return;
  }
  // Activity is evaluated afresh, because Awake may have disabled the component or deactivated its
  // object.
  bool want = c.enabled_ && c.awoken_ && active();
  if (want && !c.enabledDelivered_) {
    c.enabledDelivered_ = true;
    Call(c, [&] { c.OnEnable(); });
    if (!c.started_ && !c.IsDestroyed()) QueueStart(c);
  } else if (!want && c.enabledDelivered_) {
    c.enabledDelivered_ = false;
    routines_.StopAllOf(&c);
    Call(c, [&] { c.OnDisable(); });
  }
}

void World::RunStarts() {
  // Index loop: a Start may add components, which start in this same pass.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    c->startQueued_ = false;
    // A component disabled while waiting loses its place; with startQueued_ cleared, its next
    // OnEnable queues it again.
    if (c->IsDestroyed() || c->started_ || !c->enabledDelivered_) continue;
    c->started_ = true;
    Call(*c, [&] { c->Start(); });
  }
  startQueue_.clear();
}

// ---- frame ----

void World::SetTimeScale(double scale) {
  // Negative values and NaN become 0, which stops scaled time.
  time_.timeScale = scale > 0 ? scale : 0;
}

void World::SetFixedDeltaTime(double seconds) {
  // Zero is refused because the fixed-step loop in Tick would then never use up its accumulator.
  if (seconds > 0) time_.fixedDeltaTime = seconds;
}

int World::AddPoller(std::function<void()> f) {
  int id = nextPollerId_++;
  pollers_.push_back({id, std::move(f)});
  return id;
}

void World::RemovePoller(int id) {
  for (auto& p : pollers_)
    if (p.id == id) p.f = nullptr;  // erased after the current poll, if one runs
}

void World::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    // Disabled components are told too, as long as they have been awoken.
    if (c->awoken_ && !c->IsDestroyed()) Call(*c, [&] { c->OnApplicationPause(paused); });
  }
}

void World::Tick(double realSeconds) {
  if (inTick_) {
    Log::Error("World::Tick called from inside a frame");
    return;
  }
  World* saved = g_current;
  g_current = this;
  inTick_ = true;
  // Written as a negation so that NaN also becomes 0, along with negative input.
  if (!(realSeconds > 0)) realSeconds = 0;

  for (std::size_t i = 0; i < pollers_.size(); ++i) {
    if (!pollers_[i].f) continue;
    auto f = pollers_[i].f;  // a poller may add pollers (reallocating the list)
    try {
      f();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  std::erase_if(pollers_, [](const Poller& p) { return !p.f; });

  time_.frameCount += 1;
  time_.unscaledDeltaTime = realSeconds;
  time_.unscaledTime += realSeconds;
  // With 0.02 real seconds and a time scale of 0.5, deltaTime is 0.01 while unscaledDeltaTime
  // stays 0.02.
  time_.deltaTime = realSeconds * time_.timeScale;
  time_.time += time_.deltaTime;

  input_.BeginFrame();
  if (!input_.FrameEvents().empty()) Events().Process(input_.FrameEvents());

  // Runs before the fixed steps and updates, so a component's Start precedes its first FixedUpdate
  // or Update.
  RunStarts();

  fixedAccumulator_ += time_.deltaTime;
  double frameDelta = time_.deltaTime;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over; a shorter frame may
  // run none.
  while (fixedAccumulator_ + kStepTolerance >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // During a step deltaTime reads as the fixed step; the frame's own value is put back
    // afterwards.
    time_.deltaTime = time_.fixedDeltaTime;
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (c->started_ && c->enabledDelivered_ &&
          !(c->emptyCallbacks_ & Component::kNoFixedUpdate) && !c->IsDestroyed())
        Call(*c, [&] { c->FixedUpdate(); });
    }
    tweens_.FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  // The tolerance can let a step run slightly early, leaving a tiny negative remainder.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  // Indexed because a callback may register components and reallocate the list. Newcomers are
  // passed over until a later RunStarts has started them.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->started_ && c->enabledDelivered_ && !(c->emptyCallbacks_ & Component::kNoUpdate) &&
        !c->IsDestroyed())
      Call(*c, [&] { c->Update(); });
  }
  routines_.Run(RoutinePhase::Update, *this);
  // Tweens step after updates and routines, so LateUpdate sees this frame's animated values.
  tweens_.Update(time_.deltaTime, time_.unscaledDeltaTime);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->started_ && c->enabledDelivered_ && !(c->emptyCallbacks_ & Component::kNoLateUpdate) &&
        !c->IsDestroyed())
      Call(*c, [&] { c->LateUpdate(); });
  }
  routines_.Run(RoutinePhase::EndOfFrame, *this);
  ProcessDestroys();

  inTick_ = false;
  g_current = saved;
}

void World::ProcessDestroys() {
  for (std::size_t i = 0; i < delayedDestroys_.size();) {
    auto& d = delayedDestroys_[i];
    if (d.object.Get() == nullptr) {
      delayedDestroys_.erase(delayedDestroys_.begin() + i);
    } else if (time_.time + kStepTolerance >= d.at) {
      Object* o = d.raw;
      delayedDestroys_.erase(delayedDestroys_.begin() + i);
      // Only queues the object; the loop below finishes it in this same call.
      Destroy(o);
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy more; each round handles what the previous one queued.
  while (!destroyQueue_.empty()) {
    std::vector<std::shared_ptr<Object>> batch;
    // The queue is emptied first, so anything destroyed by the callbacks below lands in a fresh
    // round.
    batch.swap(destroyQueue_);
    std::vector<Component*> dying;
    auto collect = [&](auto& self, SceneObject& o) -> void {
      for (auto& c : o.components_) dying.push_back(c.get());
      for (auto& child : o.children_) self(self, *child);
    };
    for (auto& obj : batch) {
      if (auto* so = dynamic_cast<SceneObject*>(obj.get()))
        collect(collect, *so);
      else if (auto* c = dynamic_cast<Component*>(obj.get()))
        dying.push_back(c);
    }
    // OnDisable reaches the whole batch before any OnDestroy, so no component is torn down while
    // another in the batch still counts as enabled.
    for (Component* c : dying) {
      routines_.StopAllOf(c);
      if (c->enabledDelivered_) {
        c->enabledDelivered_ = false;
        Call(*c, [&] { c->OnDisable(); });
      }
    }
    for (Component* c : dying)
      if (c->awoken_) {
        c->awoken_ = false;  // once only, even if it is queued twice
        Call(*c, [&] { c->OnDestroy(); });
      }
    // The raw pointers go before the objects are released below, or these lists would dangle.
    std::erase_if(components_, [](Component* c) { return c->IsDestroyed(); });
    std::erase_if(cameras_, [](Camera* c) { return c->IsDestroyed(); });
    std::erase_if(canvases_, [](Canvas* c) { return c->IsDestroyed(); });
    std::erase_if(startQueue_, [](Component* c) { return c->IsDestroyed(); });
    for (auto& obj : batch) {
      if (auto* so = dynamic_cast<SceneObject*>(obj.get())) {
        Release(*so);
      } else if (auto* c = dynamic_cast<Component*>(obj.get())) {
        if (SceneObject* owner = c->owner_)
          std::erase_if(owner->components_, [c](auto& p) { return p.get() == c; });
      }
    }
  }
}

void World::Release(SceneObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  // Drops the tree's ownership; the caller's batch still holds the object, so the reference stays
  // valid here.
  std::erase_if(list, [&o](auto& p) { return p.get() == &o; });
}

void World::Teardown() {
  // From here RefreshComponent does nothing, so teardown callbacks can't wake or enable anything.
  tearingDown_ = true;
  routines_.StopAll();
  tweens_.KillAll();
  for (Component* c : components_) {
    if (c->IsDestroyed()) continue;
    if (c->enabledDelivered_) {
      c->enabledDelivered_ = false;
      Call(*c, [&] { c->OnDisable(); });
    }
  }
  for (Component* c : components_)
    if (c->awoken_ && !c->IsDestroyed()) {
      c->awoken_ = false;
      Call(*c, [&] { c->OnDestroy(); });
    }
  // Catches routines started by the OnDisable and OnDestroy callbacks above.
  routines_.StopAll();
  for (auto& r : roots_) MarkDestroyed(*r);
  components_.clear();
  cameras_.clear();
  canvases_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
  // Frees the tree after the raw lists are cleared, and before the event system and physics, which
  // thus outlast the components.
  roots_.clear();
  events_.reset();
  physics_.reset();
}

}  // namespace engine
