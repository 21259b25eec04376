/*
 * Applies and prints the panel's items in list order.
 */
#include "config/config_panel.h"

void ConfigPanel::Apply() {
  for (const ConfigItemPtr& item : Patches) item->Apply();
}

std::string ConfigPanel::Dump(int tabs, bool expandPatches) const {
  std::string out = std::string(static_cast<size_t>(tabs) * 2, ' ') + "panel " + Name + ":\n";
  for (const ConfigItemPtr& item : Patches) out += item->Dump(tabs + 1, expandPatches);
  return out;
}

void ConfigPanel::Add(ConfigItemPtr item) {
  // Must precede the move below, after which item may no longer point at anything.
  expanded_ += item->ExpandedCount();
  Patches.push_back(std::move(item));
}
