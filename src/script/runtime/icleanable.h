// Syntax-tree nodes that keep references for the length of one script run register themselves
// with ScriptContext::AddToCLeanupList; the run calls Cleanup() on each when it ends.
#pragma once

namespace qob {

class ICleanable {
 public:
  virtual ~ICleanable() = default;
  virtual void Cleanup() = 0;
};

}  // namespace qob
