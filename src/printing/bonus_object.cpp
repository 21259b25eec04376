/*
 * Carries one bonus from its template to its grant. SetFrom fills the object, Start sends it along
 * a random path, and either the path ends and the object is destroyed, or a tap hands its data to
 * Take. Take works on a template alone, which lets the circular badge use it without any
 * BonusObject.
 */
#include "printing/bonus_object.h"

#include "economy/ads_port.h"
#include "economy/idle_hud.h"
#include "economy/idle_manager_base.h"
#include "economy/tracking_port.h"
#include "platform/engine/world.h"
#include "platform/random.h"
#include "printing/bonus_layer.h"

void BonusObject::SetFrom(const BonusTemplate& data) {
  BonusId = data.BonusId;
  PopupImage = data.PopupImage;
  CircleBonusImage = data.CircleBonusImage;
  PopUpTitle = data.PopUpTitle;
  popUpDescription = data.popUpDescription;
  RequireAd = data.RequireAd;
  AlwaysShowConfirmPopup = data.AlwaysShowConfirmPopup;
  BonusDuration = data.BonusDuration;
  CircleBonus = data.CircleBonus;
  Odds = data.Odds;
}

// The reverse of SetFrom; a field missing in either one is lost between the template and the
// grant.
BonusTemplate BonusObject::Data() const {
  BonusTemplate t;
  t.BonusId = BonusId;
  t.PopupImage = PopupImage;
  t.CircleBonusImage = CircleBonusImage;
  t.PopUpTitle = PopUpTitle;
  t.popUpDescription = popUpDescription;
  t.RequireAd = RequireAd;
  t.AlwaysShowConfirmPopup = AlwaysShowConfirmPopup;
  t.BonusDuration = BonusDuration;
  t.CircleBonus = CircleBonus;
  t.Odds = Odds;
  return t;
}

std::vector<engine::Vector3> BonusObject::FlightPath() {
  platform::Random& random = platform::Random::Shared();
  auto edge = [&random] {
    float x = random.Range(0.0f, 1.0f) < 0.5f ? -13.0f : 13.0f;
    return engine::Vector3{x, random.Range(-5.0f, 5.0f), 4};
  };
  // One edge point, four inner points and another edge point make six. Both edges pick their side
  // independently, so a flight may leave on the side it came from.
  std::vector<engine::Vector3> points{edge()};
  for (int i = 0; i < 4; ++i)
    points.push_back({random.Range(-8.0f, 8.0f), random.Range(-8.0f, 8.0f), 4});
  points.push_back(edge());
  return points;
}

void BonusObject::Start() {
  std::vector<engine::Vector3> path = FlightPath();
  engine::Transform* layer = GetTransform().Parent();
  // The points are in layer coordinates while the tween runs in world space, so they are converted
  // first; without a parent they are used as they are.
  for (engine::Vector3& p : path)
    if (layer) p = layer->TransformPoint(p);
  GetTransform().SetPosition(path.front());
  IdleManagerBase* manager = IdleManagerBase::Instance();
  double duration = manager ? manager->TakeBonusDuration : 25;
  engine::Handle<BonusObject> self(this);
  // The object already stands on the first of the six points, so the tween gets the other five.
  _flight = GetWorld()
                .Tweens()
                .Path(Owner(), std::vector<engine::Vector3>(path.begin() + 1, path.end()), duration,
                      engine::PathSpace::World, 10)
                .SetEase(engine::Ease::InOutQuad)
                .SetUnscaled()
                .OnComplete([self] {
                  // The handle reads as null if the bonus was destroyed before the tween
                  // completed.
                  if (!self) return;
                  self->Owner().SetActive(false);  // gone from the layer's count at once
                  self->GetWorld().Destroy(&self->Owner());
                  if (BonusLayer* layer = BonusLayer::Instance()) layer->UpdateVisibility();
                });
}

void BonusObject::OnTapped() {
  _flight.Kill();
  // The data is copied before the object is destroyed, because Take and its callback need it
  // afterwards.
  BonusTemplate data = Data();
  Owner().SetActive(false);
  GetWorld().Destroy(&Owner());
  Take(data, "flying");
}

void BonusObject::TakeBonus(const std::string& mode) {
  Take(Data(), mode);
}

void BonusObject::Take(const BonusTemplate& bonus, const std::string& mode) {
  TrackingPort::Log("BonusClicked", std::nullopt, {{"id", bonus.BonusId}, {"mode", mode}});
  IdleManagerBase* manager = IdleManagerBase::Instance();
  const std::string id = bonus.BonusId;
  // An ad may finish long after this call, so the callback keeps its own copy of the id and looks
  // the manager up again. A refused or failed ad grants nothing.
  auto grant = [id](bool ok) {
    if (!ok) return;
    if (IdleManagerBase* m = IdleManagerBase::Instance()) m->TriggerBonus(id);
  };
  if (!bonus.RequireAd || (manager && manager->UseFriendlyPopUps)) {
    grant(true);
  } else {
    AdsPort* ads = AdsPort::Instance();
    bool videoReady = ads != nullptr && ads->IsRewardedAdAvailable();
    // A bonus that requires an ad goes to the popup if no video is ready or if it always wants
    // confirmation. Otherwise the video starts directly, and ads cannot be null there because
    // videoReady implies it.
    if (!videoReady || bonus.AlwaysShowConfirmPopup) {
      if (IdleHud* hud = IdleHud::Instance())
        hud->ShowAdPopup(bonus.PopupImage, id + "Popup", grant);
    } else {
      ads->ShowRewarded(id, grant);
    }
  }
  if (BonusLayer* layer = BonusLayer::Instance()) layer->UpdateVisibility();
}
