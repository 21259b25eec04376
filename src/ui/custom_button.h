// The game's button: a background, an optional label and pictures, all coloured from the
// palette by whether the button is clickable, and a click event raised on pointer release.
//
// Invariant: the button's pointer trigger is enabled exactly when the button is clickable, so a
// button that is not clickable ignores touches (they fall through to whatever lies under it).
// A click with no listener does nothing at all: no haptic, no save.
//
// The base of the video (ad) button and of the purchase buttons. Main thread only.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event_trigger.h"
#include "platform/engine/image.h"
#include "platform/engine/shadow.h"
#include "platform/engine/text.h"
#include "ui/button_event.h"
#include "ui/color_id.h"

#include <string>
#include <vector>

class CustomButton : public engine::Component {
 public:
  engine::Handle<engine::Text> LabelText;
  // Pictures tinted with the text colour.
  std::vector<engine::Handle<engine::Image>> imagesToDeActivate;
  // Explicit background; the button's own image when not set.
  engine::Handle<engine::Image> ButtonImage;
  ButtonEvent OnButtonClicked;

  bool IsClickable() const { return _IsClickable; }
  // A change refreshes the colours and the trigger.
  void SetIsClickable(bool clickable);

  // Sets the label text.
  void Init(const std::string& label);
  // Colours from the palette, then the trigger's enabled state.
  virtual void Refresh();
  // Pointer release: light haptic, the click event, then a save; nothing without listeners.
  virtual void OnClick();
  // Pointer press: nothing by default.
  virtual void OnButtonDown() {}
  // The trigger takes touches exactly while the button is clickable.
  void UpdateTrigger();

  ColorId ActiveColor() const { return _activeColor; }
  ColorId UnactiveColor() const { return _unactiveColor; }
  ColorId ActiveBevelColor() const { return _activeBevelColor; }
  ColorId UnactiveBevelColor() const { return _unactiveBevelColor; }
  engine::Image* BackgroundImage() const { return _bgImage.Get(); }

  void RemapReferences(const engine::ReferenceMap& map) override;

 protected:
  // The creation hook: background, trigger and its two entries.
  void Awake() override;
  // Raises the click the way a plain button does (used by subclasses that gate the click).
  void PlainClick();

  engine::Handle<engine::Image> _bgImage;
  engine::Handle<engine::EventTrigger> _eventTrigger;
  ColorId _activeColor = ColorId::NeutralButton;
  ColorId _unactiveColor = ColorId::ButtonInactive;
  ColorId _activeBevelColor = ColorId::NeutralButtonBevel;
  ColorId _unactiveBevelColor = ColorId::ButtonBevelInactive;
  // The label and its pictures; purchase buttons have texts of their own colours.
  ColorId _activeTextColor = ColorId::ButtonTextActive;
  ColorId _unactiveTextColor = ColorId::ButtonTextInactive;
  bool _IsClickable = true;
};
