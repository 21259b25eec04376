// The configuration's path aliases and the rewrite of configuration code before it compiles:
// an alias at the head of a path ("Economy.Upgrades") is replaced by what it stands for, and a
// big-number literal in the precise form ("1.5#3") becomes HugeNumber.FromString("1.5#3").
//
// Invariants: the alias table keeps insertion order (it decides which of two overlapping
// names is tried first); the compiled alias pattern is built on the first rewrite after the
// table changed and reused until the next change. Alias names are inserted into the pattern
// escaped: a plain identifier reads the same, and a name with pattern characters in it matches
// itself instead of breaking every rewrite. Main thread only (static tables).
#pragma once

#include <string>
#include <utility>
#include <vector>

class ReflectionPatcher {
 public:
  // Stores [alias] → [substitutes] (a substitute starting with "/" becomes "@" + the rest, a
  // scene-object path), replacing an earlier alias of the same name.
  static void AddAlias(const std::string& alias, const std::string& substitutes);
  static void ClearAliases();
  // The rewrite: aliases outside string literals, repeated while a pass substitutes something,
  // at most 11 passes; then big-number literals when [hugeNumbersToCode]. With no alias at all
  // the text comes back unchanged, big numbers included.
  static std::string SubstitutesAliases(const std::string& str, bool hugeNumbersToCode);

  static const std::vector<std::pair<std::string, std::string>>& Aliases() { return _aliasses; }
  static constexpr int kMaxPasses = 11;

 private:
  static std::vector<std::pair<std::string, std::string>> _aliasses;
};
