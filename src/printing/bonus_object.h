// A flying bonus: a copy of a bonus template that crosses the bonus layer on a random curve in
// TakeBonusDuration seconds of real time. Tapped, it is taken; at the end of its path the offer
// is lost. Taking a bonus (flying or from the circular badge) grants it at once, through the
// HUD's ad popup, or after a rewarded video, as the template and the manager's settings say;
// the grant itself is the manager's TriggerBonus.
#pragma once

#include "economy/bonus_template.h"
#include "economy/picture.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"

#include <string>
#include <vector>

class BonusObject : public engine::Component {
 public:
  std::string BonusId;
  Picture PopupImage;
  Picture CircleBonusImage;
  std::string PopUpTitle;
  std::string popUpDescription;
  bool RequireAd = true;
  bool AlwaysShowConfirmPopup = false;
  float BonusDuration = 0;
  bool CircleBonus = false;
  float Odds = 100;

  std::string_view TypeName() const override { return "BonusObject"; }
  // Takes the data of a template of the manager's BonusPrefabs.
  void SetFrom(const BonusTemplate& data);
  BonusTemplate Data() const;

  // The player took the bonus; [mode] is "flying" or "circle".
  virtual void TakeBonus(const std::string& mode);
  // A tap hit this flying bonus: it stops, goes, and is taken.
  void OnTapped();
  // What TakeBonus does for any template.
  static void Take(const BonusTemplate& bonus, const std::string& mode);

  // The six points of a flight at depth z = 4 (layer coordinates): a start and an end at
  // x = ±13 with y in [-5, 5], four inner points in [-8, 8]², drawn from the shared random.
  static std::vector<engine::Vector3> FlightPath();

 protected:
  void Start() override;

 private:
  engine::Tween _flight;
};
