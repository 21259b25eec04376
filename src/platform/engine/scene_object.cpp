/*
 * Keeps the scene tree consistent: the links between parents and children, the active flags, and
 * the components on a node. A root has a null parent_ and sits in the world's root list, so moving
 * and reordering first pick between that list and the parent's children_. A change of activity or
 * parent ends in RefreshActivation, which walks the subtree and hands its components to the world
 * for re-evaluation. Changes of layer, activity or parent also bump the transform epoch, although
 * a layer or a flag is no placement.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>

#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name)
    : Object(std::move(name)), world_(&world) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= Layers::kCount) {
    Log::Error("Layer {} of {} is out of range 0..31", layer, Name());
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  Transform::BumpEpoch();
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform::BumpEpoch();
  RefreshActivation();
}

void SceneObject::RefreshActivation() {
  // The recursion repeats this test for a child, so a destroyed node cuts off its whole subtree.
  if (IsDestroyed()) return;
  // Index loops: a callback may add components or children while we walk.
  for (std::size_t i = 0; i < components_.size(); ++i) world_->RefreshComponent(*components_[i]);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    // The copied shared_ptr keeps the child alive, and the call valid, if a callback reallocates
    // children_ or takes the child out.
    auto child = children_[i];
    child->RefreshActivation();
  }
}

SceneObject* SceneObject::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[index].get();
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf counts the object itself, so this also refuses parent == this. A cycle would make
  // the walks up parent_ endless.
  if (parent != nullptr && parent->IsChildOf(*this)) {
    Log::Error("Cannot put {} under its own descendant {}", Name(), parent->Name());
    return;
  }
  // World values are read before the link changes, because the getters walk the parent chain.
  Vector3 position = transform_.Position();
  Quaternion rotation = transform_.Rotation();
  Vector3 scale = transform_.LossyScale();

  auto& from = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& c) { return c.get() == this; });
  // Nothing has been changed up to here, so an object absent from its expected list stays as it
  // was.
  if (it == from.end()) return;
  // The list may hold the last reference; without this copy the erase could destroy the object in
  // mid-call.
  std::shared_ptr<SceneObject> self = *it;
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : world_->roots_).push_back(self);

  if (worldPositionStays) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    // Local scale is world scale over parent scale: 2 under a parent of 4 gives 0.5. On an axis
    // where the parent is 0 the world number is kept.
    Vector3 ps = parent ? parent->transform_.LossyScale() : Vector3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
  }
  Transform::BumpEpoch();
  RefreshActivation();
}

int SceneObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  int current = SiblingIndex();
  if (current < 0) return;
  auto self = list[current];
  list.erase(list.begin() + current);
  // Clamped after the removal: of 4 siblings 3 remain, so 0..3 are valid and the huge index from
  // SetAsLastSibling becomes 3.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, self);
}

// Takes one name per round and skips empty ones, so "A//B" acts as "A/B". There is no
// backtracking: the first live child with a matching name is followed even if a later namesake
// holds the rest of the path.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* o = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (name.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& c : o->children_)
      if (!c->IsDestroyed() && c->Name() == name) {
        next = c.get();
        break;
      }
    if (next == nullptr) return nullptr;
    o = next;
  }
  return const_cast<SceneObject*>(o);
}

SceneObject* SceneObject::FindInChildren(std::string_view name) const {
  for (auto& c : children_) {
    if (c->IsDestroyed()) continue;
    if (c->Name() == name) return c.get();
    if (SceneObject* found = c->FindInChildren(name)) return found;
  }
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string path = Name();
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) path = o->Name() + "/" + path;
  return path;
}

Component* SceneObject::AddComponent(std::shared_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

// The owner is set before the world sees the component, and the refresh comes last because it may
// run callbacks. The by-value pointer keeps the component alive through them.
void SceneObject::AttachComponent(std::shared_ptr<Component> c) {
  c->owner_ = this;
  components_.push_back(c);
  world_->RegisterComponent(*c);
  world_->RefreshComponent(*c);
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->IsDestroyed() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

void SceneObject::Destroy() {
  world_->Destroy(this);
}

}  // namespace engine
