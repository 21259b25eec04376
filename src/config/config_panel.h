// An A/B test panel: a name, the odds of drawing it for a new player, and the items applied
// to the players in it. Not an item itself: panels are never included anywhere.
#pragma once

#include "config/config_item.h"

#include <string>
#include <vector>

class ConfigPanel {
 public:
  explicit ConfigPanel(std::string name) : Name(std::move(name)) {}

  std::string Name;
  float Odds = 100;
  std::vector<ConfigItemPtr> Patches;

  void Apply();
  std::string Dump(int tabs, bool expandPatches = false) const;

  void Add(ConfigItemPtr item);
  size_t ExpandedCount() const { return expanded_; }

 private:
  size_t expanded_ = 0;
};
