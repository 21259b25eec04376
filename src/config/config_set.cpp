/*
 * Applies and prints the items in list order.
 */
#include "config/config_set.h"

#include <algorithm>

void ConfigSet::Apply() {
  for (const ConfigItemPtr& item : Patches) item->Apply();
}

std::string ConfigSet::Dump(int tabs, bool expandPatches) const {
  std::string out = Indent(tabs) + "config " + Name + ":\n";
  for (const ConfigItemPtr& item : Patches) out += item->Dump(tabs + 1, expandPatches);
  return out;
}

void ConfigSet::Add(ConfigItemPtr item) {
  expanded_ += item->ExpandedCount();
  // One more than the deepest item: items of depth 1 and 3 give 4.
  depth_ = std::max(depth_, item->Depth() + 1);
  Patches.push_back(std::move(item));
}
