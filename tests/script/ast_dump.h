// A compact, complete text of a syntax tree for tests; "_" stands for an absent node. The
// detailed form adds every node's line ("@3") and every literal's type, for comparing trees
// built two ways.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script/ast/ast_nodes.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_value.h"

namespace qob {

// Writes a syntax tree as one line of text by walking it from the root down. Dump is the entry for
// a single node: it takes the text from Shape and adds what the detailed form wants, while Shape
// picks the format by the node's class and comes back to Dump for the children, directly or
// through the list helpers. The flag is the only state and does not change on the way, so one
// object can dump many trees.
struct TreeDump {
  bool detailed = false;

  std::string Dump(const ASTNodePtr& node) {
    std::string shape = Shape(node);
    // An absent node has no line to read, so its mark stays bare and the null pointer is not
    // followed.
    if (detailed && node) shape += "@" + std::to_string(node->_lineNumber);
    return shape;
  }

  static std::string TypeName(HostTypeRef t) { return t ? t->FullName() : "null"; }

  // An empty list gives empty text. A null entry still takes its place: x and null give "Id(x) _".
  std::string DumpList(const ASTNodeList& nodes, const char* separator = " ") {
    std::string out;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (i) out += separator;
      out += Dump(nodes[i]);
    }
    return out;
  }

  // Keeps a list that was not given apart from an empty one: the first adds nothing, the second
  // adds " args=[]". The leading blank belongs to the piece, so callers append it directly.
  std::string DumpOptional(const char* name, const std::optional<ASTNodeList>& nodes) {
    return nodes ? std::string(" ") + name + "=[" + DumpList(*nodes, ", ") + "]" : "";
  }

  std::string DumpParams(const std::vector<FunctionParam>& params) {
    std::string out = "(";
    for (size_t i = 0; i < params.size(); ++i) {
      if (i) out += ", ";
      out += TypeName(params[i].paramType) + " " + params[i].identifier;
      if (params[i].defaultValue) out += "=" + Dump(params[i].defaultValue);
    }
    return out + ")";
  }

  // The casts are tried from the top and the first match returns. dynamic_cast also accepts
  // derived classes, so a class that derives from another one in this chain has to be tested
  // before it.
  std::string Shape(const ASTNodePtr& node) {
    ASTNode* n = node.get();
    // Has to come first: a null pointer fails every cast below and would reach the ClassName call
    // at the end.
    if (!n) return "_";
    if (auto* x = dynamic_cast<StatementsListNode*>(n))
      return "List[" + DumpList(x->statements, "; ") + "]";
    if (auto* x = dynamic_cast<ExpressionsListNode*>(n))
      return "Exprs[" + DumpList(x->expressions, ", ") + "]";
    if (auto* x = dynamic_cast<LitteralNode*>(n)) {
      if (x->value.IsNull()) return "Lit(null)";
      // Two literals with the same text look alike in the short form; the type after the colon
      // separates them.
      return "Lit(" + x->value.ToString() + (detailed ? ":" + TypeName(x->value.GetType()) : "") +
             ")";
    }
    if (auto* x = dynamic_cast<IdentifierNode*>(n)) return "Id(" + x->name + ")";
    if (auto* x = dynamic_cast<BinaryOperatorNode*>(n)) {
      return "Bin(" + x->operatorStr + " " + Dump(x->expressionA) + " " + Dump(x->expressionB) +
             ")";
    }
    if (auto* x = dynamic_cast<UnaryOperatorNode*>(n))
      return "Un(" + x->operatorStr + " " + Dump(x->expression) + ")";
    if (auto* x = dynamic_cast<PostOperatorNode*>(n))
      return "Post(" + x->operatorStr + " " + Dump(x->expression) + ")";
    if (auto* x = dynamic_cast<CastOperatorNode*>(n))
      return "Cast(" + TypeName(x->castType) + " " + Dump(x->expression) + ")";
    if (auto* x = dynamic_cast<AssignmentNode*>(n)) {
      return "Assign(" + x->operatorStr + " " + Dump(x->variable) + " " + Dump(x->expression) + ")";
    }
    if (auto* x = dynamic_cast<ConditionalNode*>(n)) {
      return "If(" + Dump(x->conditionExpression) + " " + Dump(x->thenStatement) + " " +
             Dump(x->elseStatement) + ")";
    }
    if (auto* x = dynamic_cast<ConditionalExpression*>(n)) {
      return "Cond(" + Dump(x->condition) + " " + Dump(x->trueExpression) + " " +
             Dump(x->falseExpression) + ")";
    }
    if (auto* x = dynamic_cast<SwitchBlockNode*>(n)) {
      std::string out = "Switch(" + Dump(x->conditionExpression);
      for (const SwitchSection& s : x->sections) {
        out += s.isDefault ? " [default: " : " [case " + Dump(s.label) + ": ";
        out += Dump(s.statements) + "]";
      }
      return out + ")";
    }
    if (auto* x = dynamic_cast<LoopNode*>(n)) {
      // The do loop prints its body before its condition, as in the source. A loopType other than
      // these three returns nothing here and goes on to the casts below.
      switch (x->loopType) {
        case LoopType::WhileLoop:
          return "While(" + Dump(x->condition) + " " + Dump(x->statements) + ")";
        case LoopType::DoWhileLoop:
          return "Do(" + Dump(x->statements) + " " + Dump(x->condition) + ")";
        case LoopType::ForLoop:
          return "For(" + Dump(x->initialization) + " " + Dump(x->condition) + " " +
                 Dump(x->increment) + " " + Dump(x->statements) + ")";
      }
    }
    if (auto* x = dynamic_cast<ForeachLoopNode*>(n)) {
      return "Foreach(" + Dump(x->localVariable) + " " + Dump(x->collection) + " " +
             Dump(x->statements) + ")";
    }
    if (dynamic_cast<BreakNode*>(n)) return "Break";
    if (dynamic_cast<ContinueNode*>(n)) return "Continue";
    if (dynamic_cast<NoOpNode*>(n)) return "NoOp";
    if (auto* x = dynamic_cast<ReturnNode*>(n)) return "Return(" + Dump(x->returnValue) + ")";
    if (auto* x = dynamic_cast<TypeNode*>(n)) return "Type(" + TypeName(x->baseType) + ")";
    if (auto* x = dynamic_cast<MemberAccessNode*>(n)) {
      std::string out = "Member(" + Dump(x->variable) + " " + x->name;
      if (!x->genericParametters.empty()) {
        out += "<";
        for (size_t i = 0; i < x->genericParametters.size(); ++i) {
          out += (i ? "," : "") + TypeName(x->genericParametters[i]);
        }
        out += ">";
      }
      return out + ")";
    }
    if (auto* x = dynamic_cast<MethodCallNode*>(n)) {
      std::string out = "Call(" + Dump(x->method);
      // Each argument brings its own blank, so a call without arguments reads Call(Id(F)).
      for (const ASTNodePtr& p : x->parametters) out += " " + Dump(p);
      return out + ")";
    }
    if (auto* x = dynamic_cast<IndexerAccessNode*>(n)) {
      std::string out = "Index(" + Dump(x->variable);
      for (const ASTNodePtr& p : x->indicesExpression) out += " " + Dump(p);
      return out + ")";
    }
    if (auto* x = dynamic_cast<ObjectCreationNode*>(n)) {
      return "New(" + TypeName(x->objectType) + DumpOptional("args", x->parametters) +
             DumpOptional("init", x->arrayInitializer) + DumpOptional("dims", x->arrayDimentions) +
             ")";
    }
    if (auto* x = dynamic_cast<FunctionNode*>(n)) {
      return "Fn(" + TypeName(x->returnType) + " " + DumpParams(x->parametters) + " " +
             Dump(x->statements) + ")";
    }
    if (auto* x = dynamic_cast<LocalVariableDefinition*>(n)) {
      return "Var(" + TypeName(x->variableType) + " " + x->identifier + " " + Dump(x->initializer) +
             ")";
    }
    // A class without a format above still shows up by name, so a comparison notices it.
    return std::string("?") + n->ClassName();
  }
};

inline std::string DumpTree(const ASTNodePtr& node, bool detailed = false) {
  return TreeDump{detailed}.Dump(node);
}

}  // namespace qob
