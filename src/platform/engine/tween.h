// Tweens: values animated over time by the world's TweenManager, stepped once per frame after
// the routines (or per fixed step).
//
//   world.Tweens().Move(head, target, 0).SetSpeedBased().SetEase(Ease::OutQuad)
//        .OnComplete([] { ... });
//
// A tween waits its delay, then captures its start value (so a relative or speed-based tween
// measures from where the target is when it starts moving), then runs its loops. Values are
// applied every step; the last step lands exactly on the end value. Steps hand unused time on:
// a frame that ends the delay goes on into the motion, and one that ends a loop starts the next.
//
// Order: tweens step in creation order, so callbacks of tweens completing in the same frame run
// in creation order. A tween created during the tween phase (e.g. in a completion callback)
// first steps in the next frame; one created earlier in the frame steps in the same frame.
//
// Targets: every tween has a target key (the scene object moved, the graphic faded, the
// material changed; null for plain values unless SetTarget is called). KillTweensOf(key) stops
// them. A tween whose target object is destroyed stops silently (no completion callback).
//
// Tween is a cheap shared handle; builder calls return it so calls chain. Keep it by value;
// a finished or killed tween's handle stays valid and reports !IsActive().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ease.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class SceneObject;
class RectTransform;
class Graphic;
class Image;
class Material;
class Shadow;

enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateMode { Scaled, Unscaled, Fixed };

// The contract of the animated part of a tween: Begin captures start values when the delay is
// over; Apply sets the value at eased progress [t] (0..1, may overshoot); Length is the distance
// a speed-based tween covers (its duration = length / speed).
class Tweener {
 public:
  virtual ~Tweener() = default;
  virtual void Begin(bool relative) { (void)relative; }
  virtual void Apply(float t) = 0;
  virtual float Length() const { return 0; }
  // For incremental loops: shifts start and end by one loop's change.
  virtual void Advance() {}
  // False once the target is gone; the tween then stops silently.
  virtual bool Alive() const { return true; }
};

namespace detail {
struct TweenState;
}

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenState> s) : s_(std::move(s)) {}

  // The curve of each loop; a new tween eases OutQuad until told otherwise.
  Tween& SetEase(Ease ease);
  // Unknown names are logged and leave the ease unchanged.
  Tween& SetEase(std::string_view name);
  // [seconds] before the start (in the tween's own time: scaled, unscaled or fixed).
  Tween& SetDelay(double seconds);
  // [loops] full cycles (-1: endless). Yoyo cycles alternate direction, so 2 yoyo loops go
  // there and back.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(UpdateMode mode);
  // Shorthand for SetUpdate(Unscaled or Scaled).
  Tween& SetUnscaled(bool unscaled = true);
  // The duration given is a speed (units per second) instead.
  Tween& SetSpeedBased(bool speedBased = true);
  // The end value given is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetTarget(const void* target);
  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnComplete(std::function<void()> f);
  // Called when the tween ends for any reason (after OnComplete, or when killed).
  Tween& OnKill(std::function<void()> f);
  Tween& Pause();
  Tween& Play();

  // Stops the tween; with [complete] it first jumps to the end and runs OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end (all loops) and completes.
  void Complete() { Kill(true); }

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // Duration of one loop in seconds (for a speed-based tween: known once it has started).
  double Duration() const;
  // Time spent in the current loop, seconds.
  double Elapsed() const;
  int CompletedLoops() const;
  const void* Target() const;
  bool Valid() const { return static_cast<bool>(s_); }

 private:
  friend class TweenManager;
  std::shared_ptr<detail::TweenState> s_;
};

// Where a path tween interprets its waypoints.
enum class PathSpace { World, Local };

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Moves, in world or local space. [duration] seconds, or units per second when speed-based.
  Tween Move(SceneObject& o, Vector3 to, double duration);
  Tween MoveLocal(SceneObject& o, Vector3 to, double duration);
  Tween MoveY(SceneObject& o, float to, double duration);
  Tween MoveLocalY(SceneObject& o, float to, double duration);
  // Hops [jumps] times up to [height] above the straight line to [to] (local space).
  Tween JumpLocal(SceneObject& o, Vector3 to, float height, int jumps, double duration);
  // Moves a UI element's anchored position; the target key is the element's scene object.
  Tween MoveAnchored(RectTransform& rt, Vector2 to, double duration);
  Tween MoveAnchoredX(RectTransform& rt, float to, double duration);
  Tween MoveAnchoredY(RectTransform& rt, float to, double duration);
  // Turns to Euler angles [degrees]: the shortest way, or exactly by [degrees] when relative
  // (so (0, 360, 0) relative makes a full turn).
  Tween Rotate(SceneObject& o, Vector3 degrees, double duration);
  Tween RotateLocal(SceneObject& o, Vector3 degrees, double duration);
  Tween Scale(SceneObject& o, Vector3 to, double duration);
  Tween Scale(SceneObject& o, float uniform, double duration);
  // Colour and alpha of an image or a text.
  Tween Color(Graphic& g, engine::Color to, double duration);
  Tween Fade(Graphic& g, float alpha, double duration);
  // Alpha of a shadow (bevel) effect; the target key is the shadow.
  Tween Fade(Shadow& shadow, float alpha, double duration);
  Tween FillAmount(Image& image, float to, double duration);
  // Named material values; the target key is the material.
  Tween MaterialColor(Material& m, std::string name, engine::Color to, double duration);
  Tween MaterialFade(Material& m, std::string name, float alpha, double duration);
  Tween MaterialFloat(Material& m, std::string name, float to, double duration);
  // A plain value from [from] to [to], handed to [setter] at every step.
  Tween Value(float from, float to, double duration, std::function<void(float)> setter);
  // A value read from [getter] when the tween starts.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
           double duration);
  Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
           double duration);
  // Moves through [waypoints] (starting from the current position) along a Catmull-Rom curve
  // sampled with [subdivisions] points per segment, at constant speed along the curve.
  Tween Path(SceneObject& o, std::vector<Vector3> waypoints, double duration,
             PathSpace space = PathSpace::World, int subdivisions = 10);
  // Calls [f] after [delay] seconds (scaled by default; SetUnscaled for real time).
  Tween DelayedCall(double delay, std::function<void()> f);
  // A tween of any Tweener; the other builders are made of this.
  Tween Custom(std::unique_ptr<Tweener> tweener, double duration, const void* target);

  // Stops every tween of [target] (with [complete]: jumps them to the end first). Returns how
  // many were stopped.
  int KillTweensOf(const void* target, bool complete = false);
  bool IsTweening(const void* target) const;
  void KillAll(bool complete = false);
  // Tweens not yet finished or killed.
  std::size_t ActiveCount() const;

  // Called by the world: scaled and unscaled tweens once per frame, fixed ones per fixed step.
  void Update(double deltaTime, double unscaledDeltaTime);
  void FixedStep(double fixedDeltaTime);

 private:
  Tween Add(std::unique_ptr<Tweener> tweener, double duration, const void* target);
  void StepAll(UpdateMode mode, double dt);
  void Compact();

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  std::vector<std::shared_ptr<detail::TweenState>> pending_;
  double unscaledDt_ = 0;
  int stepping_ = 0;
  bool anyFinished_ = false;
};

}  // namespace engine
