// A node of the scene graph: name, tag, layer, active flag, a Transform, children and
// components.
//
// Ownership: a scene object owns its children and components (shared_ptr); the world owns the
// roots. Game code keeps Handle<SceneObject> / Handle<T> for anything it holds across frames.
// Raw pointers returned here are valid until the end of the frame at least.
//
// Active state: ActiveInHierarchy() is ActiveSelf() of this object and every ancestor; changing
// either delivers OnEnable/OnDisable (and a first Awake) to the affected components, depth first,
// in component order. Destroyed objects and components are skipped by every lookup here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace engine {

class World;

class SceneObject final : public Object {
 public:
  // Scene objects are made by World::CreateObject or World::Instantiate.
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  World& GetWorld() const { return *world_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Collision layer, 0..31 (see Layers); out-of-range values are refused with an error.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* GetChild(int index) const;
  // Moves this object under [parent] (null: to the roots), last among its siblings. With
  // [worldPositionStays] the world placement is kept, else the local values. Refused (with an
  // error) when [parent] is this object or one of its descendants.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  bool IsChildOf(const SceneObject& ancestor) const;

  // The descendant at [path] ("A/B/C", names of successive children; inactive ones included),
  // or null. An empty path is this object.
  SceneObject* Find(std::string_view path) const;
  // The first descendant named [name], depth first, inactive ones included; or null.
  SceneObject* FindInChildren(std::string_view name) const;
  // Names from the root down to this object, separated by '/'.
  std::string Path() const;

  // Components. AddComponent constructs a T with [args] and delivers Awake/OnEnable at once
  // when this object is active in hierarchy.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // Attaches an already-made component (e.g. one created by a script). Returns it.
  Component* AddComponent(std::shared_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Searches this object and its descendants, depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Searches this object and its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  // The first component whose TypeName() is [typeName], or null.
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

  // Same as World::Destroy(this).
  void Destroy();

 private:
  friend class World;
  friend class Transform;

  void AttachComponent(std::shared_ptr<Component> c);
  void RefreshActivation();
  template <class F>
  void ForEachDescendant(F&& f, bool includeInactive) const;

  World* world_;
  Transform transform_{this};
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

// ---- templates ----

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto c = std::make_shared<T>(std::forward<Args>(args)...);
  if constexpr (std::is_copy_constructible_v<T>) {
    c->cloner_ = [](const Component& original) -> std::shared_ptr<Component> {
      return std::make_shared<T>(static_cast<const T&>(original));
    };
  }
  T* raw = c.get();
  AttachComponent(std::move(c));
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->IsDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class F>
void SceneObject::ForEachDescendant(F&& f, bool includeInactive) const {
  for (auto& child : children_) {
    if (child->IsDestroyed() || (!includeInactive && !child->activeSelf_)) continue;
    f(*child);
    child->ForEachDescendant(f, includeInactive);
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || ActiveInHierarchy())
    if (T* t = GetComponent<T>()) return t;
  T* found = nullptr;
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  ForEachDescendant(
      [&](const SceneObject& o) {
        if (!found) found = o.GetComponent<T>();
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !ActiveInHierarchy()) return out;
  out = GetComponents<T>();
  ForEachDescendant(
      [&](const SceneObject& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace engine
