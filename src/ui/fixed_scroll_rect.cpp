/*
 * Searches from the parent upwards, so the view cannot find itself.
 */
#include "ui/fixed_scroll_rect.h"

#include "platform/engine/scene_object.h"

void FixedScrollRect::Awake() {
  for (engine::SceneObject* o = Owner().Parent(); o != nullptr && !MainScroll; o = o->Parent())
    MainScroll = o->GetComponent<engine::ScrollRect>();
}
