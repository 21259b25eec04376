// The "video" pictogram on a flying 3D bonus: it tells the player that taking this bonus plays
// a rewarded video. Before its first frame it picks its picture (the alternative one when the
// printer game's manager asks for it) and shows itself only when the manager shows ad pictures
// on 3D bonuses and the enclosing bonus requires an ad.
//
// The engine draws sprites in 3D as quads: a sprite renderer here is a MeshRenderer whose
// material names the sprite in its "_MainTex" texture. Each renderer is given its own material
// before the picture is set, since copies of a bonus share their template's materials.
#pragma once

#include "economy/picture.h"
#include "platform/engine/component.h"
#include "platform/engine/mesh_renderer.h"
#include "platform/engine/object.h"

#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

class PictoAd : public engine::Component {
 public:
  // At least two: the first is the badge behind the picture, the second shows the picture.
  std::vector<engine::Handle<engine::MeshRenderer>> PictoRenderers;
  Picture ClassicSprite = "video";
  Picture AlternativeSprite = "video_new";

  // The material value that names a renderer's sprite.
  static constexpr std::string_view kSpriteTexture = "_MainTex";

  std::string_view TypeName() const override { return "PictoAd"; }
  void RemapReferences(const engine::ReferenceMap& map) override { map.Remap(PictoRenderers); }

  // Puts the pictogram (a badge and a picture, two quads facing the bonus camera) on a flying
  // bonus model, in the corner of its body.
  static PictoAd* AttachTo(engine::SceneObject& bonusModel);

 protected:
  void Start() override;
};
