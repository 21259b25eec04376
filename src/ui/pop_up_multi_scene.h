// The printers list: one line per scene template, in order; the bar of all printers' upgrade
// progress. Closing remembers the printer whose early unlock the player passed over.
#pragma once

#include "ui/pop_up.h"
#include "ui/scene_line_pop_up.h"

#include <vector>

class PopUpMultiScene : public PopUp {
 public:
  static constexpr float kLineHeight = 240;

  engine::Handle<engine::SceneObject> Content, BarRoot;
  engine::Handle<engine::Image> BarFill;
  std::vector<engine::Handle<SceneLinePopUp>> SceneLines;

  static PopUpMultiScene* Create(engine::SceneObject& popUpRoot);

  void Init();
  void Show();
  void Close() override;

 protected:
  void Update() override;
};
