// The base of everything game code may hold by reference (scene objects, components, meshes,
// materials), and the weak handle that holds it.
//
// Ownership: objects live in std::shared_ptr. The scene graph keeps the strong references of
// scene objects and components; assets (meshes, materials) are shared by whoever uses them.
// Everyone else keeps a Handle<T>, which reads as null as soon as the object is destroyed
// (Destroy marks at once; the world drops its strong reference at the end of the frame).
//
// Single-threaded by design: handles are read on the main thread only, which is what lets
// Get() be a cheap expiry test instead of a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  explicit Object(std::string name);
  // A copy is a new object: fresh id, not destroyed, same name.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Unique within the process, never reused; 0 is never an id.
  std::uint64_t Id() const { return id_; }
  // True from the moment the object is destroyed; it may still be in memory until the end of
  // the frame, but no callback reaches it any more.
  bool IsDestroyed() const { return destroyed_; }

 protected:
  // Only the world marks objects (through Destroy), so a destroyed object never comes back.
  friend class World;
  friend class SceneObject;
  void MarkDestroyed() { destroyed_ = true; }

 private:
  std::string name_;
  std::uint64_t id_;
  bool destroyed_ = false;
};

// A weak reference to an Object of type T. Reads as null when empty, when the object is gone
// or when it has been destroyed. Comparing handles compares the objects they were made from.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // [object] may be null. The object must already be owned by a shared_ptr.
  Handle(T* object) { Reset(object); }
  Handle(const std::shared_ptr<T>& object) : weak_(object), raw_(object.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : weak_(other.Weak()), raw_(other.Raw()) {}

  // The object, or null. Valid until the end of the current frame at least.
  T* Get() const {
    if (raw_ == nullptr || weak_.expired()) return nullptr;
    return static_cast<const Object*>(raw_)->IsDestroyed() ? nullptr : raw_;
  }
  std::shared_ptr<T> Lock() const { return Get() ? weak_.lock() : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }

  // The address it was made from, alive or not (for identity, e.g. tween targets).
  T* Raw() const { return raw_; }
  const std::weak_ptr<T>& Weak() const { return weak_; }

  void Reset(T* object = nullptr) {
    raw_ = object;
    if (object == nullptr) {
      weak_.reset();
    } else {
      auto self = static_cast<Object*>(object)->weak_from_this().lock();
      weak_ = std::shared_ptr<T>(self, object);
    }
  }

  friend bool operator==(const Handle& a, const Handle& b) { return a.raw_ == b.raw_; }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  std::weak_ptr<T> weak_;
  T* raw_ = nullptr;
};

}  // namespace engine
