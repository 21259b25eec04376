// The process-wide slot through which the game reaches one kind of outside service (clock,
// files, HTTP, ...). Game code asks `ServiceSlot<T>::Get()`; the app installs the real or desktop
// implementation at start and tests install doubles, so no component names a concrete service.
// Invariant: Get() always returns a live service: when nothing was installed, the slot makes the
// headless default with `T::MakeDefault()` on first use. Main thread only.
#pragma once

#include <memory>
#include <utility>

namespace platform {

template <class T>
class ServiceSlot {
 public:
  // The installed service. The reference stays valid until the next Install.
  static T& Get() {
    auto& slot = Storage();
    if (!slot) slot = T::MakeDefault();
    return *slot;
  }
  // The installed service as a shared pointer, for owners that keep it across installs.
  static std::shared_ptr<T> Shared() {
    Get();
    return Storage();
  }
  // Replaces the service and hands back the previous one (possibly null). Passing null makes
  // the next Get() build a fresh default.
  static std::shared_ptr<T> Install(std::shared_ptr<T> service) {
    return std::exchange(Storage(), std::move(service));
  }

 private:
  static std::shared_ptr<T>& Storage() {
    static std::shared_ptr<T> slot;
    return slot;
  }
};

// Installs [service] for the lifetime of the guard and restores the previous one after, so a
// test's double never leaks into the next test.
template <class T>
class ScopedService {
 public:
  explicit ScopedService(std::shared_ptr<T> service)
      : service_(service), previous_(ServiceSlot<T>::Install(std::move(service))) {}
  ~ScopedService() { ServiceSlot<T>::Install(std::move(previous_)); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

  T& operator*() const { return *service_; }
  T* operator->() const { return service_.get(); }

 private:
  std::shared_ptr<T> service_;
  std::shared_ptr<T> previous_;
};

}  // namespace platform
