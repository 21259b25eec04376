// A behaviour or a piece of data attached to a scene object, and the frame callbacks the world
// delivers to it.
//
// Lifecycle (the world calls these, never game code):
//   Awake      once, when the component first sits on an object that is active in hierarchy
//              (at AddComponent, at Instantiate, or when an inactive parent is shown);
//   OnEnable   each time it becomes enabled and active in hierarchy (right after Awake the first
//              time);
//   Start      once, at the start of the first frame in which it is enabled, before its first
//              FixedUpdate/Update;
//   FixedUpdate, Update, LateUpdate   every frame (fixed steps of 0.02 s of game time for the
//              first) while enabled and active in hierarchy, after Start;
//   OnDisable  each time it stops being enabled or active in hierarchy, and before OnDestroy;
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed, if it
//              was ever awoken;
//   OnApplicationPause(paused)   to every awoken, not destroyed component.
// An exception thrown by a callback is logged and does not stop the frame.
//
// Routines started by a component belong to it: they stop when it is disabled, deactivated or
// destroyed.
//
// Copies (Instantiate): a component is cloned through Clone(), then RemapReferences() lets it
// repoint handles that referred to objects inside the template at their copies. AddComponent<T>
// records a copy-constructor cloner, so a copyable T needs nothing more; a component holding
// handles to scene objects or components must override RemapReferences and pass every such
// field to the map (fields pointing outside the template stay as they are).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Routine;

using RoutineId = std::uint64_t;

// Original object → its copy, for one Instantiate call.
class ReferenceMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  // The copy of [original], or null when [original] is not inside the template.
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }
  // Repoints [h] at the copy when its object is inside the template.
  template <class T>
  void Remap(Handle<T>& h) const {
    if (Object* copy = Find(h.Raw())) h = Handle<T>(static_cast<T*>(copy));
  }
  template <class T>
  void Remap(std::vector<Handle<T>>& hs) const {
    for (auto& h : hs) Remap(h);
  }
  template <class T>
  void Remap(T*& p) const {
    if (Object* copy = Find(p)) p = static_cast<T*>(copy);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
 public:
  Component() = default;
  // A copy is detached: no owner, not awoken, no routines; it keeps the enabled flag.
  Component(const Component& other);
  ~Component() override;

  // The object this component sits on; valid as long as the component is not removed.
  SceneObject& Owner() const { return *owner_; }
  SceneObject* OwnerPtr() const { return owner_; }
  Transform& GetTransform() const;
  World& GetWorld() const;

  bool Enabled() const { return enabled_; }
  // Enabling or disabling delivers OnEnable / OnDisable when the object is active in hierarchy.
  void SetEnabled(bool enabled);
  // Enabled, on an object active in hierarchy, and not destroyed.
  bool IsActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // The script-visible type name: the class name without namespaces (for game classes in the
  // global namespace, exactly the class name). Override when a different name is needed.
  virtual std::string_view TypeName() const;

  // Runs [routine] until its first wait right now, then once per frame as its waits allow.
  // Returns 0 and logs an error when the component is not active and enabled.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // A detached copy of this component with the same field values, or null when the type
  // cannot be copied (then Instantiate logs an error and leaves the component out).
  virtual std::shared_ptr<Component> Clone() const;
  // Repoints handle fields that referred inside the template (see the file comment).
  virtual void RemapReferences(const ReferenceMap& map) { (void)map; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base bodies do nothing but note that this type has no such callback, so the world
  // stops calling it: most components of a scene (images, texts, colliders) have none, and the
  // calls were a large part of a frame.
  virtual void FixedUpdate() { emptyCallbacks_ |= kNoFixedUpdate; }
  virtual void Update() { emptyCallbacks_ |= kNoUpdate; }
  virtual void LateUpdate() { emptyCallbacks_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }

 private:
  friend class World;
  friend class SceneObject;

  SceneObject* owner_ = nullptr;
  std::function<std::shared_ptr<Component>(const Component&)> cloner_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledDelivered_ = false;  // OnEnable delivered and OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool registered_ = false;  // in the world's frame list
  static constexpr std::uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
  std::uint8_t emptyCallbacks_ = 0;  // per-frame callbacks the type leaves as the base's
};

}  // namespace engine

// Component::GetComponent needs the full SceneObject; every user of components gets both.
#include "platform/engine/scene_object.h"
