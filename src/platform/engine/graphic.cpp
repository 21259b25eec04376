/*
 * Looks the RectTransform up on each call; nothing is cached here.
 */
#include "platform/engine/graphic.h"

#include "platform/engine/rect_transform.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const {
  return GetComponent<RectTransform>();
}

}  // namespace engine
