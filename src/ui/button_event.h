// An event without arguments that buttons raise and owners listen to. Listeners run in the
// order they were added; a listener may add or remove listeners while the event runs (the
// change applies from the next Invoke).
#pragma once

#include <functional>
#include <vector>

class ButtonEvent {
 public:
  using Listener = std::function<void()>;

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool HasListeners() const { return !listeners_.empty(); }
  size_t ListenerCount() const { return listeners_.size(); }
  void Invoke() const {
    const std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot)
      if (l) l();
  }

 private:
  std::vector<Listener> listeners_;
};
