// BuildAstVisitor: turns a QobScript parse tree into the syntax tree that is evaluated.
//
// Building happens once per compilation and does three things beside the conversion: every
// type name is resolved to a HostType now (through the using table), every literal is converted
// to its ScriptValue now, and every `using` directive is registered in the process-wide using
// table now, so a using lasts even if its script never runs. Each node carries the line of the
// first token of the construct it was made from; the nodes of one postfix chain (a.b().c) and
// the variables of one declaration share the line of the whole construct.
//
// A construct without its own operation builds to what its last child builds to (a token, or an
// error node left by the parser's recovery, builds to none), so a chain of single-child rules
// yields the innermost node and a construct missing a part builds with that part absent. What
// cannot be built raises ScriptError: an unknown undotted type name ("Failed parsing Namespace or
// Type " + path), a child of `new` of an unexpected kind ("Unhandled object creation"), a broken
// primary expression ("Unhandled expression_start"), a literal that does not convert (the
// conversion's message), and a declaration, foreach, parameter, cast, array element, type
// argument or `new` type that is not a type (including `var`, and `function` in a foreach).
//
// Choices for the forms C# has and the tree has no direct shape for, made so that scripts behave
// as a C# programmer expects:
//   - a ?? b builds BinaryOperatorNode "??" (right-associative: a ?? b ?? c is a ?? (b ?? c));
//     evaluation yields a unless it is null, and only then evaluates b.
//   - A for initializer or iterator of several comma-separated expressions builds a
//     StatementsListNode of them, run left to right in the loop's context; a single one builds
//     to its own node. A declaration list as initializer builds as any declaration does.
//   - x?[i] builds the chain as if written x[i] and then guards it: the whole rest of the chain
//     becomes ConditionalExpression(x != null, x[i]..., null), so x?[0].Name is null when x is
//     null, as in C#. The receiver x is one shared node evaluated twice (once by the test), so a
//     receiver with side effects, f()?[0], runs them twice.
//   - A switch section with several labels (case 1: case 2: body) builds one SwitchSection per
//     label, in order, every one but the last without statements; with fall-through the empty
//     sections run into the body, so any of the labels enters it.
//   - The arrow form of a function declaration, T F(args) => expr;, returns expr: its body is
//     ReturnNode(expr). With void, void F() => expr;, the body is expr alone and the call
//     returns null. (A lambda's expression body is kept as its own node, not returned.)
//
// The visitor keeps no state between visits beyond a recursion guard (it refuses trees nested
// deeper than ScriptParser allows to parse) and the result of the visit in progress. One
// visitor may build several trees in turn: the compiler builds each top-level statement with
// the same one, as the parser hands them over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "script/ast/ast_node.h"
#include "script/ast/script_parser.h"
#include "script/gen/CSharpParserBaseVisitor.h"

namespace qob {

struct FunctionParam;

class BuildAstVisitor : public gen::CSharpParserBaseVisitor {
 public:
  BuildAstVisitor() = default;

  // The root node built from [tree] (normally a start rule's context), or none.
  ASTNodePtr Visit(antlr4::tree::ParseTree* tree);

  // Resolves [fullTypePath] through the using table, appends "`N" for N type arguments, looks
  // the name up, and instantiates the generic type with the types of [typeParams] (each must be
  // a TypeNode holding a type). None when no type has that name.
  HostTypeRef ResolveType(const std::string& fullTypePath, const ASTNodeList& typeParams);

  // Every descendant of [context] that is a T, depth first in child order, without looking
  // inside a collected one.
  template <class T>
  static std::vector<T*> FindChildren(antlr4::tree::ParseTree* context, std::vector<T*> list = {}) {
    if (context == nullptr) return list;
    std::vector<antlr4::tree::ParseTree*> pending(context->children.rbegin(),
                                                  context->children.rend());
    while (!pending.empty()) {
      antlr4::tree::ParseTree* node = pending.back();
      pending.pop_back();
      if (T* hit = dynamic_cast<T*>(node)) {
        list.push_back(hit);
        continue;
      }
      pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return list;
  }

  // --- Visit operations (the runtime dispatches to these).
  antlrcpp::Any visit(antlr4::tree::ParseTree* tree) override;
  antlrcpp::Any visitChildren(antlr4::tree::ParseTree* node) override;

  antlrcpp::Any visitStatement_list(gen::CSharpParser::Statement_listContext* ctx) override;
  antlrcpp::Any visitBlock(gen::CSharpParser::BlockContext* ctx) override;
  antlrcpp::Any visitDeclarationStatement(
      gen::CSharpParser::DeclarationStatementContext* ctx) override;
  antlrcpp::Any visitFunctionDeclarationStatement(
      gen::CSharpParser::FunctionDeclarationStatementContext* ctx) override;
  antlrcpp::Any visitUsingClassDirective(
      gen::CSharpParser::UsingClassDirectiveContext* ctx) override;
  antlrcpp::Any visitExpressionStatement(
      gen::CSharpParser::ExpressionStatementContext* ctx) override;
  antlrcpp::Any visitIfStatement(gen::CSharpParser::IfStatementContext* ctx) override;
  antlrcpp::Any visitSwitchStatement(gen::CSharpParser::SwitchStatementContext* ctx) override;
  antlrcpp::Any visitWhileStatement(gen::CSharpParser::WhileStatementContext* ctx) override;
  antlrcpp::Any visitDoStatement(gen::CSharpParser::DoStatementContext* ctx) override;
  antlrcpp::Any visitForStatement(gen::CSharpParser::ForStatementContext* ctx) override;
  antlrcpp::Any visitFor_initializer(gen::CSharpParser::For_initializerContext* ctx) override;
  antlrcpp::Any visitFor_iterator(gen::CSharpParser::For_iteratorContext* ctx) override;
  antlrcpp::Any visitForeachStatement(gen::CSharpParser::ForeachStatementContext* ctx) override;
  antlrcpp::Any visitBreakStatement(gen::CSharpParser::BreakStatementContext* ctx) override;
  antlrcpp::Any visitContinueStatement(gen::CSharpParser::ContinueStatementContext* ctx) override;
  antlrcpp::Any visitReturnStatement(gen::CSharpParser::ReturnStatementContext* ctx) override;

  antlrcpp::Any visitAssignment(gen::CSharpParser::AssignmentContext* ctx) override;
  antlrcpp::Any visitLambda_expression(gen::CSharpParser::Lambda_expressionContext* ctx) override;
  antlrcpp::Any visitConditional_expression(
      gen::CSharpParser::Conditional_expressionContext* ctx) override;
  antlrcpp::Any visitNull_coalescing_expression(
      gen::CSharpParser::Null_coalescing_expressionContext* ctx) override;
  antlrcpp::Any visitConditional_or_expression(
      gen::CSharpParser::Conditional_or_expressionContext* ctx) override;
  antlrcpp::Any visitConditional_and_expression(
      gen::CSharpParser::Conditional_and_expressionContext* ctx) override;
  antlrcpp::Any visitInclusive_or_expression(
      gen::CSharpParser::Inclusive_or_expressionContext* ctx) override;
  antlrcpp::Any visitExclusive_or_expression(
      gen::CSharpParser::Exclusive_or_expressionContext* ctx) override;
  antlrcpp::Any visitAnd_expression(gen::CSharpParser::And_expressionContext* ctx) override;
  antlrcpp::Any visitEquality_expression(
      gen::CSharpParser::Equality_expressionContext* ctx) override;
  antlrcpp::Any visitRelational_expression(
      gen::CSharpParser::Relational_expressionContext* ctx) override;
  antlrcpp::Any visitShift_expression(gen::CSharpParser::Shift_expressionContext* ctx) override;
  antlrcpp::Any visitAdditive_expression(
      gen::CSharpParser::Additive_expressionContext* ctx) override;
  antlrcpp::Any visitMultiplicative_expression(
      gen::CSharpParser::Multiplicative_expressionContext* ctx) override;
  antlrcpp::Any visitUnary_expression(gen::CSharpParser::Unary_expressionContext* ctx) override;
  antlrcpp::Any visitPrimary_expression(gen::CSharpParser::Primary_expressionContext* ctx) override;
  antlrcpp::Any visitLiteral(gen::CSharpParser::LiteralContext* ctx) override;
  antlrcpp::Any visitIdentifier(gen::CSharpParser::IdentifierContext* ctx) override;
  antlrcpp::Any visitParenthesisExpressions(
      gen::CSharpParser::ParenthesisExpressionsContext* ctx) override;
  antlrcpp::Any visitPredefined_type(gen::CSharpParser::Predefined_typeContext* ctx) override;
  antlrcpp::Any visitLiteralAccessExpression(
      gen::CSharpParser::LiteralAccessExpressionContext* ctx) override;
  antlrcpp::Any visitObjectCreationExpression(
      gen::CSharpParser::ObjectCreationExpressionContext* ctx) override;
  antlrcpp::Any visitTypeofExpression(gen::CSharpParser::TypeofExpressionContext* ctx) override;
  antlrcpp::Any visitType_argument_list(gen::CSharpParser::Type_argument_listContext* ctx) override;
  antlrcpp::Any visitArgument_list(gen::CSharpParser::Argument_listContext* ctx) override;
  antlrcpp::Any visitExpression_list(gen::CSharpParser::Expression_listContext* ctx) override;
  antlrcpp::Any visitCollection_initializer(
      gen::CSharpParser::Collection_initializerContext* ctx) override;
  antlrcpp::Any visitElement_initializer(
      gen::CSharpParser::Element_initializerContext* ctx) override;
  antlrcpp::Any visitArray_initializer(gen::CSharpParser::Array_initializerContext* ctx) override;

  antlrcpp::Any visitType_(gen::CSharpParser::Type_Context* ctx) override;
  antlrcpp::Any visitSimple_type(gen::CSharpParser::Simple_typeContext* ctx) override;
  antlrcpp::Any visitIsType(gen::CSharpParser::IsTypeContext* ctx) override;
  antlrcpp::Any visitNamespace_or_type_name(
      gen::CSharpParser::Namespace_or_type_nameContext* ctx) override;
  antlrcpp::Any visitLocal_variable_declaration(
      gen::CSharpParser::Local_variable_declarationContext* ctx) override;

 private:
  // A visit's node travels in _result rather than in the runtime's Any, which would cost a heap
  // allocation per node and a dynamic_cast to read it back. Visits return an empty Any.
  antlrcpp::Any Result(ASTNodePtr node) {
    _result = std::move(node);
    return {};
  }
  antlrcpp::Any None() {
    _result = nullptr;
    return {};
  }
  ASTNodePtr Build(antlr4::tree::ParseTree* tree);
  antlrcpp::Any BinaryChain(antlr4::ParserRuleContext* ctx);
  // The nodes of the rule-context children of [ctx], in order; children that build to none
  // (only after a syntax error) are left out.
  ASTNodeList ElementNodes(antlr4::ParserRuleContext* ctx);
  // The elements of an initializer context, which builds to an ExpressionsListNode.
  ASTNodeList InitializerElements(antlr4::ParserRuleContext* ctx);
  // One node for the comma-separated expressions of a for initializer or iterator.
  antlrcpp::Any ExpressionSequence(antlr4::ParserRuleContext* ctx);
  ASTNodePtr BuildPrimaryStart(gen::CSharpParser::Primary_expression_startContext* ctx);
  // A FunctionParam from a parameter's type, name and default value contexts.
  FunctionParam Parameter(antlr4::ParserRuleContext* type, antlr4::ParserRuleContext* name,
                          antlr4::ParserRuleContext* defaultValue);
  // The HostType of a node that must be a TypeNode holding a type; otherwise raises
  // "Unknown " + [what] + " " + the source text.
  static HostTypeRef RequireType(const ASTNodePtr& node, const char* what,
                                 antlr4::ParserRuleContext* source);

  ASTNodePtr _result;
  size_t _depth = 0;
  // An upper bound of the height of the syntax tree built by the current visit: the visits
  // nested in it plus the links of the chains it built (1 + 2 + ... and a.b[0]() lean one node
  // per link). Evaluating and freeing a tree recurses once per level, so a tree higher than
  // kMaxTreeHeight is refused while building, with the line where it starts.
  size_t _height = 0;

 public:
  static constexpr size_t kMaxChainLinks = 2000;
  static constexpr size_t kMaxTreeHeight = 2 * ScriptParser::kMaxRuleDepth + 16 + kMaxChainLinks;
};

}  // namespace qob
