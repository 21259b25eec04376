// One patch line: a QobScript assignment to a live value ("Economy.Upgrades[0].BaseCost = 5").
// Its code is rewritten (aliases, big-number literals) and compiled each time it is applied,
// so it sees every alias of the configuration, also those defined below it.
#pragma once

#include "config/config_item.h"

#include <string>

class ConfigPatch : public ConfigItem {
 public:
  explicit ConfigPatch(std::string patchCode) : PatchCode(std::move(patchCode)) {}

  std::string PatchCode;

  // Rewrites, compiles as an assignment and runs in the global script context; a failure is
  // logged as "CFG> Failed patching LINE\nMESSAGE".
  void Apply() override;
  std::string Dump(int tabs, bool expandPatches = false) const override;
};
