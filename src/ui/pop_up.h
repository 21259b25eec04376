// The base of every popup: a component on an interface object that is shown by activating the
// object and hidden by deactivating it. While shown it is registered with the HUD, which is how
// the game knows a popup is open and which one the back key closes.
//
// Also the pieces every reward popup shares: the video status line, and the chain that may
// follow a reward (the rating question, else an interstitial after a plain close).
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/text.h"

#include <string>

class CustomButton;

class PopUp : public engine::Component {
 public:
  // The platform's back action; closes by default.
  virtual void CloseWithBackButton() { Close(); }
  // Hides the popup when CanBeClosed().
  virtual void Close();
  // Outside a tutorial always true. During a tutorial step: with a target object, only when
  // that object lies inside this popup; else with a button target, only when that button does
  // not; else only when the popup holds nothing for the step's target upgrade.
  virtual bool CanBeClosed() const;
  // Whether this popup offers the upgrade [upgradeIdx] (the upgrades popup does).
  virtual bool HoldsUpgrade(int /*upgradeIdx*/) const { return false; }

  bool IsShown() const;

  // "" when a rewarded video is ready, "Waiting for video." when the device has a network,
  // "Internet required." otherwise.
  static std::string VideoStatusText();
  // After a reward: nothing in a tutorial; else the rating question when it opens; else, only
  // for a plain close with [withInterstitial], an interstitial under [trackingID].
  static void AfterReward(const std::string& trackingID, bool plainClose, bool withInterstitial);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Shows the popup object (registering it through OnEnable).
  void ShowPopUp();
  void HidePopUp();
  // A close control named "CloseButton" at [position] of [o] that calls Close().
  CustomButton* AddCloseButton(engine::SceneObject& o, engine::Vector2 position);
  // A dimmer that catches presses over the whole screen and a panel of [panelSize]: the
  // popup object [name] under [popUpRoot], hidden.
  static engine::SceneObject* MakeFrame(engine::SceneObject& popUpRoot, const std::string& name,
                                        engine::Vector2 panelSize);
  // The panel "Panel" of [frame] centred on [centre], behind everything [frame] holds, so
  // texts and buttons never float on the dimmer.
  static engine::SceneObject* AddPanel(engine::SceneObject& frame, engine::Vector2 centre,
                                       engine::Vector2 size);
  // Writes VideoStatusText() into [status] (when set).
  static void WriteVideoStatus(const engine::Handle<engine::Text>& status);
};
