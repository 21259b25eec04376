// Haptic feedback: short vibrations for a selection change, a success and the like. The desktop
// has none, so the default implementation only records what was asked, which is also what
// tests read.
#pragma once

#include "platform/service_slot.h"

#include <memory>
#include <vector>

namespace platform {

enum class HapticKind {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact
};

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticKind kind) { played_.push_back(kind); }
  void Selection() { Play(HapticKind::Selection); }
  void Success() { Play(HapticKind::Success); }

  // What was played, oldest first.
  const std::vector<HapticKind>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  static Haptics& Instance() { return ServiceSlot<Haptics>::Get(); }
  static std::shared_ptr<Haptics> MakeDefault() { return std::make_shared<Haptics>(); }

 private:
  std::vector<HapticKind> played_;
};

}  // namespace platform
