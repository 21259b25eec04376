// The script world and the process-wide tables every script shares: the global context, the
// using table and the cleanup list. The tables are created on first use and deliberately never
// destroyed: event slots and hooks may hold script functions until the very end of the process.
#include "script/runtime/script_context.h"

#include "base/ascii.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/log.h"
#include "script/runtime/binding_test_types.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/icleanable.h"
#include "script/runtime/script.h"
#include "script/runtime/script_runtime_types.h"
#include "script/runtime/type_conversions.h"

namespace qob {

namespace {

// Hands out the raw table without filling it. A reader calls EnsureUsings first, or it could find
// the table empty before the defaults are in.
std::unordered_map<std::string, std::string>& UsingTable() {
  static auto* table = [] {
    auto* t = new std::unordered_map<std::string, std::string>();
    return t;
  }();
  return *table;
}

// Starts at 1, so a cache stamped 0 is stale from the beginning. The first fill takes it to 16:
// one step for the clear and one for each of the 14 defaults.
uint64_t usingsVersion = 1;

bool& UsingsReady() {
  static bool ready = false;
  return ready;
}

// The first use of the class fills the defaults and lets type resolution see the usings.
void EnsureUsings() {
  if (UsingsReady()) return;
  // Set before the fill, because ResetUsings calls AddUsing, which comes back here. With the flag
  // still false, that would recurse without end.
  UsingsReady() = true;
  TypeConversions::SetUsingResolver(&ScriptContext::ResolveUsing);
  ScriptContext::ResetUsings();
}

std::unordered_set<ICleanable*>& CleanupList() {
  static auto* list = new std::unordered_set<ICleanable*>();
  return *list;
}

}  // namespace

void EnsureRuntimeTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a call that re-enters from one of them returns at once.
  done = true;
  RegisterScriptEventType();
  RegisterScriptHookType();
  Test::RegisterTestTypes();
}

ScriptContext::ScriptContext() : _context(std::make_unique<ExecutionContext>(this)) {
  EnsureUsings();
  EnsureRuntimeTypes();
}

// Defined here because the header only forward-declares ExecutionContext, and destroying the
// unique_ptr needs the complete type.
ScriptContext::~ScriptContext() = default;

ScriptContext& ScriptContext::GlobalContext() {
  // Nothing the constructor reaches may call GlobalContext: re-entering a static while it is being
  // initialised is undefined behaviour.
  static ScriptContext* global = [] {
    auto* c = new ScriptContext();
    EnsureUsings();
    return c;
  }();
  return *global;
}

// A variable that does not exist and one that holds null look the same to the caller. The name is
// looked up as given, so RunTests passes "$result" with its dollar sign.
ScriptValue ScriptContext::GetVariable(const std::string& identifier) const {
  LocalVariable* v = _context->FindLocal(ExecutionContext::FindName(identifier));
  return v ? v->currentValue : ScriptValue();
}

void ScriptContext::ResetFlowControl() {
  _context->ResetFlowControl();
}

const std::vector<std::string>& ScriptContext::DefaultUsings() {
  static const std::vector<std::string> usings = {
      "System.Collections.Generic.List",
      "System.Collections.Generic.Dictionary",
      "System.Console",
      "System.Math",
      "System.Object",
      "QobScript.ScriptEvent",
      "QobScript.ScriptHook",
      "Engine.SceneObject",
      "Engine.Behaviour",
      "Engine.Vector4",
      "Engine.Vector3",
      "Engine.Vector2",
      "Engine.Debug",
      "Engine.Mathf",
  };
  return usings;
}

void ScriptContext::AddUsing(const std::string& fullClassPath) {
  EnsureUsings();
  // "System.Collections.Generic.List" is stored under "List". A key therefore holds no dot, and
  // ResolveUsing gives a dotted name back unchanged.
  size_t dot = fullClassPath.rfind('.');
  std::string shortName = dot == std::string::npos ? fullClassPath : fullClassPath.substr(dot + 1);
  UsingTable()[shortName] = fullClassPath;
  // Counts even when the entry is replaced by the same path, so caches may refresh without need
  // but do not miss a change.
  ++usingsVersion;
}

uint64_t ScriptContext::UsingsVersion() {
  return usingsVersion;
}

std::string ScriptContext::ResolveUsing(const std::string& shortName) {
  EnsureUsings();
  const auto& table = UsingTable();
  auto it = table.find(shortName);
  return it == table.end() ? shortName : it->second;
}

// Drops usings added since the last reset. If this is the first use of the table, the first
// AddUsing below runs a complete nested reset; the loop then stores the same entries again, which
// does no harm.
void ScriptContext::ResetUsings() {
  UsingTable().clear();
  ++usingsVersion;
  for (const std::string& path : DefaultUsings()) AddUsing(path);
}

// The set holds plain pointers and owns nothing. Adding a node twice still gives it one Cleanup,
// and the order of cleanup is unspecified.
void ScriptContext::AddToCLeanupList(ICleanable* cleanable) {
  CleanupList().insert(cleanable);
}

void ScriptContext::RemoveFromCleanupList(ICleanable* cleanable) {
  CleanupList().erase(cleanable);
}

void ScriptContext::CleanupReferences() {
  auto& list = CleanupList();
  // Cleanup may not add, but take the members out first so a reentrant run cannot invalidate
  // the walk.
  std::vector<ICleanable*> members(list.begin(), list.end());
  // Emptied before the walk, so a node that registers during a Cleanup stays listed for the next
  // run.
  list.clear();
  for (ICleanable* c : members) c->Cleanup();
}

ScriptTestSummary ScriptContext::RunTests(const std::string& scripts, bool freshResult) {
  ScriptTestSummary summary;
  std::string buffer;
  std::vector<size_t> bufferLines;  // the file line of each line in the buffer
  size_t pos = 0;
  size_t fileLine = 1;
  // The bound includes the end of the text: a file that ends in a line break gets one last pass
  // with an empty line, then pos moves past the size and the loop stops.
  while (pos <= scripts.size()) {
    size_t end = scripts.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = scripts.size();
    std::string line = scripts.substr(pos, end - pos);
    size_t lineNumber = fileLine;
    // "\r\n" is one line break; a lone "\r" or "\n" is one too.
    if (end < scripts.size() &&
        (scripts[end] == '\n' || end + 1 >= scripts.size() || scripts[end + 1] != '\n'))
      ++fileLine;
    pos = end + 1;
    // Empty lines stay out of the buffer, so its line numbers drift from the file's; bufferLines
    // keeps the way back.
    if (line.empty()) continue;
    std::string trimmed = std::string(base::TrimAscii(line));
    if (trimmed.rfind("EXPECT", 0) != 0) {
      buffer += line;
      buffer += '\n';
      bufferLines.push_back(lineNumber);
      continue;
    }
    size_t open = line.find('"');
    // The text ends at the second quote, with no escapes, and what follows is ignored. For EXPECT
    // "3.5" the quotes are at 7 and 11, so 3 characters are taken from 8.
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    // Thrown outside the try below, so it leaves RunTests, and the summary gathered so far is lost
    // with it.
    if (close == std::string::npos)
      throw ScriptError("Malformed test line, expected EXPECT \"result\": " + trimmed);
    std::string expected = line.substr(open + 1, close - open - 1);
    ScriptTestRecord record;
    record.line = lineNumber;
    // Only "$result" is reset; other top-level variables still carry over from one test to the
    // next.
    if (freshResult) {
      if (LocalVariable* previous = _context->FindLocal(ExecutionContext::FindName("$result")))
        previous->currentValue = ScriptValue();
    }
    auto fileLineOf = [&](size_t blockLine) {
      return blockLine >= 1 && blockLine <= bufferLines.size() ? bufferLines[blockLine - 1]
                                                               : lineNumber;
    };
    try {
      // Compiled inside the try, so a compile failure counts as a failed test. Syntax errors are
      // recorded before the run, which keeps them if the run throws, but they do not fail the test
      // by themselves.
      Script script(buffer, CompileOptions::Default);
      for (const SyntaxIssue& issue : script.syntaxErrors())
        record.syntaxErrors.push_back(std::to_string(fileLineOf(issue.line)) + ":" +
                                      std::to_string(issue.column) + ": " + issue.text);
      script.Run(this);
      ScriptValue result = GetVariable("$result");
      // A result that is not a string is reported as "null" and fails, even a number that would
      // print as expected.
      std::string got = result.IsString() ? result.AsString() : "null";
      // Applied to both sides, so "1,5" matches "1.5" and outer blanks do not matter. The verdict
      // shows the texts as they were.
      auto normalise = [](std::string s) {
        std::replace(s.begin(), s.end(), ',', '.');
        return std::string(base::TrimAscii(s));
      };
      if (result.IsString() && normalise(got) == normalise(expected)) {
        record.verdict = "Test OK";
        record.passed = true;
        engine::Log::Info(record.verdict);
        ++summary.passed;
      } else {
        record.verdict = "Test Failed " + expected + "\n Incorrect Output : " + got;
        engine::Log::Error(record.verdict);
        ++summary.failed;
      }
    } catch (const std::exception& e) {
      // The native stack of the failure is not kept; the chain of wrapped messages tells where
      // the script failed.
      std::string trace;
      if (auto* se = dynamic_cast<const ScriptError*>(&e)) trace = se->InnerMessage();
      record.verdict = "Test Failed " + expected + "\n" + e.what() + "\n" + trace;
      engine::Log::Error(record.verdict);
      ++summary.failed;
    }
    summary.tests.push_back(std::move(record));
    // Each test compiles just its own lines. Script lines after the last EXPECT are gathered but
    // not compiled or run.
    buffer.clear();
    bufferLines.clear();
  }
  return summary;
}

}  // namespace qob
