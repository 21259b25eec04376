/*
 * Simulates particles frame by frame. Update picks scaled or unscaled time and hands it to
 * Simulate, which ages and moves the live particles, removes the expired ones, then emits new
 * ones.
 */
#include "platform/engine/particle_emitter.h"

#include <cmath>
#include <numbers>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace engine {

float ParticleEmitter::NextRandom() {
  // Xorshift would stay at zero forever, so a zero seed becomes 1.
  if (state_ == 0) state_ = seed ? seed : 1;
  // xorshift32: small, fast and repeatable across platforms.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits fit a float exactly, giving a value in [0, 1).
  return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::Emit(int count) {
  const Transform& t = GetTransform();
  Vector3 origin = t.Position();
  Quaternion rot = t.Rotation();
  float cone = coneAngle * std::numbers::pi_v<float> / 180;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // A direction in the cone around forward.
    float theta = cone * std::sqrt(NextRandom());
    float phi = 2 * std::numbers::pi_v<float> * NextRandom();
    Vector3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                  std::cos(theta)};
    particles_.push_back(
        {origin, rot * local * startSpeed, startColor, startSize, 0, startLifetime});
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
    p.color.a = startColor.a * (1 - (life > 1 ? 1 : life));
  }
  // Removing before emitting frees room under maxParticles, and new particles are not aged until
  // the next step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (emitting && rateOverTime > 0) {
    emitDebt_ += rateOverTime * dt;
    // A hair of slack, so 30 per second over ten 0.01 s frames makes 3, not 2.999….
    int n = static_cast<int>(emitDebt_ + 1e-4f);
    // The fraction carries over: 10 per second over 0.25 s owes 2.5, emits 2 and keeps 0.5.
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
}

void ParticleEmitter::Update() {
  const TimeInfo& t = GetWorld().Time();
  Simulate(static_cast<float>(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

}  // namespace engine
