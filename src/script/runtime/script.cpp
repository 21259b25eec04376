// Compiling a source once (parse, report syntax errors, build the tree) and running the tree in
// a script context's root execution context.
#include "script/runtime/script.h"

// The runtime headers trip -Wattributes on a forward declaration; they are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include <antlr4-runtime.h>
#pragma GCC diagnostic pop

#include <ostream>
#include <sstream>

#include "platform/engine/log.h"
#include "script/ast/build_ast_visitor.h"
#include "script/ast/script_parser.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_runtime_types.h"
#include "script/runtime/script_value.h"

namespace qob {

namespace {

bool IsBlank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

ScriptStartRule StartRule(CompileOptions options) {
  if (HasFlag(options, CompileOptions::Expression)) return ScriptStartRule::Expression;
  if (HasFlag(options, CompileOptions::Assignment)) return ScriptStartRule::Assignment;
  return ScriptStartRule::StatementList;
}

// One warning per error node, in tree order.
void LogErrorNode(antlr4::tree::ErrorNode* error, std::vector<SyntaxIssue>& issues) {
  antlr4::Token* token = error->getSymbol();
  SyntaxIssue issue{
      token->getLine(), token->getCharPositionInLine() + 1,
      "Script Syntex error line " + std::to_string(token->getLine()) + " " + error->getText()};
  engine::Log::Warning(issue.text);
  issues.push_back(std::move(issue));
}

// A parse whose parser reported errors but left no error node for them (a rule that gave up)
// logs nothing, as the game always has, but its first error is kept for the tools, so a check
// never takes a broken script for a clean one. Lexer errors alone are no syntax error: the
// character is skipped and nothing else follows from it.
void KeepFirstDiagnostic(const std::vector<SyntaxDiagnostic>& diagnostics,
                         std::vector<SyntaxIssue>& issues) {
  if (issues.empty() && !diagnostics.empty()) {
    const SyntaxDiagnostic& first = diagnostics.front();
    SyntaxIssue issue{
        first.line, first.column + 1,
        "Script Syntex error line " + std::to_string(first.line) + " " + first.message};
    issues.push_back(std::move(issue));
  }
}

}  // namespace

Script::Script(std::string script, CompileOptions options)
    : _sourceCode(std::move(script)), _options(options) {
  if (!HasFlag(_options, CompileOptions::LastMinute)) Compile();
}

void Script::Compile() {
  if (_rootNode || !_sourceCode) return;
  EnsureRuntimeTypes();
  if (IsBlank(*_sourceCode)) {
    _sourceCode.reset();
    return;
  }
  _syntaxErrors.clear();
  if (!HasFlag(_options, CompileOptions::DebugCompile)) {
    // Parsed and built a statement at a time, so the whole parse tree never exists at once.
    BuiltScript built;
    try {
      built = ScriptParser::ParseAndBuild(
          *_sourceCode, StartRule(_options),
          [this](antlr4::tree::ErrorNode* error) { LogErrorNode(error, _syntaxErrors); });
      if (built.parserErrors > 0) KeepFirstDiagnostic(built.diagnostics, _syntaxErrors);
    } catch (...) {
      throw ScriptError("Failed Parsing script", std::current_exception());
    }
    if (built.buildFailure) throw ScriptError("Failed Building Script AST", built.buildFailure);
    _rootNode = std::move(built.root);
    _sourceCode.reset();
    return;
  }
  // The dump needs the whole parse tree.
  std::unique_ptr<ParsedScript> parsed;
  try {
    parsed = ScriptParser::Parse(*_sourceCode, StartRule(_options));
    // The parser makes error nodes only while recovering from an error it reported, so a
    // parse without reported errors has none and the walk over the whole tree is skipped.
    if (parsed->tree() && parsed->parser().getNumberOfSyntaxErrors() > 0) {
      for (antlr4::tree::ErrorNode* error :
           BuildAstVisitor::FindChildren<antlr4::tree::ErrorNode>(parsed->tree())) {
        LogErrorNode(error, _syntaxErrors);
      }
      KeepFirstDiagnostic(parsed->diagnostics(), _syntaxErrors);
    }
  } catch (...) {
    throw ScriptError("Failed Parsing script", std::current_exception());
  }
  {
    std::ostringstream dump;
    DumpAST(parsed->tree(), dump, 0);
    engine::Log::Info(dump.str());
  }
  try {
    _rootNode = ScriptParser::BuildSyntaxTree(parsed->tree());
  } catch (...) {
    throw ScriptError("Failed Building Script AST", std::current_exception());
  }
  _sourceCode.reset();
}

void Script::DumpAST(antlr4::ParserRuleContext* ctx, std::ostream& writer, int indentLevel) const {
  if (!ctx) return;
  size_t n = ctx->children.size();
  if (n > 1 || HasFlag(_options, CompileOptions::Verbose)) {
    const auto& names = ScriptParser::RuleNames();
    size_t rule = ctx->getRuleIndex();
    writer << std::string(indentLevel, ' ') << (rule < names.size() ? names[rule] : "?") << '\n';
  }
  int childIndent = n < 2 ? indentLevel : indentLevel + 4;
  for (antlr4::tree::ParseTree* child : ctx->children) {
    if (auto* rule = dynamic_cast<antlr4::ParserRuleContext*>(child))
      DumpAST(rule, writer, childIndent);
    else
      writer << std::string(childIndent, ' ') << child->getText() << '\n';
  }
}

void Script::Run(ScriptContext* context) {
  ScriptContext& target = context ? *context : ScriptContext::GlobalContext();
  Compile();
  if (!_rootNode) return;
  RunLimits::RunScope run;
  _rootNode->Evaluate(target.RootContext());
  target.ResetFlowControl();
  ScriptContext::CleanupReferences();
}

}  // namespace qob
