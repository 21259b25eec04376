// The two QobScript front ends against each other. Well-formed scripts are built by a
// hand-written lexer and parser, which hand everything they are unsure of to the generated
// parser; a tree the fast path builds differently from the generated one would change what a
// configuration means without a word. So for any bytes: when the fast path takes them, the
// generated parser must build the same tree (lines and literal types included), and a fast
// tree for text the generated parser refuses is a finding too.
#include "platform/engine/log.h"
#include "script/ast/script_parser.h"
#include "script/ast_dump.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script_fuzz_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The generated parser's detailed tree, or none when it does not build.
std::optional<std::string> Generated(const std::string& source, qob::ScriptStartRule rule) {
  try {
    qob::BuiltScript built = qob::ScriptParser::ParseAndBuild(
        source, rule, [](auto*) {}, qob::ScriptParser::ParsePath::GeneratedOnly);
    if (built.buildFailure || built.parserErrors > 0) return std::nullopt;
    return qob::DumpTree(built.root, true);
  } catch (const qob::ScriptError&) {
    return std::nullopt;
  }
}

void Compare(const std::string& source, qob::ScriptStartRule rule) {
  qob::ASTNodePtr fast;
  try {
    fast = qob::ScriptParser::TryFastBuild(source, rule);
  } catch (const qob::ScriptError&) {
    return;  // refused by a limit before either parser ran
  }
  // Both paths register the usings they read: each starts from the defaults.
  qob::ScriptContext::ResetUsings();
  if (!fast) return;
  const std::string fastTree = qob::DumpTree(fast, true);
  const std::optional<std::string> generated = Generated(source, rule);
  qob::ScriptContext::ResetUsings();
  if (generated && *generated == fastTree) return;
  std::fprintf(stderr, "the fast path built a different tree\nfast:      %s\ngenerated: %s\n",
               fastTree.c_str(), generated ? generated->c_str() : "<refused>");
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  Compare(source, qob::ScriptStartRule::StatementList);
  Compare(source, qob::ScriptStartRule::Assignment);
  return 0;
}
