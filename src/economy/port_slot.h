// A process-wide slot holding the one implementation of a port (an interface the economy
// declares and a higher layer implements: the HUD, tracking, ads, configuration...).
// The implementer stores itself at creation and clears the slot when it is destroyed, the
// single-instance pattern of the game's long-lived components. The slot does not own the
// object. Main thread only.
#pragma once

template <class T>
class PortSlot {
 public:
  // The installed implementation, or null when none is installed.
  static T* Get() { return Storage(); }
  // Installs [instance] (null clears) and returns the previous one.
  static T* Set(T* instance) {
    T* previous = Storage();
    Storage() = instance;
    return previous;
  }
  // Clears the slot only when it still holds [instance] (a destructor calls this, so a newer
  // instance that replaced it is not unset by the old one going away).
  static void Clear(T* instance) {
    if (Storage() == instance) Storage() = nullptr;
  }

 private:
  static T*& Storage() {
    static T* instance = nullptr;
    return instance;
  }
};
