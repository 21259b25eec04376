// An outline drawn behind an image: a copy of its sprite, slightly larger, in OutlineColor
// through the outline material, made at creation as the image's first sibling. An image of
// zero width gets no outline (its grown width would divide by zero).
//
// The engine's interface images draw with their tint only, so the outline image is tinted with
// OutlineColor and the material copy (its "_Color" set) is kept here for renderers that use it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/image.h"
#include "platform/engine/material.h"

#include <memory>
#include <string>

class UIOutline : public engine::Component {
 public:
  std::shared_ptr<engine::Material> UIOutlineMAT;
  float Size = 5;
  engine::Color OutlineColor = engine::Color::Black();
  bool Symetric = true;

  void CreateOutline();
  void DeleteOutline();
  engine::Image* Outline() const { return _outline.Get(); }
  const std::shared_ptr<engine::Material>& OutlineMaterial() const { return _material; }

 protected:
  void Start() override { CreateOutline(); }

 private:
  engine::Handle<engine::Image> _imageToOutline, _outline;
  std::string _cashedSpriteToOutline;
  std::shared_ptr<engine::Material> _material;
};
