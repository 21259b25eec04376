// Clips the UI under its object to the object's rectangle: descendants are drawn only inside it
// and catch presses only there (a scroll view's viewport, so items scrolled out of sight cannot
// be pressed). Needs a RectTransform on the same object; without one it clips nothing.
#pragma once

#include "platform/engine/component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
