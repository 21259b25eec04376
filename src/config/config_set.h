// A named set of configuration items (a "config NAME" section), or the global set of the lines
// outside any section. A set included by a "set NAME" line is the same object as the named set.
#pragma once

#include "config/config_item.h"

#include <string>
#include <vector>

class ConfigSet : public ConfigItem {
 public:
  explicit ConfigSet(std::string name) : Name(std::move(name)) {}

  std::string Name;
  std::vector<ConfigItemPtr> Patches;

  void Apply() override;
  std::string Dump(int tabs, bool expandPatches = false) const override;
  size_t ExpandedCount() const override { return expanded_; }
  int Depth() const override { return depth_; }

  // Appends [item], keeping the flattened size and depth up to date.
  void Add(ConfigItemPtr item);

 private:
  size_t expanded_ = 1;
  int depth_ = 1;
};
