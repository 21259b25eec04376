// The world: the scene graph's roots, the clock, and the frame loop that drives every callback.
//
// One frame, World::Tick(realSeconds), in this order:
//   1. pollers (outside services completing their work on the main thread);
//   2. time update (game time advances by realSeconds × timeScale);
//   3. input for the frame, then UI pointer events;
//   4. Start of components that are enabled and not yet started;
//   5. fixed steps: FixedUpdate and fixed-update tweens, once per 0.02 s of game time owed;
//   6. Update;
//   7. routines whose waits are over;
//   8. tweens (scaled and unscaled);
//   9. LateUpdate;
//  10. end-of-frame routines;
//  11. deferred destroys (OnDisable, OnDestroy, then the objects are released).
// Components take part in that order of their registration (the order they were added).
//
// Many worlds may exist in one process (tests make one each); World::Current() is the most
// recently created or made-current one that is still alive, for code that has no reference.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/input.h"
#include "platform/engine/render_values.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/time_info.h"
#include "platform/engine/tween.h"

namespace engine {

class PhysicsWorld;
class EventSystem;
class Camera;
class Canvas;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current world, or null when none is alive.
  static World* Current();
  void MakeCurrent();

  // ---- scene graph ----
  // A new active object under [parent] (null: a root). Owned by the graph.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // A deep copy of [original] (its components, field values and children) under [parent]
  // (null: a root), with the original's local placement, active flag, tag and layer. Handles
  // inside the copy that pointed into [original] point into the copy. The copy keeps the
  // original's name. Awake/OnEnable run at once when the copy is active in hierarchy.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  // Instantiates the object of [component] and returns the copy's matching component.
  template <class T>
  T* Instantiate(const T& component, SceneObject* parent = nullptr);
  // An inactive root to hold templates: objects under it get no callbacks, and their copies
  // made elsewhere are active when the template itself is ActiveSelf.
  SceneObject* TemplateRoot();

  // Marks [object] (a scene object with all its children and components, a component, or any
  // other Object) destroyed at once; it is released at the end of the frame. With [delay] > 0,
  // the destroy happens at the end of the first frame [delay] game seconds later.
  void Destroy(Object* object, double delay = 0);

  const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return roots_; }
  // The first object named [name], depth first over the roots, inactive ones included.
  SceneObject* Find(std::string_view name) const;
  // The object at "Root/Child/Grandchild", or null.
  SceneObject* FindPath(std::string_view path) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  Camera* MainCamera() const;
  // Every canvas component of the world, in the order they were added, whatever their state
  // (the UI raycast picks and orders the ones it draws); destroyed ones leave at the end of
  // the frame.
  const std::vector<Canvas*>& Canvases() const { return canvases_; }

  // ---- frame loop ----
  // Runs one frame of [realSeconds] (>= 0) real time.
  void Tick(double realSeconds);
  const TimeInfo& Time() const { return time_; }
  // Game seconds per real second; negative values are taken as 0.
  void SetTimeScale(double scale);
  // Seconds of game time per fixed step (default 0.02).
  void SetFixedDeltaTime(double seconds);
  // Delivers OnApplicationPause([paused]) to every component; repeated states are ignored.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // [f] runs once at the start of every Tick until removed. Returns its id (never 0).
  int AddPoller(std::function<void()> f);
  void RemovePoller(int id);

  // ---- services of the world ----
  RoutineScheduler& Routines() { return routines_; }
  // A routine owned by the world (stops only when it ends, is stopped, or the world goes).
  RoutineId StartRoutine(Routine routine) { return routines_.Start(std::move(routine), nullptr); }
  TweenManager& Tweens() { return tweens_; }
  Input& GetInput() { return input_; }
  Screen& GetScreen() { return screen_; }
  const Screen& GetScreen() const { return screen_; }
  PhysicsWorld& Physics();
  EventSystem& Events();
  RenderValues& GlobalRenderValues() { return renderValues_; }

  // ---- called by scene objects and components ----
  void RegisterComponent(Component& c);
  void QueueStart(Component& c);
  // Delivers Awake/OnEnable/OnDisable as [c]'s effective state requires.
  void RefreshComponent(Component& c);

 private:
  friend class SceneObject;
  template <class F>
  void Call(Component& c, F&& f);
  std::shared_ptr<SceneObject> CloneTree(const SceneObject& original, ReferenceMap& map,
                                         std::vector<Component*>& clones);
  void MarkDestroyed(SceneObject& o);
  void ProcessDestroys();
  void Release(SceneObject& o);
  void RunStarts();
  void Teardown();

  std::vector<std::shared_ptr<SceneObject>> roots_;
  SceneObject* templateRoot_ = nullptr;
  std::vector<Component*> components_;  // frame order
  // The cameras among them, in the same order: the main camera is looked up for every popping
  // text, and a scan of every component with a cast was a tenth of a frame.
  std::vector<Camera*> cameras_;
  // And the canvases: the UI raycast of every press used to search the whole scene for them.
  std::vector<Canvas*> canvases_;
  std::vector<Component*> startQueue_;
  struct PendingDestroy {
    Handle<Object> object;
    Object* raw;
    double at;
  };
  std::vector<std::shared_ptr<Object>> destroyQueue_;  // kept alive until released
  std::vector<PendingDestroy> delayedDestroys_;
  struct Poller {
    int id;
    std::function<void()> f;
  };
  std::vector<Poller> pollers_;
  int nextPollerId_ = 1;
  TimeInfo time_;
  double fixedAccumulator_ = 0;
  bool paused_ = false;
  bool inTick_ = false;
  bool tearingDown_ = false;
  World* previousCurrent_ = nullptr;

  RoutineScheduler routines_;
  TweenManager tweens_;
  Input input_;
  Screen screen_;
  RenderValues renderValues_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<EventSystem> events_;
};

template <class T>
T* World::Instantiate(const T& component, SceneObject* parent) {
  const SceneObject* original = component.OwnerPtr();
  if (original == nullptr) return nullptr;
  // Components of type T keep their order in the copy, so the rank among them finds the match.
  auto originals = original->GetComponents<T>();
  std::size_t rank = 0;
  while (rank < originals.size() && originals[rank] != &component) ++rank;
  SceneObject* copy = Instantiate(*original, parent);
  if (copy == nullptr) return nullptr;
  auto copies = copy->GetComponents<T>();
  return rank < copies.size() ? copies[rank] : nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& r : roots_) {
    if (r->IsDestroyed()) continue;
    for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (auto& r : roots_)
    if (!r->IsDestroyed())
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

}  // namespace engine
