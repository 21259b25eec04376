/*
 * Derived from the object's transform on each call, not stored.
 */
#include "platform/engine/light.h"

#include "platform/engine/scene_object.h"

namespace engine {

Vector3 Light::Direction() const {
  return GetTransform().Forward();
}

}  // namespace engine
