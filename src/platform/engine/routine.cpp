#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {

namespace {
// True while the end-of-frame routines run, so a wait begun there knows it cannot end in the
// same phase.
bool g_inEndPhase = false;
// The world whose routine is running: waits read its clock even when another world is current.
World* g_resumingWorld = nullptr;

World* ClockWorld() {
  return g_resumingWorld ? g_resumingWorld : World::Current();
}

// Sets the running routine's world for the length of a resume.
class ResumingIn {
 public:
  explicit ResumingIn(World* w) : saved_(g_resumingWorld) { g_resumingWorld = w; }
  ~ResumingIn() { g_resumingWorld = saved_; }

 private:
  World* saved_;
};

void Begin(Routine::promise_type& p, WaitKind kind) {
  p.wait = kind;
  World* w = ClockWorld();
  p.frame = w ? w->Time().frameCount : 0;
  p.beganAtEnd = g_inEndPhase;
}

void LogError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception("A routine ended with an unknown exception");
  }
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  Begin(*this, WaitKind::NextFrame);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  Begin(*this, WaitKind::EndOfFrame);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Seconds s) {
  Begin(*this, WaitKind::GameSeconds);
  World* w = ClockWorld();
  until = (w ? w->Time().time : 0) + s.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(RealSeconds s) {
  Begin(*this, WaitKind::RealSeconds);
  World* w = ClockWorld();
  until = (w ? w->Time().unscaledTime : 0) + s.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Until u) {
  Begin(*this, WaitKind::Until);
  predicate = std::move(u.predicate);
  return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return ChildAwaiter{this, child.Release()};
}

bool Routine::promise_type::ChildAwaiter::await_ready() {
  if (!child) return true;
  // The sub-routine runs at once until its first wait, like a started routine.
  child.resume();
  if (child.promise().error) {
    LogError(child.promise().error);
    child.destroy();
    child = {};
    return true;
  }
  if (child.done()) {
    child.destroy();
    child = {};
    return true;
  }
  parent->wait = WaitKind::Child;
  parent->child = child;
  return false;
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

namespace {
// Destroys a routine and the sub-routines it waits on.
void DestroyChain(Routine::handle_type h) {
  while (h) {
    Routine::handle_type child = h.promise().child;
    h.promise().child = {};
    h.destroy();
    h = child;
  }
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineId RoutineScheduler::Start(Routine routine, Component* owner) {
  Routine::handle_type h = routine.Release();
  if (!h) return 0;
  ++running_;
  {
    ResumingIn in(world_);
    h.resume();
  }
  --running_;
  if (h.promise().error || h.done()) {
    if (h.promise().error) LogError(h.promise().error);
    DestroyChain(h);
    return 0;
  }
  RoutineId id = nextId_++;
  entries_.push_back(Entry{id, h, Handle<Component>(owner), owner != nullptr});
  // A component that disabled itself during the first step must not keep the routine.
  if (owner != nullptr && !owner->IsActiveAndEnabled()) Stop(id);
  return id;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e.id == id) e.stopped = true;
  Compact();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  if (owner == nullptr) return;
  bool any = false;
  for (auto& e : entries_)
    if (e.owned && e.owner.Raw() == owner) e.stopped = any = true;
  if (any) Compact();
}

void RoutineScheduler::StopAll() {
  for (auto& e : entries_) e.stopped = true;
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const Entry& e) { return e.id == id && !e.stopped; });
}

std::size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; });
}

void RoutineScheduler::Compact() {
  // A frame that is executing (somewhere up the call stack) cannot be destroyed yet.
  if (running_ > 0) return;
  std::vector<Routine::handle_type> dead;
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.stopped) dead.push_back(e.handle);
    return e.stopped;
  });
  // Destroying a frame runs destructors that may stop other routines; do it after the erase.
  for (auto h : dead) DestroyChain(h);
}

bool RoutineScheduler::Ready(Routine::promise_type& p, RoutinePhase phase, World& world) {
  const TimeInfo& t = world.Time();
  constexpr double kTolerance = 1e-9;
  if (p.wait == WaitKind::EndOfFrame)
    return phase == RoutinePhase::EndOfFrame && (t.frameCount > p.frame || !p.beganAtEnd);
  if (phase != RoutinePhase::Update || t.frameCount <= p.frame) return false;
  switch (p.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::GameSeconds:
      return t.time + kTolerance >= p.until;
    case WaitKind::RealSeconds:
      return t.unscaledTime + kTolerance >= p.until;
    case WaitKind::Until:
      return !p.predicate || p.predicate();
    default:
      return false;
  }
}

bool RoutineScheduler::Step(Routine::handle_type h, RoutinePhase phase, World& world) {
  auto& p = h.promise();
  if (p.wait == WaitKind::Child) {
    Routine::handle_type child = p.child;
    if (!Step(child, phase, world)) return false;
    bool failed = static_cast<bool>(child.promise().error);
    p.child = {};
    DestroyChain(child);
    if (failed) return true;  // the failure ends the whole chain; it was logged
  } else if (!Ready(p, phase, world)) {
    return false;
  }
  p.wait = WaitKind::None;
  ResumingIn in(&world);
  h.resume();
  if (p.error) {
    LogError(p.error);
    return true;
  }
  return h.done();
}

void RoutineScheduler::Run(RoutinePhase phase, World& world) {
  bool savedPhase = g_inEndPhase;
  g_inEndPhase = phase == RoutinePhase::EndOfFrame;
  ++running_;
  // Index loop: routines started while we run are appended and wait at least until later.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].stopped) continue;
    if (entries_[i].owned) {
      Component* c = entries_[i].owner.Get();
      if (c == nullptr || !c->IsActiveAndEnabled()) {
        entries_[i].stopped = true;
        continue;
      }
    }
    Routine::handle_type h = entries_[i].handle;
    if (Step(h, phase, world)) entries_[i].stopped = true;
  }
  --running_;
  g_inEndPhase = savedPhase;
  Compact();
}

}  // namespace engine
