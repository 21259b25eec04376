// One upgrade in an upgrades popup: icon, name, description, level, the fill bar of its
// progress, and the purchase button paying in its scene's cash, or the video button for an ad
// upgrade. A requirement that blocks the next level locks the line and names what it waits for.
#pragma once

#include "economy/upgrade_setting.h"
#include "ui/ad_button.h"
#include "ui/purchase_button.h"

class UpgradePopUpLine : public engine::Component {
 public:
  engine::Handle<engine::Image> Icon, CurrencyImage, Fill, Fill2, LockedImage;
  engine::Handle<engine::Text> NameText, DescriptionText, LevelText, RequirementText;
  engine::Handle<engine::SceneObject> BoostArrow, FillBarRoot, LockedButton;
  engine::Handle<AdButton> VideoButton;
  engine::Handle<PurchaseButton> ButtonUpgrade;

  // A line named "UpgradePopUpLine<upgrade>" under [content].
  static UpgradePopUpLine* Create(engine::SceneObject& content, int upgrade, float y);

  void Init(int scene, int upgrade, bool ad);
  int UpgradeIndex() const { return upgradeIndex_; }
  bool IsAdUpgrade() const { return isAdUpgrade_; }
  void Refresh();

 protected:
  void Update() override { Refresh(); }

 private:
  void OnUpgrade();

  int sceneIndex_ = 0;
  int upgradeIndex_ = 0;
  float fillValue_ = -1;
  bool isAdUpgrade_ = false;
};
