// The base of everything a configuration section holds (patches, script blocks, run lines and
// included sets). Items are built by the parser and owned through shared pointers, because a
// set included by several sections is one object listed in each of them.
#pragma once

#include <memory>
#include <string>

class ConfigItem {
 public:
  virtual ~ConfigItem() = default;
  // Applies the item to the live game. Each item catches and logs its own failure, so the
  // items after it still apply.
  virtual void Apply() = 0;
  // The item's text dump at [tabs] levels of two-space indent, line end included. With
  // [expandPatches] a patch shows the code its Apply compiles instead of its line.
  virtual std::string Dump(int tabs, bool expandPatches = false) const = 0;

  // Items this one stands for when flattened (a set counts its whole contents), and the
  // nesting depth of sets below it: the parser refuses inclusions that would make applying or
  // dumping a section unbounded.
  virtual size_t ExpandedCount() const { return 1; }
  virtual int Depth() const { return 0; }

 protected:
  static std::string Indent(int tabs) { return std::string(static_cast<size_t>(tabs) * 2, ' '); }
};

using ConfigItemPtr = std::shared_ptr<ConfigItem>;
