/*
 * Runs animations over time: the manager holds shared states, a state owns the tweener that writes
 * the interpolated value, and a handle refers to the same state. A new tween waits in a pending
 * list and joins the stepped list when the next phase starts. Its Step then uses up the delay,
 * captures the start value, applies the eased position and counts loops. Options belong right
 * after creation, since the relative and speed-based ones are ignored once motion has begun.
 * Finishing only marks a state; Compact drops it from the lists when no stepping is under way.
 */
#include "platform/engine/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/graphic.h"
#include "platform/engine/image.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/shadow.h"

namespace engine {

namespace detail {

// Shared by the manager's lists and the handles, so a handle can still be queried after the
// manager has dropped the tween. finished means no further steps; completed tells in addition that
// it ended at its goal rather than by a plain kill.
struct TweenState {
  std::unique_ptr<Tweener> tweener;
  // A key compared by address in KillTweensOf and IsTweening. It is separate from the object that
  // guards the tweener.
  const void* target = nullptr;
  double duration = 0;  // seconds per loop, or the speed until the start when speed-based
  double delay = 0;
  double delayElapsed = 0;
  double position = 0;  // seconds into the current loop
  // Total number of plays, or negative for endless.
  int loops = 1;
  int completedLoops = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  UpdateMode mode = UpdateMode::Scaled;
  bool speedBased = false;
  bool relative = false;
  bool started = false;
  bool finished = false;
  bool completed = false;
  bool paused = false;
  // Most tweens set few callbacks; keeping them apart keeps the stepped state small.
  struct Callbacks {
    std::function<void()> onStart, onUpdate, onComplete, onKill;
  };
  std::unique_ptr<Callbacks> callbacks;
  Callbacks& Cb() {
    if (!callbacks) callbacks = std::make_unique<Callbacks>();
    return *callbacks;
  }
  void Run(std::function<void()> Callbacks::*which) {
    if (callbacks && (*callbacks).*which) ((*callbacks).*which)();
  }

  bool* anyFinished = nullptr;  // the manager's flag, so it compacts only when needed

  // The count of finished loops gives the direction: 0 runs forward, 1 back, 2 forward again.
  bool Backwards() const { return loopType == LoopType::Yoyo && (completedLoops % 2) == 1; }

  // Takes the linear progress u of the current loop. Reversal comes before easing, so the way back
  // retraces the same curve: u = 0.25 on a backward loop evaluates the ease at 0.75.
  void ApplyAt(double u) {
    float t = static_cast<float>(Backwards() ? 1 - u : u);
    tweener->Apply(Evaluate(ease, t));
  }

  void BeginMotion() {
    // Set before onStart runs, so a completing Kill from that callback does not begin the motion a
    // second time.
    started = true;
    tweener->Begin(relative);
    if (speedBased) {
      double speed = duration;
      // Length depends on the end points that Begin has just fixed. A distance of 10 at speed 4
      // becomes 2.5 seconds; a speed of 0 becomes a zero duration.
      duration = speed > 0 ? tweener->Length() / speed : 0;
    }
    Run(&Callbacks::onStart);
  }

  void Finish(bool complete) {
    if (finished) return;
    // Marked before the callbacks, so a Kill made inside one returns at once. onKill runs for both
    // outcomes, after onComplete where that applies.
    finished = true;
    if (anyFinished) *anyFinished = true;
    completed = complete;
    if (complete) Run(&Callbacks::onComplete);
    Run(&Callbacks::onKill);
  }

  // Advances by [dt] seconds; false once finished. Time left over by the delay goes into the
  // motion, and time left over by a loop goes into the next one.
  bool Step(double dt) {
    if (finished) return false;
    if (paused) return true;
    if (!tweener->Alive()) {
      Finish(false);  // the target is gone: stop without completing
      return false;
    }
    double rest = dt;
    if (delayElapsed < delay) {
      // With a delay of 0.3, 0.2 already waited and a step of 0.25, the delay takes 0.1 and the
      // motion gets 0.15.
      double d = std::min(rest, delay - delayElapsed);
      delayElapsed += d;
      rest -= d;
      if (delayElapsed < delay) return true;
    }
    if (!started) {
      BeginMotion();
      // onStart may have killed the tween.
      if (finished) return false;
    }
    for (;;) {
      // One long step can cross several loops: with duration 1, position 0.9 and rest 0.3, the
      // loop ends after 0.1 and the next one reaches 0.2.
      double remain = duration - position;
      if (rest < remain) {
        position += rest;
        // For a non-negative step, getting here means position is below duration, so the divisor
        // is not zero.
        ApplyAt(position / duration);
        Run(&Callbacks::onUpdate);
        return !finished;
      }
      rest -= remain;
      position = duration;
      // Applied before the count goes up, because Backwards reads the count. The exact end is
      // written whatever the step size, and a backward loop lands on its start value.
      ApplyAt(1);
      ++completedLoops;
      Run(&Callbacks::onUpdate);
      // onUpdate may have killed the tween, in which case Finish has already run its callbacks.
      if (finished) return false;
      if (loops >= 0 && completedLoops >= loops) {
        Finish(true);
        return false;
      }
      position = 0;
      if (loopType == LoopType::Incremental) tweener->Advance();
      // A zero-length endless loop runs once per step instead of forever.
      if (duration <= 0) return true;
    }
  }

  void Kill(bool complete) {
    if (finished) return;
    if (complete) {
      // A tween killed during its delay has no start value yet; beginning here captures it and
      // also runs onStart.
      if (!started) BeginMotion();
      if (finished) return;
      // The end of the last loop; an endless tween ends where its current loop would.
      int last = loops < 0 ? completedLoops : loops - 1;
      // The index of the last loop is in place while the end is applied, so that Backwards picks
      // the right side: a yoyo of 2 loops uses index 1 and ends at its start value. The count is
      // corrected afterwards.
      completedLoops = last;
      ApplyAt(1);
      completedLoops = last + 1;
      position = duration;
    }
    Finish(complete);
  }
};

}  // namespace detail

namespace {

// Not clamped, so an eased t beyond 1 carries past b: from 0 to 10, t = 1.1 gives 11.
float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
Vector2 Lerp(Vector2 a, Vector2 b, float t) {
  return a + (b - a) * t;
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}
Color Lerp(Color a, Color b, float t) {
  return Color::Lerp(a, b, t);
}

float Distance(float a, float b) {
  return std::abs(b - a);
}
float Distance(Vector2 a, Vector2 b) {
  return (b - a).Magnitude();
}
float Distance(Vector3 a, Vector3 b) {
  return (b - a).Magnitude();
}
// Colours have no distance here, so a speed-based colour tween gets a duration of 0.
float Distance(Color, Color) {
  return 0;
}

// For colours these overloads win over the templates below. Channels are combined one by one
// without clamping, so a difference may hold negative channels.
Color Add(Color a, Color b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
Color Sub(Color a, Color b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
template <class V>
V Add(V a, V b) {
  return a + b;
}
template <class V>
V Sub(V a, V b) {
  return a - b;
}

// Whether [o] can be watched by a handle (it lives in a shared_ptr).
bool Watchable(const Object* o) {
  return o != nullptr && !o->weak_from_this().expired();
}

// Guards a tween by the object it changes: once that is destroyed the tween stops.
class Guarded : public Tweener {
 public:
  explicit Guarded(const Object* guard) {
    if (Watchable(guard)) guard_ = Handle<Object>(const_cast<Object*>(guard));
    guarded_ = Watchable(guard);
  }
  // A null handle alone would be ambiguous: guarded_ separates a tween that had nothing to watch,
  // which goes on, from one whose object is gone. Step asks this before it moves anything.
  bool Alive() const override { return !guarded_ || guard_.Get() != nullptr; }

 private:
  Handle<Object> guard_;
  bool guarded_ = false;
};

// Animates a value reached through a getter and a setter. The getter runs in Begin, so the start
// is the value found when the delay ends, not the one at creation. A start given by SetFrom takes
// its place, and then the getter may be empty.
template <class V>
class ValueTweener : public Guarded {
 public:
  ValueTweener(const Object* guard, std::function<V()> get, std::function<void(V)> set, V to)
      : Guarded(guard), get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void SetFrom(V from) {
    from_ = from;
    hasFrom_ = true;
  }
  void Begin(bool relative) override {
    if (!hasFrom_) from_ = get_();
    // Starting at 3 with a given 2, a relative tween ends at 5 and an absolute one at 2.
    end_ = relative ? Add(from_, to_) : to_;
  }
  void Apply(float t) override { set_(Lerp(from_, end_, t)); }
  float Length() const override { return Distance(from_, end_); }
  // Moves the range on by its own width for an incremental loop: 2 to 5 becomes 5 to 8.
  void Advance() override {
    V change = Sub(end_, from_);
    from_ = end_;
    end_ = Add(end_, change);
  }

 private:
  std::function<V()> get_;
  std::function<void(V)> set_;
  V to_;
  V from_{};
  V end_{};
  bool hasFrom_ = false;
};

// Local moves are the most common tween by far; writing the transform directly saves the
// setter's indirect call.
class LocalMoveTweener : public Guarded {
 public:
  LocalMoveTweener(SceneObject& o, Vector3 to) : Guarded(&o), object_(&o), to_(to) {}
  void Begin(bool relative) override {
    // Read when the motion begins, so moves made during the delay are respected.
    from_ = object_->GetTransform().LocalPosition();
    end_ = relative ? from_ + to_ : to_;
  }
  void Apply(float t) override { object_->GetTransform().SetLocalPosition(Lerp(from_, end_, t)); }
  float Length() const override { return Distance(from_, end_); }
  void Advance() override {
    Vector3 change = end_ - from_;
    from_ = end_;
    end_ = end_ + change;
  }

 private:
  SceneObject* object_;
  Vector3 to_, from_, end_;
};

// Turns by Euler angles: the shortest way to an absolute target, or exactly the given angles
// when relative.
class RotateTweener : public Guarded {
 public:
  RotateTweener(SceneObject& o, Vector3 degrees, bool local)
      : Guarded(&o), object_(&o), degrees_(degrees), local_(local) {}
  void Begin(bool relative) override {
    Transform& t = object_->GetTransform();
    fromQ_ = local_ ? t.LocalRotation() : t.Rotation();
    relative_ = relative;
    toQ_ = relative ? fromQ_ * Quaternion::Euler(degrees_) : Quaternion::Euler(degrees_);
  }
  // The relative form scales the angles before building the quaternion, so 720 degrees makes two
  // full turns; a Slerp between the end orientations would see no difference between them.
  void Apply(float t) override {
    Quaternion q =
        relative_ ? fromQ_ * Quaternion::Euler(degrees_ * t) : Quaternion::Slerp(fromQ_, toQ_, t);
    Transform& tr = object_->GetTransform();
    if (local_)
      tr.SetLocalRotation(q);
    else
      tr.SetRotation(q);
  }
  // The result is in degrees, so a speed-based rotation is given in degrees per second. For
  // absolute turns the angle is twice the arc cosine of the quaternions' dot product: 0.7071 gives
  // 2 * 45 = 90. The absolute value is needed because q and -q are the same orientation, and the
  // min keeps rounding above 1 from producing NaN.
  float Length() const override {
    if (relative_) return degrees_.Magnitude();
    float d =
        std::abs(fromQ_.x * toQ_.x + fromQ_.y * toQ_.y + fromQ_.z * toQ_.z + fromQ_.w * toQ_.w);
    return glm::degrees(2 * std::acos(std::min(1.0f, d)));
  }
  // Later loops turn by the full degrees_ from the last end: an absolute turn from 60 to 90 goes
  // on to 180.
  void Advance() override {
    fromQ_ = toQ_;
    toQ_ = fromQ_ * Quaternion::Euler(degrees_);
    relative_ = true;
  }

 private:
  SceneObject* object_;
  Vector3 degrees_;
  bool local_;
  bool relative_ = false;
  Quaternion fromQ_, toQ_;
};

// A straight local move with parabolic hops added on y. The number of hops is at least 1.
class JumpTweener : public Guarded {
 public:
  JumpTweener(SceneObject& o, Vector3 to, float height, int jumps)
      : Guarded(&o), object_(&o), to_(to), height_(height), jumps_(std::max(1, jumps)) {}
  void Begin(bool relative) override {
    from_ = object_->GetTransform().LocalPosition();
    end_ = relative ? from_ + to_ : to_;
  }
  void Apply(float t) override {
    Vector3 p = Lerp(from_, end_, t);
    // u counts hops and its fraction is the phase within one. The clamp stops an overshooting ease
    // from starting another hop, although the straight part still follows the unclamped t.
    float u = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(jumps_);
    float hop = u - std::floor(u);
    if (u >= static_cast<float>(jumps_)) hop = 0;
    // 4 * hop * (1 - hop) is 0 at both ends and 1 in the middle: with 2 jumps, t = 0.25 gives u =
    // 0.5 and the full height.
    p.y += height_ * 4 * hop * (1 - hop);
    object_->GetTransform().SetLocalPosition(p);
  }
  // The straight distance, so hops do not count towards a speed-based duration.
  float Length() const override { return Distance(from_, end_); }

 private:
  SceneObject* object_;
  Vector3 to_, from_, end_;
  float height_;
  int jumps_;
};

// Constant-speed motion along a Catmull-Rom curve through the start point and the waypoints.
class PathTweener : public Guarded {
 public:
  PathTweener(SceneObject& o, std::vector<Vector3> waypoints, PathSpace space, int subdivisions)
      : Guarded(&o),
        object_(&o),
        waypoints_(std::move(waypoints)),
        space_(space),
        subdivisions_(std::max(1, subdivisions)) {}

  // Builds the polyline and its running lengths once, when the motion begins, because the curve
  // depends on where the object then is.
  void Begin(bool relative) override {
    Transform& t = object_->GetTransform();
    Vector3 start = space_ == PathSpace::Local ? t.LocalPosition() : t.Position();
    std::vector<Vector3> pts{start};
    // A repeated point (typically a first waypoint where the object already is) would make a
    // zero-length segment that bends the curve backwards.
    for (Vector3 w : waypoints_) {
      // Relative waypoints are offsets from the start, not from one another: from 10, the offsets
      // 1 and 2 give 11 and 12.
      Vector3 p = relative ? start + w : w;
      if (Vector3::Distance(p, pts.back()) > 1e-6f) pts.push_back(p);
    }
    points_.clear();
    lengths_.clear();
    points_.push_back(pts[0]);
    // If no waypoint survives, this loop is skipped and the path is a single point of length 0.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      // The end points stand in for the missing neighbours, so the curve starts and ends there.
      Vector3 p0 = pts[i == 0 ? 0 : i - 1], p1 = pts[i], p2 = pts[i + 1];
      Vector3 p3 = pts[std::min(i + 2, pts.size() - 1)];
      // Starts at 1 because the segment's first point is already stored. Three points with 10
      // subdivisions give 1 + 2 * 10 = 21 samples.
      for (int s = 1; s <= subdivisions_; ++s)
        points_.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(s) / subdivisions_));
    }
    // An entry is the distance along the polyline up to the sample of the same index, so both
    // vectors have equal size and the lengths do not decrease.
    lengths_.push_back(0);
    for (std::size_t i = 1; i < points_.size(); ++i)
      lengths_.push_back(lengths_.back() + Vector3::Distance(points_[i - 1], points_[i]));
  }

  void Apply(float t) override {
    // Progress is mapped to distance rather than to the curve parameter, which evens out the speed
    // between unevenly spaced waypoints. The clamp holds an overshooting ease on the path.
    Vector3 p = PointAt(std::clamp(t, 0.0f, 1.0f) * lengths_.back());
    Transform& tr = object_->GetTransform();
    if (space_ == PathSpace::Local)
      tr.SetLocalPosition(p);
    else
      tr.SetPosition(p);
  }
  // The length is known after Begin; before that it reads 0.
  float Length() const override { return lengths_.empty() ? 0 : lengths_.back(); }

 private:
  // Gives p1 at t = 0 and p2 at t = 1; the outer points shape only the tangents, p2 - p0 and p3 -
  // p1, each halved.
  static Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
  }
  Vector3 PointAt(float d) const {
    if (points_.size() == 1 || d <= 0) return points_.front();
    // Finds the first sample at or beyond d. With lengths 0, 2, 5 and d = 3 it is index 2, and f =
    // (3 - 2) / 3 puts the point a third of the way from sample 1 to 2.
    auto it = std::lower_bound(lengths_.begin(), lengths_.end(), d);
    if (it == lengths_.end()) return points_.back();
    std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
    if (i == 0) return points_.front();
    float seg = lengths_[i] - lengths_[i - 1];
    // Coinciding samples have no length to divide by, so the later one is taken.
    float f = seg > 0 ? (d - lengths_[i - 1]) / seg : 1;
    return Lerp(points_[i - 1], points_[i], f);
  }

  SceneObject* object_;
  std::vector<Vector3> waypoints_;
  PathSpace space_;
  int subdivisions_;
  std::vector<Vector3> points_;
  std::vector<float> lengths_;
};

// Calls the function when the eased progress reaches 1. A plain kill therefore skips the call,
// while a completing kill goes through the same end position.
class CallTweener : public Tweener {
 public:
  explicit CallTweener(std::function<void()> f) : f_(std::move(f)) {}
  void Apply(float t) override {
    if (t >= 1 && f_) f_();
  }

 private:
  std::function<void()> f_;
};

// Callers name V outright, because it cannot be deduced from a lambda passed as a std::function.
template <class V>
std::unique_ptr<ValueTweener<V>> MakeValue(const Object* guard, std::function<V()> get,
                                           std::function<void(V)> set, V to) {
  return std::make_unique<ValueTweener<V>>(guard, std::move(get), std::move(set), to);
}

}  // namespace

// ---- Tween handle ----

Tween& Tween::SetEase(Ease ease) {
  // An empty handle ignores settings and still returns itself, so chained calls need no check.
  if (s_) s_->ease = ease;
  return *this;
}
Tween& Tween::SetEase(std::string_view name) {
  // An unknown name leaves the earlier ease in place.
  if (auto e = EaseFromName(name)) return SetEase(*e);
  Log::Warning("Unknown ease \"{}\"", name);
  return *this;
}
Tween& Tween::SetDelay(double seconds) {
  if (s_) s_->delay = std::max(0.0, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (s_) {
    // Any negative number becomes -1, endless, and 0 becomes a single play.
    s_->loops = loops < 0 ? -1 : std::max(1, loops);
    s_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(UpdateMode mode) {
  if (s_) s_->mode = mode;
  return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
  return SetUpdate(unscaled ? UpdateMode::Unscaled : UpdateMode::Scaled);
}
Tween& Tween::SetSpeedBased(bool speedBased) {
  // Refused after the start, when BeginMotion has already decided whether duration is a speed or
  // seconds.
  if (s_ && !s_->started) s_->speedBased = speedBased;
  return *this;
}
Tween& Tween::SetRelative(bool relative) {
  if (s_ && !s_->started) s_->relative = relative;
  return *this;
}
Tween& Tween::SetTarget(const void* target) {
  if (s_) s_->target = target;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
  // There is one slot per event, so a later function replaces the earlier one.
  if (s_) s_->Cb().onStart = std::move(f);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  if (s_) s_->Cb().onUpdate = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  if (s_) s_->Cb().onComplete = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  if (s_) s_->Cb().onKill = std::move(f);
  return *this;
}
Tween& Tween::Pause() {
  if (s_) s_->paused = true;
  return *this;
}
Tween& Tween::Play() {
  if (s_) s_->paused = false;
  return *this;
}
void Tween::Kill(bool complete) {
  if (s_) s_->Kill(complete);
}
bool Tween::IsActive() const {
  return s_ && !s_->finished;
}
bool Tween::IsPlaying() const {
  return IsActive() && !s_->paused;
}
bool Tween::IsComplete() const {
  return s_ && s_->completed;
}
double Tween::Duration() const {
  // For a speed-based tween this is the speed until the motion begins, then seconds per loop.
  return s_ ? s_->duration : 0;
}
double Tween::Elapsed() const {
  // Seconds within the current loop, without the delay or earlier loops.
  return s_ ? s_->position : 0;
}
int Tween::CompletedLoops() const {
  return s_ ? s_->completedLoops : 0;
}
const void* Tween::Target() const {
  return s_ ? s_->target : nullptr;
}

// ---- manager ----

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() {
  // Handles may outlive the manager; they must not reach back into it.
  for (auto& s : tweens_) s->anyFinished = nullptr;
  for (auto& s : pending_) s->anyFinished = nullptr;
}

Tween TweenManager::Add(std::unique_ptr<Tweener> tweener, double duration, const void* target) {
  auto s = std::make_shared<detail::TweenState>();
  s->tweener = std::move(tweener);
  s->duration = std::max(0.0, duration);
  s->target = target;
  s->anyFinished = &anyFinished_;
  // Not added to tweens_ directly, so a callback that creates a tween during a step leaves the
  // list being walked unchanged.
  pending_.push_back(s);
  return Tween(std::move(s));
}

Tween TweenManager::Custom(std::unique_ptr<Tweener> tweener, double duration, const void* target) {
  return Add(std::move(tweener), duration, target);
}

Tween TweenManager::Move(SceneObject& o, Vector3 to, double duration) {
  SceneObject* p = &o;
  return Add(MakeValue<Vector3>(
                 p, [p] { return p->GetTransform().Position(); },
                 [p](Vector3 v) { p->GetTransform().SetPosition(v); }, to),
             duration, p);
}

Tween TweenManager::MoveLocal(SceneObject& o, Vector3 to, double duration) {
  return Add(std::make_unique<LocalMoveTweener>(o, to), duration, &o);
}

Tween TweenManager::MoveY(SceneObject& o, float to, double duration) {
  SceneObject* p = &o;
  return Add(MakeValue<float>(
                 p, [p] { return p->GetTransform().Position().y; },
                 [p](float y) {
                   // The position is read afresh on each step and only y is replaced, so x and z
                   // can be moved by something else meanwhile.
                   Vector3 v = p->GetTransform().Position();
                   v.y = y;
                   p->GetTransform().SetPosition(v);
                 },
                 to),
             duration, p);
}

Tween TweenManager::MoveLocalY(SceneObject& o, float to, double duration) {
  SceneObject* p = &o;
  return Add(MakeValue<float>(
                 p, [p] { return p->GetTransform().LocalPosition().y; },
                 [p](float y) {
                   Vector3 v = p->GetTransform().LocalPosition();
                   v.y = y;
                   p->GetTransform().SetLocalPosition(v);
                 },
                 to),
             duration, p);
}

Tween TweenManager::JumpLocal(SceneObject& o, Vector3 to, float height, int jumps,
                              double duration) {
  return Add(std::make_unique<JumpTweener>(o, to, height, jumps), duration, &o);
}

// Guarded by the RectTransform but keyed by its owner, so KillTweensOf needs the owner's address
// to find it.
Tween TweenManager::MoveAnchored(RectTransform& rt, Vector2 to, double duration) {
  RectTransform* r = &rt;
  return Add(
      MakeValue<Vector2>(
          r, [r] { return r->anchoredPosition; }, [r](Vector2 v) { r->anchoredPosition = v; }, to),
      duration, rt.OwnerPtr());
}

Tween TweenManager::MoveAnchoredX(RectTransform& rt, float to, double duration) {
  RectTransform* r = &rt;
  return Add(MakeValue<float>(
                 r, [r] { return r->anchoredPosition.x; },
                 [r](float x) { r->anchoredPosition.x = x; }, to),
             duration, rt.OwnerPtr());
}

Tween TweenManager::MoveAnchoredY(RectTransform& rt, float to, double duration) {
  RectTransform* r = &rt;
  return Add(MakeValue<float>(
                 r, [r] { return r->anchoredPosition.y; },
                 [r](float y) { r->anchoredPosition.y = y; }, to),
             duration, rt.OwnerPtr());
}

Tween TweenManager::Rotate(SceneObject& o, Vector3 degrees, double duration) {
  return Add(std::make_unique<RotateTweener>(o, degrees, false), duration, &o);
}

Tween TweenManager::RotateLocal(SceneObject& o, Vector3 degrees, double duration) {
  return Add(std::make_unique<RotateTweener>(o, degrees, true), duration, &o);
}

Tween TweenManager::Scale(SceneObject& o, Vector3 to, double duration) {
  SceneObject* p = &o;
  return Add(MakeValue<Vector3>(
                 p, [p] { return p->GetTransform().LocalScale(); },
                 [p](Vector3 v) { p->GetTransform().SetLocalScale(v); }, to),
             duration, p);
}

Tween TweenManager::Scale(SceneObject& o, float uniform, double duration) {
  return Scale(o, Vector3{uniform, uniform, uniform}, duration);
}

// The type is written engine::Color because inside this class the plain name means this method.
Tween TweenManager::Color(Graphic& g, engine::Color to, double duration) {
  Graphic* p = &g;
  return Add(MakeValue<engine::Color>(
                 p, [p] { return p->color; }, [p](engine::Color c) { p->color = c; }, to),
             duration, p);
}

// Writes alpha alone and leaves the other channels to whoever sets them.
Tween TweenManager::Fade(Graphic& g, float alpha, double duration) {
  Graphic* p = &g;
  return Add(MakeValue<float>(
                 p, [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha),
             duration, p);
}

Tween TweenManager::Fade(Shadow& shadow, float alpha, double duration) {
  Shadow* p = &shadow;
  return Add(
      MakeValue<float>(
          p, [p] { return p->effectColor.a; }, [p](float a) { p->effectColor.a = a; }, alpha),
      duration, p);
}

Tween TweenManager::FillAmount(Image& image, float to, double duration) {
  Image* p = &image;
  return Add(MakeValue<float>(
                 p, [p] { return p->fillAmount; }, [p](float f) { p->fillAmount = f; }, to),
             duration, p);
}

Tween TweenManager::MaterialColor(Material& m, std::string name, engine::Color to,
                                  double duration) {
  Material* p = &m;
  // The name is captured by value, since the functions outlive this call.
  return Add(MakeValue<engine::Color>(
                 p, [p, name] { return p->GetColor(name); },
                 [p, name](engine::Color c) { p->SetColor(name, c); }, to),
             duration, p);
}

Tween TweenManager::MaterialFade(Material& m, std::string name, float alpha, double duration) {
  Material* p = &m;
  return Add(MakeValue<float>(
                 p, [p, name] { return p->GetColor(name).a; },
                 [p, name](float a) {
                   engine::Color c = p->GetColor(name);
                   c.a = a;
                   p->SetColor(name, c);
                 },
                 alpha),
             duration, p);
}

Tween TweenManager::MaterialFloat(Material& m, std::string name, float to, double duration) {
  Material* p = &m;
  return Add(MakeValue<float>(
                 p, [p, name] { return p->GetFloat(name); },
                 [p, name](float v) { p->SetFloat(name, v); }, to),
             duration, p);
}

Tween TweenManager::Value(float from, float to, double duration,
                          std::function<void(float)> setter) {
  auto t = MakeValue<float>(nullptr, nullptr, std::move(setter), to);
  // Supplies the start value that the empty getter cannot. With no guard and a null target, the
  // tween is out of reach of KillTweensOf unless SetTarget gives it a key.
  t->SetFrom(from);
  return Add(std::move(t), duration, nullptr);
}

Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                       double duration) {
  // Nothing is guarded here, so whatever the two functions use must stay valid until the tween
  // ends or is killed.
  return Add(MakeValue<float>(nullptr, std::move(getter), std::move(setter), to), duration,
             nullptr);
}

Tween TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                       Vector3 to, double duration) {
  return Add(MakeValue<Vector3>(nullptr, std::move(getter), std::move(setter), to), duration,
             nullptr);
}

Tween TweenManager::Path(SceneObject& o, std::vector<Vector3> waypoints, double duration,
                         PathSpace space, int subdivisions) {
  return Add(std::make_unique<PathTweener>(o, std::move(waypoints), space, subdivisions), duration,
             &o);
}

Tween TweenManager::DelayedCall(double delay, std::function<void()> f) {
  // A zero duration makes the first step that gets past the delay reach the end and call f in that
  // same step.
  Tween t = Add(std::make_unique<CallTweener>(std::move(f)), 0, nullptr);
  t.SetDelay(delay);
  return t;
}

int TweenManager::KillTweensOf(const void* target, bool complete) {
  // Null marks tweens without a target; matching it would stop unrelated ones.
  if (target == nullptr) return 0;
  int count = 0;
  // Copies: completion callbacks may start tweens, which would reallocate the lists.
  auto kill = [&](std::vector<std::shared_ptr<detail::TweenState>> list) {
    for (auto& s : list)
      if (!s->finished && s->target == target) {
        s->Kill(complete);
        ++count;
      }
  };
  kill(tweens_);
  kill(pending_);
  return count;
}

bool TweenManager::IsTweening(const void* target) const {
  // Pending tweens are searched too, so the answer is true straight after creation.
  auto match = [target](const auto& s) { return !s->finished && s->target == target; };
  return std::any_of(tweens_.begin(), tweens_.end(), match) ||
         std::any_of(pending_.begin(), pending_.end(), match);
}

void TweenManager::KillAll(bool complete) {
  // One copy of both lists is taken before any callback runs, so tweens started by those callbacks
  // are not killed.
  auto all = tweens_;
  all.insert(all.end(), pending_.begin(), pending_.end());
  for (auto& s : all) s->Kill(complete);
  Compact();
}

std::size_t TweenManager::ActiveCount() const {
  auto live = [](const auto& s) { return !s->finished; };
  return std::count_if(tweens_.begin(), tweens_.end(), live) +
         std::count_if(pending_.begin(), pending_.end(), live);
}

void TweenManager::StepAll(UpdateMode mode, double dt) {
  // Tweens made before this phase join now; those made during it wait in pending_.
  if (!pending_.empty()) {
    tweens_.insert(tweens_.end(), pending_.begin(), pending_.end());
    pending_.clear();
  }
  // While this is above zero Compact leaves the lists alone, which keeps the index and the raw
  // state pointer below valid when a callback calls KillAll. As a counter it also holds for nested
  // steps.
  ++stepping_;
  const std::size_t n = tweens_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The states live apart on the heap; asking for one a few steps ahead hides the wait.
    if (i + 4 < n) __builtin_prefetch(tweens_[i + 4].get());
    detail::TweenState* s = tweens_[i].get();
    if (s->finished) continue;
    // The fixed phase advances fixed tweens alone; the other phase serves scaled and unscaled ones
    // together. At half speed a real 0.02 seconds moves a scaled tween by 0.01 and an unscaled one
    // by 0.02.
    if (mode == UpdateMode::Fixed) {
      if (s->mode == UpdateMode::Fixed) s->Step(dt);
    } else if (s->mode == UpdateMode::Scaled) {
      s->Step(dt);
    } else if (s->mode == UpdateMode::Unscaled) {
      s->Step(unscaledDt_);
    }
  }
  --stepping_;
  Compact();
}

void TweenManager::Update(double deltaTime, double unscaledDeltaTime) {
  // Stored first, because StepAll receives only the scaled time and reads this member for unscaled
  // tweens.
  unscaledDt_ = unscaledDeltaTime;
  StepAll(UpdateMode::Scaled, deltaTime);
}

void TweenManager::FixedStep(double fixedDeltaTime) {
  StepAll(UpdateMode::Fixed, fixedDeltaTime);
}

void TweenManager::Compact() {
  // A request refused during a step is not lost: anyFinished_ stays set, and the call at the end
  // of StepAll does the work.
  if (stepping_ > 0 || !anyFinished_) return;
  anyFinished_ = false;
  std::erase_if(tweens_, [](const auto& s) { return s->finished; });
  std::erase_if(pending_, [](const auto& s) { return s->finished; });
}

}  // namespace engine
