// A marker component: a renderer on an object carrying it never gets a mesh collider when a
// model is prepared for printing, so the row search passes through that geometry (decorations,
// supports drawn but not printed).
#pragma once

#include "platform/engine/component.h"

class ExcludeFromDetection : public engine::Component {
 public:
  std::string_view TypeName() const override { return "ExcludeFromDetection"; }
};
