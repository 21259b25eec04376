// Whether the device has a network, as the game asks before it downloads its configuration,
// measures trusted time or offers a video. The desktop has no cheap honest answer, so it is a
// setting: online unless the app was told otherwise (--offline) or a test says so.
#pragma once

#include "platform/service_slot.h"

#include <memory>

namespace platform {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Reachability {
 public:
  explicit Reachability(NetworkReachability state = NetworkReachability::ViaLocalAreaNetwork)
      : state_(state) {}
  virtual ~Reachability() = default;

  virtual NetworkReachability Current() const { return state_; }
  bool IsReachable() const { return Current() != NetworkReachability::NotReachable; }
  void Set(NetworkReachability state) { state_ = state; }
  void SetOnline(bool online) {
    state_ = online ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }

  static Reachability& Instance() { return ServiceSlot<Reachability>::Get(); }
  static std::shared_ptr<Reachability> MakeDefault() { return std::make_shared<Reachability>(); }

 private:
  NetworkReachability state_;
};

}  // namespace platform
