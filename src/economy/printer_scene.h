// The printer game's scene: its gain rate is measured, not fixed. The live scene answers the
// manager's average nominal gain, another scene the rate stored in its save when it was left,
// a locked scene 0.
#pragma once

#include "economy/idle_scene.h"

class PrinterScene : public IdleScene {
 public:
  PrinterScene() = default;
  PrinterScene(const PrinterScene&) = default;

  std::unique_ptr<IdleScene> Clone() const override;
  HugeNumber GetBonusPerSecond() override;
  using IdleScene::GetBonusPerSecond;
};
