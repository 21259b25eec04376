/*
 * Ties a component to its owner: transform, world and routines are reached through the owner
 * pointer, which is null while the component is detached. Calls that may come in that state test
 * the pointer first; the plain accessors do not. Cloning goes through a stored function, and type
 * names are worked out once and cached.
 */
#include "platform/engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/log.h"
#include "platform/engine/routine.h"
#include "platform/engine/world.h"

namespace engine {

// The remaining members take their defaults, which is what detaches the copy; the cloner is
// carried over so a copy can itself be cloned.
Component::Component(const Component& other)
    : Object(other), cloner_(other.cloner_), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::GetTransform() const {
  return owner_->GetTransform();
}

World& Component::GetWorld() const {
  return owner_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A detached component just stores the flag.
  if (owner_ != nullptr) owner_->GetWorld().RefreshComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ != nullptr && !IsDestroyed() && !owner_->IsDestroyed() &&
         owner_->ActiveInHierarchy();
}

std::string_view Component::TypeName() const {
  // Demangling is slow and the answer never changes per type, so it is kept.
  static std::unordered_map<std::type_index, std::string> names;
  std::type_index key(typeid(*this));
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
  std::free(demangled);
  // Template arguments may hold "::" too; cut only the namespaces before the class name.
  std::size_t angle = name.find('<');
  // For "game::Box<engine::Item>" the search runs backwards from the "<", finds the first "::" and
  // leaves "Box<engine::Item>".
  std::size_t cut = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  // The returned view points into the map; entries are never erased and rehashing does not move
  // them, so it stays valid.
  return names.emplace(key, std::move(name)).first->second;
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!IsActiveAndEnabled()) {
    Log::Error("Routine not started: {} on {} is not active", TypeName(),
               owner_ ? owner_->Name() : std::string("(no object)"));
    return 0;
  }
  return GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineId id) {
  if (owner_ != nullptr) GetWorld().Routines().Stop(id);
}

void Component::StopAllRoutines() {
  if (owner_ != nullptr) GetWorld().Routines().StopAllOf(this);
}

std::shared_ptr<Component> Component::Clone() const {
  return cloner_ ? cloner_(*this) : nullptr;
}

}  // namespace engine
