/*
 * Turns the ANTLR parse tree of a script into the tree of nodes that evaluates it. Build visits a
 * subtree and takes the node that the visit method left in _result; the Any values returned along
 * the way carry nothing. Two counters travel with the recursion: _depth bounds how deeply visits
 * nest, and _height measures the node tree being built, so that an overlong chain is refused.
 * Levels of the grammar that add no node are skipped in one step, with their share of both
 * counters kept. A construct that cannot be built throws ScriptError, so the caller gets no
 * partial tree.
 */
#include "script/ast/build_ast_visitor.h"

#include <typeinfo>

#include "script/ast/ast_nodes.h"
#include "script/ast/script_parser.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script/runtime/type_conversions.h"

namespace qob {
namespace {

using antlr4::ParserRuleContext;
using antlr4::tree::ErrorNode;
using antlr4::tree::ParseTree;
using antlr4::tree::TerminalNode;
using gen::CSharpParser;

// Each parse-tree level costs at most two nested visits (visit, then visitChildren), so this
// admits every tree the parser lets through and stops anything handed in from elsewhere.
constexpr size_t kMaxVisitDepth = 2 * ScriptParser::kMaxRuleDepth + 16;

// Gives 0, which is no real line, when the context is null or has no start token.
int32_t LineOf(ParserRuleContext* ctx) {
  antlr4::Token* start = ctx ? ctx->getStart() : nullptr;
  return start ? static_cast<int32_t>(start->getLine()) : 0;
}

// Every node is made through here so that it carries the line of the construct it stands for.
template <class T, class... Args>
std::shared_ptr<T> MakeAt(ParserRuleContext* ctx, Args&&... args) {
  auto node = std::make_shared<T>(std::forward<Args>(args)...);
  node->_lineNumber = LineOf(ctx);
  return node;
}

// A parse tree holds three kinds of node: the parser's rule contexts, and the runtime's token
// and error nodes. Telling them apart by their exact type costs a load and a compare where a
// dynamic_cast walks the class hierarchy and compares type names.
// The runtime's two node classes have their type information in the runtime library alone,
// so comparing its address is exact (and skips the name compare a mismatch of == costs).
bool IsErrorNode(ParseTree* tree) {
  // The tree must not be null: typeid on a dereferenced null pointer throws. The match is exact,
  // so a class derived from ErrorNodeImpl would not count.
  return &typeid(*tree) == &typeid(antlr4::tree::ErrorNodeImpl);
}
bool IsPlainToken(ParseTree* tree) {
  return &typeid(*tree) == &typeid(antlr4::tree::TerminalNodeImpl);
}
bool IsToken(ParseTree* tree) {
  return IsPlainToken(tree) || IsErrorNode(tree);
}
// Whatever is not a token counts as a rule, and callers static_cast to ParserRuleContext on the
// strength of this answer.
bool IsRule(ParseTree* tree) {
  return !IsToken(tree);
}
// An error node does not match even when its token has the wanted type, so tokens met in error
// recovery are not mistaken for syntax.
bool IsTokenOfType(ParseTree* tree, size_t type) {
  return IsPlainToken(tree) && static_cast<TerminalNode*>(tree)->getSymbol()->getType() == type;
}
// The rule of a node, or npos for a token.
size_t RuleOf(ParseTree* tree) {
  return IsRule(tree) ? static_cast<ParserRuleContext*>(tree)->getRuleIndex() : std::string::npos;
}

// The text of a subtree: its tokens' texts joined, as the runtime's getText gives it, without
// the string stream the runtime builds for every rule context on the way.
void AppendText(ParseTree* tree, std::string& out) {
  if (IsToken(tree)) {
    out += tree->getText();
    return;
  }
  for (ParseTree* child : tree->children) {
    if (child != nullptr) AppendText(child, out);
  }
}
std::string TextOf(ParseTree* tree) {
  std::string text;
  if (tree != nullptr) AppendText(tree, text);
  return text;
}

// Holds a share of the visit depth for the length of a scope and gives it back on leaving, also
// when an exception unwinds through it.
class DepthGuard {
 public:
  // [levels]: the nested visits this one stands for.
  explicit DepthGuard(size_t& depth, size_t levels = 1) : _depth(depth), _levels(levels) {
    // Tested before anything is added: when a constructor throws, the destructor does not run, and
    // a count already raised would stay raised.
    if (_depth + _levels > kMaxVisitDepth) throw ScriptError("Script nesting too deep to build");
    _depth += _levels;
  }
  ~DepthGuard() { _depth -= _levels; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  size_t& _depth;
  size_t _levels;
};

// A rule context with one child that builds to exactly what that child builds to: a chain of
// them (seventeen levels above every literal or name) is passed in one step. What the skipped
// levels would have counted is kept: [framed] is true when the level builds its child through a
// visit of its own (which opens a frame of the height count), [extraHeight] what it adds to it.
struct PassThrough {
  // Null when the level must be visited itself.
  ParseTree* child = nullptr;
  bool framed = false;
  size_t extraHeight = 0;
};

// Each case mirrors what the visit method of that rule does with a single child. If such a method
// starts to do more, its case here must change as well, or the new work is bypassed whenever the
// rule has one child. Tokens, and rules with several children or with a token as the only child,
// are not skipped.
PassThrough PassThroughOf(ParseTree* tree) {
  if (tree->children.size() != 1 || !IsRule(tree)) return {};
  ParseTree* child = tree->children.front();
  const size_t childRule = RuleOf(child);
  if (childRule == std::string::npos) return {};
  auto* ctx = static_cast<ParserRuleContext*>(tree);
  switch (ctx->getRuleIndex()) {
    // Built by the runtime's default: the last (here the only) child's result.
    case CSharpParser::RuleExpression:
    case CSharpParser::RuleNon_assignment_expression:
    case CSharpParser::RuleEmbedded_statement:
    case CSharpParser::RuleIf_body:
    case CSharpParser::RuleArgument:
    case CSharpParser::RuleLocal_variable_initializer:
    case CSharpParser::RuleVariable_initializer:
    case CSharpParser::RuleAnonymous_function_body:
    case CSharpParser::RuleObject_or_collection_initializer:
      return {child, false, 0};
    case CSharpParser::RuleStatement:
      // Of the statement alternatives just the embedded one is a pure wrapper; the others, such as
      // declarations, have visit methods that must run.
      if (typeid(*ctx) != typeid(CSharpParser::EmbeddedStatementContext)) return {};
      return {child, false, 0};
    // Built by an operation of ours that builds its one operand and returns it.
    case CSharpParser::RuleConditional_expression:
      // Framed, because visitConditional_expression passes its lone operand through Build, and
      // Build goes through visit, which adds one to the height.
      return childRule == CSharpParser::RuleNull_coalescing_expression ? PassThrough{child, true, 0}
                                                                       : PassThrough{};
    case CSharpParser::RuleNull_coalescing_expression:
      return childRule == CSharpParser::RuleConditional_or_expression ? PassThrough{child, true, 0}
                                                                      : PassThrough{};
    case CSharpParser::RuleConditional_or_expression:
    case CSharpParser::RuleConditional_and_expression:
    case CSharpParser::RuleInclusive_or_expression:
    case CSharpParser::RuleExclusive_or_expression:
    case CSharpParser::RuleAnd_expression:
    case CSharpParser::RuleEquality_expression:
    case CSharpParser::RuleRelational_expression:
    case CSharpParser::RuleShift_expression:
    case CSharpParser::RuleAdditive_expression:
    case CSharpParser::RuleMultiplicative_expression:
      // BinaryChain reads a right-shift child as an operator, not as an operand, so it has to see
      // that child itself. With one operand it adds 1 / 2 = 0 to the height, hence no extra.
      return childRule == CSharpParser::RuleRight_shift ? PassThrough{}
                                                        : PassThrough{child, true, 0};
    case CSharpParser::RuleUnary_expression:
      return childRule == CSharpParser::RulePrimary_expression ? PassThrough{child, true, 0}
                                                               : PassThrough{};
    case CSharpParser::RulePrimary_expression:
      // Only a start the parser labelled builds through a visit of its own.
      if (typeid(*child) == typeid(CSharpParser::Primary_expression_startContext)) return {};
      // The extra 1 is what visitPrimary_expression adds to the height for a single child and no
      // null guards.
      return {child, true, 1};
    default:
      return {};
  }
}

}  // namespace

// ------------------------------------------------------------------------------------- plumbing

ASTNodePtr BuildAstVisitor::Visit(ParseTree* tree) {
  return Build(tree);
}

// Walks down over pass-through levels, then lets the first level with work of its own build the
// node. Both counters are charged as if each level had been visited. For an additive level over a
// multiplicative one over the unary -x, two steps are taken, giving levels = 3 and frames = 3.
antlrcpp::Any BuildAstVisitor::visit(ParseTree* tree) {
  // Kept for the error line below, since tree moves down to the innermost level.
  ParseTree* const visited = tree;
  size_t levels = 1;
  size_t frames = 1;
  size_t extraHeight = 0;
  for (PassThrough step = PassThroughOf(tree); step.child; step = PassThroughOf(tree)) {
    tree = step.child;
    ++levels;
    frames += step.framed ? 1 : 0;
    extraHeight += step.extraHeight;
  }
  // Charges all skipped levels at once, so skipping does not raise the nesting a script may have.
  DepthGuard guard(_depth, levels);
  // _height is handed over like this: the parent's figure is put aside, the subtree measures
  // itself from zero, and the larger of the two goes back at the end.
  size_t outer = _height;
  _height = 0;
  // Cleared so that a visit method which sets nothing yields null and not the node of an earlier
  // sibling.
  _result = nullptr;
  tree->accept(this);
  size_t height = _height + frames + extraHeight;
  // Inner visits make this test before outer ones finish, so the error names the line of the first
  // subtree to pass the limit, not that of the whole script.
  if (height > kMaxTreeHeight) {
    throw ScriptError("Expression too deep at line " +
                      std::to_string(LineOf(
                          IsRule(visited) ? static_cast<ParserRuleContext*>(visited) : nullptr)) +
                      ": more than " + std::to_string(kMaxTreeHeight) +
                      " nested levels (a chain of operators, member accesses, indexers or calls "
                      "that long); split it into several statements");
  }
  // Siblings do not add up. With 4 from an earlier sibling and 3 from this subtree, the parent
  // stays at 4.
  _height = std::max(outer, height);
  return {};
}

// What a rule without an operation of its own builds to: its last child's result.
antlrcpp::Any BuildAstVisitor::visitChildren(ParseTree* node) {
  // Together with the guard in visit this makes the two nested visits per level that
  // kMaxVisitDepth allows for.
  DepthGuard guard(_depth);
  _result = nullptr;
  for (ParseTree* child : node->children) {
    _result = nullptr;  // a token leaves it untouched and builds to none
    // Calls accept directly instead of visit, so the level adds nothing to the height.
    // PassThroughOf marks the rules built this way as not framed for the same reason.
    child->accept(this);
  }
  return {};
}

// A null tree gives a null node, so callers can pass optional parts of the grammar, such as the
// expression of a bare return, without a test of their own.
ASTNodePtr BuildAstVisitor::Build(ParseTree* tree) {
  if (tree == nullptr) return nullptr;
  visit(tree);
  // Moving out leaves _result null, so the node has one owner here and cannot be picked up a
  // second time.
  return std::move(_result);
}

// Builds the rule children in order and skips the tokens between them: the arguments 1, 2 give two
// nodes. A child that builds to nothing is dropped, so the result can be shorter than the source
// list.
ASTNodeList BuildAstVisitor::ElementNodes(ParserRuleContext* ctx) {
  ASTNodeList nodes;
  if (ctx == nullptr) return nodes;
  for (ParseTree* child : ctx->children) {
    if (!IsRule(child)) continue;
    if (ASTNodePtr node = Build(child)) nodes.push_back(std::move(node));
  }
  return nodes;
}

// Relies on the initializer rules building to an ExpressionsListNode. Any other result, null
// included, counts as no elements.
ASTNodeList BuildAstVisitor::InitializerElements(ParserRuleContext* ctx) {
  auto list = std::dynamic_pointer_cast<ExpressionsListNode>(Build(ctx));
  return list ? list->expressions : ASTNodeList{};
}

// Refuses both ways of not being a type: a node that is no TypeNode, and a TypeNode whose lookup
// failed and left baseType null. The source context serves the message alone.
HostTypeRef BuildAstVisitor::RequireType(const ASTNodePtr& node, const char* what,
                                         ParserRuleContext* source) {
  if (auto* type = dynamic_cast<TypeNode*>(node.get()); type && type->baseType) {
    return type->baseType;
  }
  throw ScriptError(std::string("Unknown ") + what + " " + TextOf(source));
}

// A generic type is looked up by its name, a backtick and the number of its arguments, so a name
// with two arguments ends in 2; the open type found is then instantiated with them. An unknown
// name gives null and leaves the decision to the caller, while an unknown argument throws.
HostTypeRef BuildAstVisitor::ResolveType(const std::string& fullTypePath,
                                         const ASTNodeList& typeParams) {
  std::string name = ScriptContext::ResolveUsing(fullTypePath);
  if (!typeParams.empty()) name += "`" + std::to_string(typeParams.size());
  const HostType* type = TypeConversions::ResolveType(name);
  // An unknown generic type returns here, before its arguments are looked at, so a bad argument is
  // reported just when the type itself exists.
  if (type == nullptr || typeParams.empty()) return type;
  std::vector<const HostType*> arguments;
  arguments.reserve(typeParams.size());
  for (const ASTNodePtr& param : typeParams) {
    auto* typeNode = dynamic_cast<TypeNode*>(param.get());
    if (typeNode == nullptr || typeNode->baseType == nullptr) {
      throw ScriptError("Unknown type argument of " + fullTypePath);
    }
    arguments.push_back(typeNode->baseType);
  }
  return type->MakeGenericType(arguments);
}

// ------------------------------------------------------------------------------------ statements

antlrcpp::Any BuildAstVisitor::visitStatement_list(CSharpParser::Statement_listContext* ctx) {
  // Yields a list node even for one statement; LoopNode::Prepare is what unwraps a list of one.
  // Children that build to nothing leave no slot behind.
  ASTNodeList statements;
  for (ParseTree* child : ctx->children) {
    if (ASTNodePtr node = Build(child)) statements.push_back(std::move(node));
  }
  return Result(MakeAt<StatementsListNode>(ctx, std::move(statements)));
}

// A block without a statement list builds to null, so whoever holds a body must accept a null one.
antlrcpp::Any BuildAstVisitor::visitBlock(CSharpParser::BlockContext* ctx) {
  return Result(Build(ctx->statement_list()));
}

antlrcpp::Any BuildAstVisitor::visitDeclarationStatement(
    CSharpParser::DeclarationStatementContext* ctx) {
  return Result(Build(ctx->local_variable_declaration()));
}

antlrcpp::Any BuildAstVisitor::visitLocal_variable_declaration(
    CSharpParser::Local_variable_declarationContext* ctx) {
  auto* typeCtx = ctx->local_variable_type();
  HostTypeRef type = nullptr;
  // The function keyword stands for a type of its own here: the variable is declared as ICallable.
  if (typeCtx && typeCtx->FUNCTION()) {
    type = TypeTable::Core().ICallable;
  } else {
    // `var` builds to none here and is refused: every variable has a declared type.
    type = RequireType(Build(typeCtx), "variable type", typeCtx);
  }
  // Each declarator gets its own definition with the shared type. int a = 1, b = 2 becomes a list
  // of two definitions, while a single declarator is returned without a list. A variable without
  // an initializer has a null one.
  ASTNodeList definitions;
  for (auto* declarator : ctx->local_variable_declarator()) {
    if (declarator->identifier() == nullptr) continue;
    definitions.push_back(
        MakeAt<LocalVariableDefinition>(ctx, type, TextOf(declarator->identifier()),
                                        Build(declarator->local_variable_initializer())));
  }
  if (definitions.empty()) return None();
  if (definitions.size() == 1) return Result(definitions.front());
  return Result(MakeAt<StatementsListNode>(ctx, std::move(definitions)));
}

// An unknown type is refused while building, before the script runs. A parameter without a default
// has a null defaultValue.
FunctionParam BuildAstVisitor::Parameter(ParserRuleContext* type, ParserRuleContext* name,
                                         ParserRuleContext* defaultValue) {
  FunctionParam param;
  param.paramType = RequireType(Build(type), "parameter type", type);
  param.identifier = TextOf(name);
  param.defaultValue = Build(defaultValue);
  return param;
}

// A function declaration is a variable definition: its name becomes an ICallable variable whose
// initial value is the FunctionNode.
antlrcpp::Any BuildAstVisitor::visitFunctionDeclarationStatement(
    CSharpParser::FunctionDeclarationStatementContext* ctx) {
  // Stays null for void and for a type that builds to no TypeNode. Unlike parameter types it does
  // not go through RequireType.
  HostTypeRef returnType = nullptr;
  if (ctx->type_()) {
    ASTNodePtr typeNode = Build(ctx->type_());
    if (auto* t = dynamic_cast<TypeNode*>(typeNode.get())) returnType = t->baseType;
  }
  auto* method = ctx->method_declaration();
  if (method == nullptr) return None();

  std::vector<FunctionParam> params;
  if (auto* list = method->formal_parameter_list(); list && list->fixed_parameters()) {
    for (auto* fixed : list->fixed_parameters()->fixed_parameter()) {
      // A __arglist parameter takes nothing.
      if (auto* arg = fixed->arg_declaration()) {
        params.push_back(Parameter(arg->type_(), arg->identifier(), arg->expression()));
      }
    }
  }

  ASTNodePtr statements;
  if (method->method_body()) {
    statements = Build(method->method_body());
  } else if (method->right_arrow()) {
    // T F() => expr; returns expr, as in C#; void F() => expr; only runs it.
    ASTNodePtr body = Build(method->expression());
    if (ctx->VOID() || !body) {
      statements = body;
    } else {
      statements = MakeAt<ReturnNode>(method->expression(), body);
    }
  }

  auto function = MakeAt<FunctionNode>(ctx, returnType, std::move(params), std::move(statements));
  return Result(MakeAt<LocalVariableDefinition>(
      ctx, TypeTable::Core().ICallable, TextOf(method->method_member_name()), std::move(function)));
}

antlrcpp::Any BuildAstVisitor::visitUsingClassDirective(
    CSharpParser::UsingClassDirectiveContext* ctx) {
  // Registered now, while building: a using lasts for the process even if the script never runs.
  const std::string path = TextOf(ctx->namespace_or_type_name());
  if (!path.empty()) ScriptContext::AddUsing(path);
  return Result(MakeAt<NoOpNode>(ctx));
}

antlrcpp::Any BuildAstVisitor::visitExpressionStatement(
    CSharpParser::ExpressionStatementContext* ctx) {
  return Result(Build(ctx->expression()));
}

// The bodies come in source order, then before else. A missing else, or a body the parser did not
// find, is passed as null.
antlrcpp::Any BuildAstVisitor::visitIfStatement(CSharpParser::IfStatementContext* ctx) {
  auto bodies = ctx->if_body();
  ASTNodePtr condition = Build(ctx->expression());
  ASTNodePtr thenStatement = bodies.size() > 0 ? Build(bodies[0]) : nullptr;
  ASTNodePtr elseStatement = bodies.size() > 1 ? Build(bodies[1]) : nullptr;
  return Result(MakeAt<ConditionalNode>(ctx, std::move(condition), std::move(thenStatement),
                                        std::move(elseStatement)));
}

antlrcpp::Any BuildAstVisitor::visitSwitchStatement(CSharpParser::SwitchStatementContext* ctx) {
  ASTNodePtr condition = Build(ctx->expression());
  std::vector<SwitchSection> sections;
  for (auto* sectionCtx : ctx->switch_section()) {
    // Built once for the whole group of labels and given to the last of them. case 1: case 2: f();
    // becomes a section for 1 without statements and a section for 2 that holds the body.
    ASTNodePtr body = Build(sectionCtx->statement_list());
    auto labels = sectionCtx->switch_label();
    // Stacked labels become empty sections that fall through into the last one's body.
    for (size_t i = 0; i < labels.size(); ++i) {
      SwitchSection section;
      section.isDefault = labels[i]->DEFAULT() != nullptr;
      // The default section has no label expression, so its label stays null and isDefault must be
      // tested first.
      if (!section.isDefault) section.label = Build(labels[i]->expression());
      if (i + 1 == labels.size()) section.statements = body;
      sections.push_back(std::move(section));
    }
  }
  return Result(MakeAt<SwitchBlockNode>(ctx, std::move(condition), std::move(sections)));
}

// LoopNode takes initializer, condition, increment and body in that order. While and do loops
// leave the first and third null.
antlrcpp::Any BuildAstVisitor::visitWhileStatement(CSharpParser::WhileStatementContext* ctx) {
  return Result(MakeAt<LoopNode>(ctx, LoopType::WhileLoop, nullptr, Build(ctx->expression()),
                                 nullptr, Build(ctx->embedded_statement())));
}

antlrcpp::Any BuildAstVisitor::visitDoStatement(CSharpParser::DoStatementContext* ctx) {
  return Result(MakeAt<LoopNode>(ctx, LoopType::DoWhileLoop, nullptr, Build(ctx->expression()),
                                 nullptr, Build(ctx->embedded_statement())));
}

// Omitted parts of the header arrive as null. C++ does not fix the order in which these arguments
// are built. The result does not depend on it, because each Build takes its node out of _result
// before another starts, and heights join by maximum.
antlrcpp::Any BuildAstVisitor::visitForStatement(CSharpParser::ForStatementContext* ctx) {
  return Result(MakeAt<LoopNode>(ctx, LoopType::ForLoop, Build(ctx->for_initializer()),
                                 Build(ctx->expression()), Build(ctx->for_iterator()),
                                 Build(ctx->embedded_statement())));
}

// i++, j-- becomes a list of two, but a lone expression is returned bare. That matters for the
// increment: LoopNode::Prepare recognises a counter step just when the increment itself is a
// PostOperatorNode.
antlrcpp::Any BuildAstVisitor::ExpressionSequence(ParserRuleContext* ctx) {
  ASTNodeList expressions = ElementNodes(ctx);
  if (expressions.empty()) return None();
  if (expressions.size() == 1) return Result(expressions.front());
  return Result(MakeAt<StatementsListNode>(ctx, std::move(expressions)));
}

antlrcpp::Any BuildAstVisitor::visitFor_initializer(CSharpParser::For_initializerContext* ctx) {
  // visit already leaves the definition in _result, so its empty return value is passed on as it
  // is.
  if (ctx->local_variable_declaration()) return visit(ctx->local_variable_declaration());
  return ExpressionSequence(ctx);
}

antlrcpp::Any BuildAstVisitor::visitFor_iterator(CSharpParser::For_iteratorContext* ctx) {
  return ExpressionSequence(ctx);
}

antlrcpp::Any BuildAstVisitor::visitForeachStatement(CSharpParser::ForeachStatementContext* ctx) {
  auto* typeCtx = ctx->local_variable_type();
  // `var` and `function` build to none and are refused, as in a declaration.
  HostTypeRef type = RequireType(Build(typeCtx), "loop variable type", typeCtx);
  // The loop variable is an ordinary definition with no initial value.
  auto variable = MakeAt<LocalVariableDefinition>(ctx, type, TextOf(ctx->identifier()), nullptr);
  return Result(MakeAt<ForeachLoopNode>(ctx, std::move(variable), Build(ctx->expression()),
                                        Build(ctx->embedded_statement())));
}

antlrcpp::Any BuildAstVisitor::visitBreakStatement(CSharpParser::BreakStatementContext* ctx) {
  return Result(MakeAt<BreakNode>(ctx));
}

antlrcpp::Any BuildAstVisitor::visitContinueStatement(CSharpParser::ContinueStatementContext* ctx) {
  return Result(MakeAt<ContinueNode>(ctx));
}

antlrcpp::Any BuildAstVisitor::visitReturnStatement(CSharpParser::ReturnStatementContext* ctx) {
  return Result(MakeAt<ReturnNode>(ctx, Build(ctx->expression())));
}

// ----------------------------------------------------------------------------------- expressions

antlrcpp::Any BuildAstVisitor::visitAssignment(CSharpParser::AssignmentContext* ctx) {
  // The joined form ">" ">=" reads back as ">>=".
  return Result(MakeAt<AssignmentNode>(ctx, TextOf(ctx->assignment_operator()),
                                       Build(ctx->unary_expression()), Build(ctx->expression())));
}

// A lambda carries no return type. Its body is handed over as built, without the ReturnNode that
// visitFunctionDeclarationStatement puts around an arrow body.
antlrcpp::Any BuildAstVisitor::visitLambda_expression(CSharpParser::Lambda_expressionContext* ctx) {
  std::vector<FunctionParam> params;
  if (auto* signature = ctx->anonymous_function_signature()) {
    // A bare-name signature (x => ...) declares no parameter at all.
    if (auto* list = signature->explicit_anonymous_function_parameter_list()) {
      for (auto* param : list->explicit_anonymous_function_parameter()) {
        params.push_back(Parameter(param->type_(), param->identifier(), param->expression()));
      }
    }
  }
  return Result(
      MakeAt<FunctionNode>(ctx, nullptr, std::move(params), Build(ctx->anonymous_function_body())));
}

antlrcpp::Any BuildAstVisitor::visitConditional_expression(
    CSharpParser::Conditional_expressionContext* ctx) {
  // Without a question mark the level is transparent, the same case that PassThroughOf skips.
  if (ctx->INTERR() == nullptr) return Result(Build(ctx->null_coalescing_expression()));
  auto branches = ctx->expression();
  return Result(MakeAt<ConditionalExpression>(ctx, Build(ctx->null_coalescing_expression()),
                                              branches.size() > 0 ? Build(branches[0]) : nullptr,
                                              branches.size() > 1 ? Build(branches[1]) : nullptr));
}

antlrcpp::Any BuildAstVisitor::visitNull_coalescing_expression(
    CSharpParser::Null_coalescing_expressionContext* ctx) {
  ASTNodePtr left = Build(ctx->conditional_or_expression());
  if (ctx->OP_COALESCING() == nullptr) return Result(left);
  return Result(MakeAt<BinaryOperatorNode>(ctx, "??", std::move(left),
                                           Build(ctx->null_coalescing_expression())));
}

// operand (operator operand)*, leaning left: 1 + 2 + 3 is ((1 + 2) + 3). An operator is a token
// or the joined ">>"; "is" and "as" take a type operand, which builds to its TypeNode.
antlrcpp::Any BuildAstVisitor::BinaryChain(ParserRuleContext* ctx) {
  ASTNodePtr chain;
  // The operator read since the last operand; empty when none is waiting.
  std::string pendingOperator;
  bool haveOperand = false;
  for (ParseTree* child : ctx->children) {
    // Error nodes are neither operator nor operand, so leftovers of error recovery do not shift
    // the pairing.
    if (IsErrorNode(child)) continue;
    const bool isOperator = IsToken(child) || RuleOf(child) == CSharpParser::RuleRight_shift;
    if (isOperator) {
      // Two operators in a row: the waiting one is applied with a null right operand, so it stays
      // in the tree and is not overwritten.
      if (!pendingOperator.empty()) {
        chain = MakeAt<BinaryOperatorNode>(ctx, pendingOperator, chain, nullptr);
      }
      pendingOperator = TextOf(child);
      continue;
    }
    ASTNodePtr operand = Build(child);
    // A flag and not a test of chain for null: a first operand that builds to nothing still counts
    // as the left side, and the next operand must join it, not take its place.
    if (!haveOperand) {
      chain = std::move(operand);
      haveOperand = true;
    } else {
      chain = MakeAt<BinaryOperatorNode>(ctx, pendingOperator, chain, std::move(operand));
    }
    pendingOperator.clear();
  }
  // An operator at the very end, with no operand after it, is kept in the same way with a null
  // right side.
  if (!pendingOperator.empty()) {
    chain = MakeAt<BinaryOperatorNode>(ctx, pendingOperator, chain, nullptr);
  }
  // Operands have merged their heights by maximum; the chain itself adds one level per operator. 1
  // + 2 + 3 has five children, and 5 / 2 = 2 is the number of operator nodes stacked. This must
  // follow the loop, as building an operand also updates _height.
  _height += ctx->children.size() / 2;
  return Result(chain);
}

antlrcpp::Any BuildAstVisitor::visitConditional_or_expression(
    CSharpParser::Conditional_or_expressionContext* ctx) {
  // This method and the nine after it share one builder. Which operator binds tighter is already
  // settled by how the parser nested the contexts.
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitConditional_and_expression(
    CSharpParser::Conditional_and_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitInclusive_or_expression(
    CSharpParser::Inclusive_or_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitExclusive_or_expression(
    CSharpParser::Exclusive_or_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitAnd_expression(CSharpParser::And_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitEquality_expression(
    CSharpParser::Equality_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitRelational_expression(
    CSharpParser::Relational_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitShift_expression(CSharpParser::Shift_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitAdditive_expression(
    CSharpParser::Additive_expressionContext* ctx) {
  return BinaryChain(ctx);
}
antlrcpp::Any BuildAstVisitor::visitMultiplicative_expression(
    CSharpParser::Multiplicative_expressionContext* ctx) {
  return BinaryChain(ctx);
}

// Three shapes come through here: a plain primary expression, a cast, and a prefix operator
// followed by its operand.
antlrcpp::Any BuildAstVisitor::visitUnary_expression(CSharpParser::Unary_expressionContext* ctx) {
  if (ctx->primary_expression()) return Result(Build(ctx->primary_expression()));
  if (ctx->children.empty()) return None();
  // Tested before the general case below, which takes the first child's text as the operator and
  // would read the opening parenthesis of a cast as one.
  if (ctx->type_()) {
    HostTypeRef castType = RequireType(Build(ctx->type_()), "cast type", ctx->type_());
    return Result(MakeAt<CastOperatorNode>(ctx, castType, Build(ctx->unary_expression())));
  }
  return Result(MakeAt<UnaryOperatorNode>(ctx, TextOf(ctx->children.front()),
                                          Build(ctx->unary_expression())));
}

// A primary_expression_start that the parser left without choosing an alternative.
ASTNodePtr BuildAstVisitor::BuildPrimaryStart(CSharpParser::Primary_expression_startContext* ctx) {
  // A start that carries a label has a visit method of its own and goes through Build. For a bare
  // one the children decide: a single child is the expression, and after an opening parenthesis
  // the second child is.
  if (ctx == nullptr) return nullptr;
  if (typeid(*ctx) != typeid(CSharpParser::Primary_expression_startContext)) return Build(ctx);
  if (ctx->children.empty()) return nullptr;
  if (ctx->children.size() == 1) return Build(ctx->children.front());
  if (IsTokenOfType(ctx->children.front(), CSharpParser::OPEN_PARENS)) {
    return Build(ctx->children[1]);
  }
  throw ScriptError("Unhandled expression_start");
}

// The postfix parts wrap the start in source order: a.b(c)[d]++ is
// Post(Indexer(Call(Member(a, b), c), d)). Every node of the chain takes the chain's line.
antlrcpp::Any BuildAstVisitor::visitPrimary_expression(
    CSharpParser::Primary_expressionContext* ctx) {
  ASTNodePtr node = BuildPrimaryStart(ctx->pe);
  // Receivers of "?[", outermost first; the finished chain is guarded by each in turn.
  ASTNodeList nullGuards;
  // Child 0 is the start, built above. Each later child wraps what has been built so far.
  for (size_t i = 1; i < ctx->children.size(); ++i) {
    ParseTree* child = ctx->children[i];
    if (IsErrorNode(child)) continue;
    const size_t rule = RuleOf(child);
    // Error nodes were passed over above, so a child without a rule is a plain token, taken as a
    // postfix operator such as ++.
    if (rule == std::string::npos) {
      node = MakeAt<PostOperatorNode>(ctx, child->getText(), std::move(node));
    } else if (rule == CSharpParser::RuleMember_access) {
      auto* member = static_cast<CSharpParser::Member_accessContext*>(child);
      std::vector<HostTypeRef> generics;
      // Type arguments are resolved now, so an unknown one fails the build and not the later
      // access.
      if (auto* list = member->type_argument_list()) {
        for (auto* arg : list->type_()) {
          generics.push_back(RequireType(Build(arg), "type argument", arg));
        }
      }
      node = MakeAt<MemberAccessNode>(ctx, std::move(node), TextOf(member->identifier()),
                                      std::move(generics));
    } else if (rule == CSharpParser::RuleMethod_invocation) {
      auto* call = static_cast<CSharpParser::Method_invocationContext*>(child);
      // A call without an argument list gives ElementNodes a null context and so gets an empty
      // list.
      node = MakeAt<MethodCallNode>(ctx, std::move(node), ElementNodes(call->argument_list()));
    } else if (rule == CSharpParser::RuleBracket_expression) {
      auto* index = static_cast<CSharpParser::Bracket_expressionContext*>(child);
      // Recorded before the indexer wraps it, because the null test concerns the receiver, not the
      // indexed result.
      if (index->INTERR()) nullGuards.push_back(node);
      ASTNodeList indices;
      for (auto* expression : index->expression()) {
        if (ASTNodePtr built = Build(expression)) indices.push_back(std::move(built));
      }
      node = MakeAt<IndexerAccessNode>(ctx, std::move(node), std::move(indices));
    }
  }
  // Each postfix part can stack one node, and so can each guard. a.b(c)[d]++ has five children and
  // adds 5.
  _height += ctx->children.size() + nullGuards.size();
  // Run backwards so that the first receiver ends up outermost. For a?[0]?[1] the guard on a[0] is
  // put on first and the one on a around it, so a is tested before a[0] is evaluated. The guarded
  // part is the whole rest of the chain: a?[0].b yields null, not a failed access to b, when a is
  // null.
  for (auto guard = nullGuards.rbegin(); guard != nullGuards.rend(); ++guard) {
    auto isSet = MakeAt<BinaryOperatorNode>(ctx, "!=", *guard, MakeAt<LitteralNode>(ctx, nullptr));
    node = MakeAt<ConditionalExpression>(ctx, std::move(isSet), std::move(node),
                                         MakeAt<LitteralNode>(ctx, nullptr));
  }
  return Result(node);
}

antlrcpp::Any BuildAstVisitor::visitLiteral(CSharpParser::LiteralContext* ctx) {
  // A literal the parser could not match has no token to convert.
  if (ctx->children.empty() || ctx->exception) return None();
  return Result(MakeAt<LitteralNode>(ctx, TypeConversions::ParseLitteral(TextOf(ctx))));
}

// The text is kept as written, leading '$' or '@' included, because IdentifierNode derives its
// form from it. An empty name, which has nothing to look up, builds to no node.
antlrcpp::Any BuildAstVisitor::visitIdentifier(CSharpParser::IdentifierContext* ctx) {
  std::string name = TextOf(ctx);
  if (name.empty()) return None();
  return Result(MakeAt<IdentifierNode>(ctx, std::move(name)));
}

// Parentheses leave no node; the grouping lives on in the shape of the tree. s = (s + p) therefore
// builds to the same tree as s = s + p.
antlrcpp::Any BuildAstVisitor::visitParenthesisExpressions(
    CSharpParser::ParenthesisExpressionsContext* ctx) {
  return Result(Build(ctx->expression()));
}

// An unknown name gives a TypeNode with a null baseType, and it is up to the user of the node to
// refuse it, as RequireType does.
antlrcpp::Any BuildAstVisitor::visitPredefined_type(CSharpParser::Predefined_typeContext* ctx) {
  return Result(MakeAt<TypeNode>(ctx, ResolveType(TextOf(ctx), {})));
}

antlrcpp::Any BuildAstVisitor::visitLiteralAccessExpression(
    CSharpParser::LiteralAccessExpressionContext*) {
  return None();
}

// new T(args) { init }, new T[n, m] ..., new T[] { ... }, new List<T> { ... }: the type first,
// then every further child adjusts it or fills one of the three lists.
antlrcpp::Any BuildAstVisitor::visitObjectCreationExpression(
    CSharpParser::ObjectCreationExpressionContext* ctx) {
  if (ctx->type_() == nullptr) throw ScriptError("Unknown type in new expression " + TextOf(ctx));
  HostTypeRef type = RequireType(Build(ctx->type_()), "type in new expression", ctx->type_());
  // An unset list means the source has no such part, which is different from a list that is
  // present but empty.
  std::optional<ASTNodeList> parametters;
  std::optional<ASTNodeList> arrayInitializer;
  std::optional<ASTNodeList> arrayDimentions;

  const auto& children = ctx->children;
  // Children 0 and 1 are the new keyword and the type already built.
  for (size_t i = 2; i < children.size(); ++i) {
    ParseTree* child = children[i];
    if (auto* rank = dynamic_cast<CSharpParser::Rank_specifierContext*>(child)) {
      // One dimension more than there are commas: [] has rank 1 and [,] has rank 2.
      type = type->MakeArrayType(static_cast<int>(rank->COMMA().size()) + 1);
    } else if (auto* creation =
                   dynamic_cast<CSharpParser::Object_creation_expressionContext*>(child)) {
      if (creation->argument_list()) parametters = ElementNodes(creation->argument_list());
      if (auto* init = creation->object_or_collection_initializer()) {
        arrayInitializer = InitializerElements(init);
      }
    } else if (IsTokenOfType(child, CSharpParser::OPEN_BRACKET)) {
      ASTNodeList dimensions;
      if (i + 1 < children.size()) {
        if (auto* list = dynamic_cast<CSharpParser::Expression_listContext*>(children[i + 1])) {
          dimensions = ElementNodes(list);
          // Steps over the dimension list, which is consumed here; otherwise the loop would meet
          // it next and throw as unhandled. The closing bracket is stepped over for the same
          // reason.
          ++i;
        }
      }
      if (i + 1 < children.size() && IsTokenOfType(children[i + 1], CSharpParser::CLOSE_BRACKET)) {
        ++i;
      }
      // The number of sizes is the rank: new int[2, 3] makes a two-dimensional array. Brackets
      // without sizes still make one dimension, hence the lower bound of 1.
      type = type->MakeArrayType(std::max<int>(1, static_cast<int>(dimensions.size())));
      arrayDimentions = std::move(dimensions);
    } else if (dynamic_cast<CSharpParser::Object_or_collection_initializerContext*>(child) ||
               dynamic_cast<CSharpParser::Array_initializerContext*>(child)) {
      // Either of the two casts above succeeding proves that the child is a rule context, so the
      // static_cast holds.
      arrayInitializer = InitializerElements(static_cast<ParserRuleContext*>(child));
    } else {
      throw ScriptError("Unhandled object creation");
    }
  }
  return Result(MakeAt<ObjectCreationNode>(
      ctx, type, std::move(parametters), std::move(arrayInitializer), std::move(arrayDimentions)));
}

antlrcpp::Any BuildAstVisitor::visitTypeofExpression(CSharpParser::TypeofExpressionContext* ctx) {
  // typeof(Foo) builds the name itself (resolved when evaluated); typeof(int) its TypeNode.
  if (ctx->children.size() < 3) return None();
  return Result(Build(ctx->children[2]));
}

antlrcpp::Any BuildAstVisitor::visitType_argument_list(
    CSharpParser::Type_argument_listContext* ctx) {
  return Result(MakeAt<ExpressionsListNode>(ctx, ElementNodes(ctx)));
}

antlrcpp::Any BuildAstVisitor::visitArgument_list(CSharpParser::Argument_listContext* ctx) {
  return Result(MakeAt<ExpressionsListNode>(ctx, ElementNodes(ctx)));
}

antlrcpp::Any BuildAstVisitor::visitExpression_list(CSharpParser::Expression_listContext* ctx) {
  return Result(MakeAt<ExpressionsListNode>(ctx, ElementNodes(ctx)));
}

// Must stay an ExpressionsListNode, as visitArray_initializer must too: InitializerElements treats
// any other node as an empty initializer.
antlrcpp::Any BuildAstVisitor::visitCollection_initializer(
    CSharpParser::Collection_initializerContext* ctx) {
  return Result(MakeAt<ExpressionsListNode>(ctx, ElementNodes(ctx)));
}

antlrcpp::Any BuildAstVisitor::visitElement_initializer(
    CSharpParser::Element_initializerContext* ctx) {
  // An element in braces of its own stays together as one nested list: { {1, 2}, 3 } has two
  // elements, a list of two and the literal 3.
  if (ctx->expression_list()) return visit(ctx->expression_list());
  return Result(Build(ctx->non_assignment_expression()));
}

antlrcpp::Any BuildAstVisitor::visitArray_initializer(CSharpParser::Array_initializerContext* ctx) {
  return Result(MakeAt<ExpressionsListNode>(ctx, ElementNodes(ctx)));
}

// ----------------------------------------------------------------------------------------- types

antlrcpp::Any BuildAstVisitor::visitType_(CSharpParser::Type_Context* ctx) {
  auto ranks = ctx->rank_specifier();
  if (ranks.empty()) {
    // The whole text is tried as a type name first. When that finds nothing, the base type is
    // built by its own rule, which can also take a name apart into path and type arguments.
    if (HostTypeRef type = ResolveType(TextOf(ctx), {})) return Result(MakeAt<TypeNode>(ctx, type));
    return Result(Build(ctx->base_type()));
  }
  // The element type stands on its own (string[], object[], List<int>[]) and must exist.
  auto* base = ctx->base_type();
  HostTypeRef type = base ? ResolveType(TextOf(base), {}) : nullptr;
  // Second attempt through the visit method of the base type, which handles generic elements; here
  // an unknown element type is an error.
  if (type == nullptr) type = RequireType(Build(base), "array element type", base);
  // Each rank specifier wraps the type made so far in one more array, with one dimension more than
  // it has commas.
  for (auto* rank : ranks) type = type->MakeArrayType(static_cast<int>(rank->COMMA().size()) + 1);
  return Result(MakeAt<TypeNode>(ctx, type));
}

antlrcpp::Any BuildAstVisitor::visitSimple_type(CSharpParser::Simple_typeContext* ctx) {
  // Asks TypeConversions directly, so ScriptContext::ResolveUsing is not applied to the name. An
  // unknown name leaves a null baseType in the node.
  return Result(MakeAt<TypeNode>(ctx, TypeConversions::ResolveType(TextOf(ctx))));
}

// Looked up by its text exactly as written: no generic instantiation, no array construction.
antlrcpp::Any BuildAstVisitor::visitIsType(CSharpParser::IsTypeContext* ctx) {
  return Result(MakeAt<TypeNode>(ctx, TypeConversions::ResolveType(TextOf(ctx))));
}

antlrcpp::Any BuildAstVisitor::visitNamespace_or_type_name(
    CSharpParser::Namespace_or_type_nameContext* ctx) {
  std::string path;
  for (auto* identifier : ctx->identifier()) {
    if (!path.empty()) path += '.';
    path += TextOf(identifier);
  }
  // The type arguments of all segments are gathered into one list, in source order; one that
  // builds to nothing is left out of the count.
  ASTNodeList typeArguments;
  for (auto* list : ctx->type_argument_list()) {
    for (auto* arg : list->type_()) {
      if (ASTNodePtr built = Build(arg)) typeArguments.push_back(std::move(built));
    }
  }
  // A type with the full name wins over a static member of its prefix, since the split at the last
  // dot is tried just when this lookup fails.
  if (HostTypeRef type = ResolveType(path, typeArguments))
    return Result(MakeAt<TypeNode>(ctx, type));

  const size_t lastDot = path.rfind('.');
  // Without a dot there is no owner to look in, so an unknown simple name ends the build here.
  if (lastDot == std::string::npos) throw ScriptError("Failed parsing Namespace or Type " + path);
  // A dotted name that is no type may be a static member of one (Math.PI): the prefix is the
  // type, resolved now, and possibly unknown.
  auto owner = MakeAt<TypeNode>(ctx, ResolveType(path.substr(0, lastDot), typeArguments));
  // For Math.PI the owner is Math and the member PI, to be read when the node is evaluated.
  // RequireType refuses such a node, so it cannot stand where a type is demanded.
  return Result(MakeAt<MemberAccessNode>(ctx, std::move(owner), path.substr(lastDot + 1)));
}

}  // namespace qob
