// A small object pool for things the HUD makes often (floating gain texts, coin bursts), so a
// steady stream of gains reuses objects instead of creating them.
//
// T is a nullable handle type (a pointer, shared_ptr or engine handle): a default-constructed T
// is "none". Invariant: the pool creates at most MaxCapacity objects on demand in Grab; the
// objects made up front by Fill do not count, so a pool filled with 3 and capped at 2 can hand
// out 5 before Grab gives none. Dropped objects go back on a stack and are handed out again
// newest first. Main thread only.
#pragma once

#include <functional>
#include <limits>
#include <stack>
#include <string>
#include <utility>

template <class T>
class Pool {
 public:
  using Constructor = std::function<T()>;
  using Event = std::function<void(const T&)>;

  // Builds the pool and fills it with [startSize] objects made by [constructor].
  Pool(Constructor constructor, int startSize, std::string name,
       int maxCapacity = std::numeric_limits<int>::max())
      : Pool(std::move(constructor), nullptr, nullptr, startSize, std::move(name), maxCapacity) {}
  // As above; [grabEvent] runs on every object handed out, [dropEvent] on every object put
  // back (including the ones Fill makes), e.g. to show and hide them.
  Pool(Constructor constructor, Event grabEvent, Event dropEvent, int startSize, std::string name,
       int maxCapacity = std::numeric_limits<int>::max())
      : _name(std::move(name)),
        _constructor(std::move(constructor)),
        onGrabEvent(std::move(grabEvent)),
        onDropEvent(std::move(dropEvent)),
        MaxCapacity(maxCapacity) {
    Fill(startSize);
  }

  const std::string& Name() const { return _name; }

  // Makes [size] objects and puts them in the pool.
  void Fill(int size) {
    for (int i = 0; i < size; ++i) Drop(_constructor ? _constructor() : T{});
  }

  // A pooled object, a new one while under capacity, or none.
  T Grab() {
    T t{};
    if (_stack.empty()) {
      if (_objectCount >= MaxCapacity || !_constructor) return T{};
      t = _constructor();
      ++_objectCount;
    } else {
      t = std::move(_stack.top());
      _stack.pop();
    }
    if (t && onGrabEvent) onGrabEvent(t);
    return t;
  }

  // Puts [t] back; none is ignored.
  void Drop(T t) {
    if (!t) return;
    _stack.push(std::move(t));
    if (onDropEvent) onDropEvent(_stack.top());
  }

  // Objects waiting in the pool.
  size_t Available() const { return _stack.size(); }
  // Objects Grab created on demand (the count the capacity limits).
  int ObjectCount() const { return _objectCount; }

 private:
  std::stack<T> _stack;
  std::string _name;
  Constructor _constructor;

 public:
  Event onGrabEvent;
  Event onDropEvent;
  int MaxCapacity = std::numeric_limits<int>::max();

 private:
  int _objectCount = 0;
};
