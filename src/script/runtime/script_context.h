// A script world: the root execution context in which scripts run and keep their top-level
// variables, plus three process-wide tables shared by every script: the global context (where
// configuration code, patches and event callbacks run), the using table that maps short type
// names to full paths, and the cleanup list of nodes that hold references during one run.
//
// Main thread only: nothing here is synchronised.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qob {

class ExecutionContext;
class ICleanable;
class ScriptValue;

// One test of a test file as RunTests saw it (the log carries the same lines).
struct ScriptTestRecord {
  size_t line = 0;  // line of its EXPECT in the file, from 1
  bool passed = false;
  std::string verdict;                    // "Test OK" or the "Test Failed ..." text
  std::vector<std::string> syntaxErrors;  // "LINE:COLUMN: warning text", file lines
};

// What RunTests saw; the log carries the per-test lines.
struct ScriptTestSummary {
  int passed = 0;
  int failed = 0;
  std::vector<ScriptTestRecord> tests;
};

class ScriptContext {
 public:
  ScriptContext();
  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  // The one process-wide context, created on first use (and the using table with it).
  static ScriptContext& GlobalContext();

  // The root context's variable of that name, or null.
  ScriptValue GetVariable(const std::string& identifier) const;
  // Clears break, continue and return of the root context.
  void ResetFlowControl();
  ExecutionContext& RootContext() { return *_context; }

  // Registers [fullClassPath] under the text after its last "." (the whole path when it has
  // none), replacing an earlier entry of that short name. Lasts for the process.
  static void AddUsing(const std::string& fullClassPath);
  // The full path registered for [shortName], or [shortName] unchanged.
  static std::string ResolveUsing(const std::string& shortName);
  // Empties the table, then registers DefaultUsings in order.
  static void ResetUsings();
  static const std::vector<std::string>& DefaultUsings();
  // Changes whenever the using table changes (never 0), so resolved names can be cached.
  static uint64_t UsingsVersion();

  static void AddToCLeanupList(ICleanable* cleanable);
  // A node that dies leaves the list (a failed run skips the cleanup that would empty it).
  static void RemoveFromCleanupList(ICleanable* cleanable);
  // Cleanup() on every registered node, then empties the list.
  static void CleanupReferences();

  // Runs a test file: script lines accumulate until a line starting with EXPECT "text" closes
  // a test, which compiles and runs the buffer here and compares "$result" with the text. Each
  // test logs "Test OK" or a "Test Failed ..." error. A malformed EXPECT line stops the run with
  // an error.
  // [freshResult]: every test starts with "$result" null, so a test that never sets it fails
  // instead of being judged by the result the test before it left (what the command-line
  // runner does; the in-game command keeps the shared result its shipped file relies on).
  ScriptTestSummary RunTests(const std::string& scripts, bool freshResult = false);

 private:
  std::unique_ptr<ExecutionContext> _context;
};

}  // namespace qob
