// A QobScript source compiled once into a syntax tree and run any number of times in a
// ScriptContext. Compilation failures raise ScriptError "Failed Parsing script" or "Failed
// Building Script AST" (inner error attached); syntax errors only log warnings and the script
// compiles with the broken parts absent.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/ast/ast_node.h"
#include "script/runtime/compile_options.h"

namespace antlr4 {
class ParserRuleContext;
}

namespace qob {

class ScriptContext;

// A syntax error met while compiling: where it is (line from 1, column from 1 in UTF-16 units)
// and the game's warning text for it.
struct SyntaxIssue {
  size_t line = 0;
  size_t column = 0;
  std::string text;
};

class Script {
 public:
  // Compiles at once unless [options] has LastMinute.
  explicit Script(std::string script, CompileOptions options = CompileOptions::Default);

  // Builds the tree; nothing when built already or when the source was released.
  void Compile();
  // Runs in [context] (the global context when null): compiles if needed, evaluates, resets the
  // root context's flow control and cleans up. Evaluation errors propagate unchanged.
  void Run(ScriptContext* context = nullptr);
  // Parse-tree dump: a line per rule with more than one child (every rule when Verbose), a line
  // per token, children indented by 4 below a rule that wrote a line.
  void DumpAST(antlr4::ParserRuleContext* ctx, std::ostream& writer, int indentLevel) const;

  const ASTNodePtr& rootNode() const { return _rootNode; }
  // The syntax errors of the last compilation, in tree order (the warnings it logged).
  const std::vector<SyntaxIssue>& syntaxErrors() const { return _syntaxErrors; }
  bool hasSource() const { return _sourceCode.has_value(); }

 private:
  std::optional<std::string> _sourceCode;  // released once the tree is built
  CompileOptions _options;
  ASTNodePtr _rootNode;
  std::vector<SyntaxIssue> _syntaxErrors;
};

}  // namespace qob
