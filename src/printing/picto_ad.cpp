/*
 * Builds the pictogram as two textured quads under a bonus model, then settles its picture and
 * visibility once in Start. AttachTo fills PictoRenderers in the order Start relies on: badge
 * first, picture second. Start reads the running game manager and the enclosing BonusObject, so
 * the model must sit at or below that object by then.
 */
#include "printing/picto_ad.h"

#include "platform/engine/mesh.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "printing/bonus_object.h"
#include "printing/game_manager.h"

#include <memory>
#include <string>

namespace {

// A quad of [size] units facing the bonus camera (which looks along +z), showing [sprite].
engine::MeshRenderer* AddSpriteQuad(engine::SceneObject& parent, const std::string& name,
                                    const std::string& sprite, engine::Vector3 localPosition,
                                    float size) {
  engine::SceneObject* quad = parent.GetWorld().CreateObject(name, &parent);
  quad->SetLayer(parent.Layer());
  quad->GetTransform().SetLocalPosition(localPosition);
  // Turns the flat plane upright, its upper side towards -z, where the camera stands.
  quad->GetTransform().SetLocalEulerAngles({-90, 0, 0});
  auto* renderer = quad->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::Plane(size, size);
  auto material = std::make_shared<engine::Material>("Sprite", name);
  material->SetTexture(PictoAd::kSpriteTexture, sprite);
  renderer->SetMaterial(std::move(material));
  return renderer;
}

void ShowSprite(engine::MeshRenderer& renderer, const Picture& sprite) {
  // A renderer without a material gets a fresh one, so the texture always has a place to go.
  std::shared_ptr<engine::Material> own = renderer.GetMaterial()
                                              ? renderer.GetMaterial()->Copy()
                                              : std::make_shared<engine::Material>("Sprite");
  own->SetTexture(PictoAd::kSpriteTexture, sprite);
  renderer.SetMaterial(std::move(own));
}

}  // namespace

PictoAd* PictoAd::AttachTo(engine::SceneObject& bonusModel) {
  engine::SceneObject* root = bonusModel.GetWorld().CreateObject("PictoAd", &bonusModel);
  root->SetLayer(bonusModel.Layer());
  // In front of the body (towards the camera) at its upper right, so the body never hides it.
  root->GetTransform().SetLocalPosition({1.1f, 1.1f, -1.3f});
  auto* picto = root->AddComponent<PictoAd>();
  picto->PictoRenderers.emplace_back(AddSpriteQuad(*root, "Badge", "circle", {0, 0, 0}, 1.2f));
  // The camera looks along +z, so the offset of -0.05 puts the picture just in front of the badge.
  picto->PictoRenderers.emplace_back(
      AddSpriteQuad(*root, "Picto", picto->ClassicSprite, {0, 0, -0.05f}, 0.9f));
  return picto;
}

void PictoAd::Start() {
  GameManager* gm = GameManager::Current();
  // Without a running manager the classic picture is chosen and the pictogram stays hidden.
  const bool alternative = gm != nullptr && gm->UseAlternativePictoAd;
  if (PictoRenderers.size() > 1 && PictoRenderers[1])
    ShowSprite(*PictoRenderers[1], alternative ? AlternativeSprite : ClassicSprite);
  const BonusObject* bonus = Owner().GetComponentInParent<BonusObject>();
  const bool visible =
      gm != nullptr && gm->ShowPictoAdOn3DBonus && bonus != nullptr && bonus->RequireAd;
  // Badge and picture are switched together, so neither shows alone.
  for (const engine::Handle<engine::MeshRenderer>& renderer : PictoRenderers)
    if (renderer) renderer->SetEnabled(visible);
}
