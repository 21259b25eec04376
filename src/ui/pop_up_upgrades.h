// The upgrades list of a tappable scene area, made fresh for each opening and destroyed when
// closed: one line per upgrade index given (indices outside the upgrade list are skipped, and
// ad upgrades are left out while a tutorial runs), each shown once its upgrade is ready to
// appear. Closing asks for an interstitial and refreshes the scene's elements.
#pragma once

#include "economy/alternative_upgrade_display.h"
#include "ui/pop_up.h"
#include "ui/upgrade_pop_up_line.h"

#include <string>
#include <vector>

class PopUpUpgrades : public PopUp {
 public:
  static constexpr float kLineHeight = 240;

  engine::Handle<engine::Text> Title;
  engine::Handle<engine::SceneObject> Content;
  std::vector<engine::Handle<UpgradePopUpLine>> UpgradesPopUpLines;
  std::vector<int> ShownIndices;

  // A new, hidden upgrades popup named "PopUpUpgrades" under [popUpRoot].
  static PopUpUpgrades* Create(engine::SceneObject& popUpRoot);

  void Show(const std::vector<int>& upgradeIndices, const std::string& title,
            const std::vector<AlternativeUpgradeDisplay>& alt);
  void Close() override;
  bool HoldsUpgrade(int upgradeIdx) const override;

 protected:
  void Update() override;
};
