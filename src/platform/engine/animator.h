// An animation controller: named parameters (integers, floats, bools, triggers) that the scene
// data's animations react to, and the state it was told to play. The headless engine keeps the
// values; the desktop renderer poses models from them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace engine {

class Animator : public Component {
 public:
  float speed = 1;

  void SetInteger(std::string_view name, int v) { ints_[std::string(name)] = v; }
  int GetInteger(std::string_view name) const { return Get(ints_, name, 0); }
  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  float GetFloat(std::string_view name) const { return Get(floats_, name, 0.0f); }
  void SetBool(std::string_view name, bool v) { bools_[std::string(name)] = v; }
  bool GetBool(std::string_view name) const { return Get(bools_, name, false); }
  void SetTrigger(std::string_view name) { triggers_[std::string(name)] = true; }
  void ResetTrigger(std::string_view name) { triggers_[std::string(name)] = false; }
  bool IsTriggerSet(std::string_view name) const { return Get(triggers_, name, false); }
  void Play(std::string state) { currentState_ = std::move(state); }
  const std::string& CurrentState() const { return currentState_; }

 private:
  template <class M, class V>
  static V Get(const M& m, std::string_view name, V fallback) {
    auto it = m.find(name);
    return it == m.end() ? fallback : it->second;
  }
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::string currentState_;
};

}  // namespace engine
