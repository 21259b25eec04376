// Particles simulated on the CPU: emitted at the object's world position into a cone around its
// forward axis, moving in world space, fading out over their lifetime. rateOverTime is
// particles per second while emitting; Emit(n) bursts. The renderer draws Particles() as
// camera-facing quads. Uses its own seeded generator, so runs repeat exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

struct Particle {
  Vector3 position;
  Vector3 velocity;
  Color color;
  float size;
  float age;
  float lifetime;
};

class ParticleEmitter : public Component {
 public:
  float rateOverTime = 10;  // particles per second
  Color startColor = Color::White();
  float startLifetime = 1;  // seconds
  float startSpeed = 5;     // units per second
  float startSize = 0.1f;   // units
  float coneAngle = 25;     // degrees around forward
  Vector3 gravity;          // units per second²
  int maxParticles = 1000;
  bool emitting = true;
  bool useUnscaledTime = false;
  std::uint32_t seed = 1;

  void Play() { emitting = true; }
  // Stops emitting; live particles finish their lives.
  void Stop() { emitting = false; }
  void Clear() { particles_.clear(); }
  void Emit(int count);
  const std::vector<Particle>& Particles() const { return particles_; }
  // Advances the simulation by [dt] seconds (Update does this with the frame's time).
  void Simulate(float dt);

 protected:
  void Update() override;

 private:
  float NextRandom();
  std::vector<Particle> particles_;
  float emitDebt_ = 0;
  std::uint32_t state_ = 0;
};

}  // namespace engine
