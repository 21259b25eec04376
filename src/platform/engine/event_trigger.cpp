#include "platform/engine/event_trigger.h"

namespace engine {

void EventTrigger::AddListener(EventTriggerType type, Callback callback) {
  for (auto& e : triggers)
    if (e.eventID == type) {
      e.callbacks.push_back(std::move(callback));
      return;
    }
  triggers.push_back({type, {std::move(callback)}});
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
  // Copied: a callback may clear or refill the entries (buttons rewire themselves).
  std::vector<Callback> callbacks;
  for (auto& entry : triggers)
    if (entry.eventID == type)
      callbacks.insert(callbacks.end(), entry.callbacks.begin(), entry.callbacks.end());
  for (auto& cb : callbacks)
    if (cb) cb(e);
}

}  // namespace engine
