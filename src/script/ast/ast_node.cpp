// The node wrappers that log an error line on the way out, the text helpers of error messages,
// and the parts of the node classes that are fixed at building (constructors, error contexts).
#include "script/ast/ast_node.h"

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "script/ast/ast_nodes.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/host_type.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_value.h"

namespace qob {

namespace {
std::string TypeNameOrNull(const HostType* t) {
  return t ? t->FullName() : "null";
}
}  // namespace

// Out-of-line twin of Evaluate in the header. The stack check stands inside the try, so its
// failure is logged against this node like one from _Set.
ScriptValue ASTNode::Set(const ScriptValue& value, ExecutionContext& context) {
  try {
    RunLimits::CheckStack();
    return _Set(value, context);
  } catch (...) {
    LogFailure("Setting");
    throw;
  }
}

// The bare throw inside re-raises the exception now being handled, which is how its type is found
// out. Call it from a catch handler and nowhere else: with no exception in flight, a bare throw
// ends the process.
void ASTNode::LogFailure(const char* action) const {
  try {
    throw;
  } catch (ScriptAbort& abort) {
    // The abort is caught by reference, so the mark stays on the very object that the caller then
    // rethrows, and nodes further out see it and keep quiet.
    if (abort.logged) return;
    abort.logged = true;
  } catch (...) {
    // Every other failure is logged by each node it passes.
  }
  logError(fmt::format("Script error at line {} {} {}", _lineNumber, action, ClassName()));
}

ScriptValue ASTNode::_Evaluate(ExecutionContext&) {
  throw ScriptError("Cannot evaluate " + FullClassName());
}

void ASTNode::_Execute(ExecutionContext& context) {
  _Evaluate(context);
}

ScriptValue ASTNode::_Set(const ScriptValue&, ExecutionContext&) {
  throw ScriptError("Cannot set " + FullClassName());
}

void ASTNode::logError(const std::string& err) const {
  if (MuteErrors()) return;
  std::string context = ErrorContext();
  if (context.empty())
    engine::Log::Error(err);
  else
    engine::Log::Error(err + " : " + context);
}

std::string ASTNode::SafeTostring(const ScriptValue& val, const std::string& defVal) {
  return val.IsNull() ? defVal : val.ToString();
}

std::string ASTNode::TypeList(std::span<const ScriptValue> paramsValues) {
  std::string out = "(";
  for (size_t i = 0; i < paramsValues.size(); ++i) {
    if (i) out += ", ";
    out += TypeNameOrNull(paramsValues[i].GetType());
  }
  return out + ")";
}

std::string ASTNode::ToStringList(const std::vector<ScriptValue>& Values) {
  std::string out = "(";
  for (size_t i = 0; i < Values.size(); ++i) {
    if (i) out += ", ";
    out += SafeTostring(Values[i], "null");
  }
  return out + ")";
}

// --- Construction-time parts of the node classes.

BinaryOperatorNode::BinaryOperatorNode(std::string op, ASTNodePtr a, ASTNodePtr b)
    : operatorStr(std::move(op)), expressionA(std::move(a)), expressionB(std::move(b)) {
  if (operatorStr == "&&")
    _kind = Kind::And;
  else if (operatorStr == "||")
    _kind = Kind::Or;
  else if (operatorStr == "is")
    _kind = Kind::Is;
  else if (operatorStr == "as")
    _kind = Kind::As;
  else if (operatorStr == "??")
    _kind = Kind::Coalesce;
  else
    _kind = Kind::Other;
  _op = TypeConversions::ParseOperator(operatorStr);
  // These raw pointers look into the children that expressionA and expressionB own. Replacing
  // either child after construction would leave them stale.
  _nameA = dynamic_cast<IdentifierNode*>(expressionA.get());
  _nameB = dynamic_cast<IdentifierNode*>(expressionB.get());
  if (auto* literal = dynamic_cast<LitteralNode*>(expressionA.get())) _literalA = &literal->value;
  if (auto* literal = dynamic_cast<LitteralNode*>(expressionB.get())) _literalB = &literal->value;
  _fieldA = dynamic_cast<MemberAccessNode*>(expressionA.get());
  // For i < 10, _nameA and _literalB are set and this is true. For a.b < 10 the left side is
  // neither a name nor a literal, so it stays false.
  _operands = _kind == Kind::Other && (_nameA || _literalA) && (_nameB || _literalB);
}

// Casting a null node gives null, so an absent child yields a QuickChild with all three pointers
// empty.
QuickChild QuickChild::Of(const ASTNodePtr& node) {
  QuickChild quick;
  quick.name = dynamic_cast<IdentifierNode*>(node.get());
  quick.op = dynamic_cast<BinaryOperatorNode*>(node.get());
  if (auto* literal = dynamic_cast<LitteralNode*>(node.get())) quick.literal = &literal->value;
  return quick;
}

// Reads condition, increment and statements, so those must be in place first. The pointers it
// keeps are borrowed from them.
void LoopNode::Prepare() {
  _test = QuickChild::Of(condition);
  _counterStep = dynamic_cast<PostOperatorNode*>(increment.get());
  _body = statements.get();
  // A block holding one statement is run as that statement, without the list around it. An empty
  // list, a longer one, or a single empty slot keeps the list node.
  if (auto* list = dynamic_cast<StatementsListNode*>(_body);
      list && list->statements.size() == 1 && list->statements[0])
    _body = list->statements[0].get();
}

std::string BinaryOperatorNode::ErrorContext() const {
  return "Operator: " + operatorStr;
}

std::string CastOperatorNode::ErrorContext() const {
  return "CastType: " + TypeNameOrNull(castType);
}

AssignmentNode::AssignmentNode(std::string op, ASTNodePtr target, ASTNodePtr value)
    : operatorStr(std::move(op)), variable(std::move(target)), expression(std::move(value)) {
  static const std::pair<const char*, const char*> kCompound[] = {
      {"=", "="}, {"+=", "+"}, {"-=", "-"}, {"*=", "*"}, {"/=", "/"}, {"&=", "&"}, {"|=", "|"}};
  // An operator missing from the table, such as "%=", matches no row and leaves _binaryOperator
  // empty, the mark of one that evaluation refuses.
  for (const auto& [text, binary] : kCompound)
    if (operatorStr == text) _binaryOperator = binary;
  if (!_binaryOperator.empty() && _binaryOperator != "=")
    _op = TypeConversions::ParseOperator(_binaryOperator);
  _targetName = dynamic_cast<IdentifierNode*>(variable.get());
  _targetMember = dynamic_cast<MemberAccessNode*>(variable.get());
  // x = x + e: the sum may grow x's text in place.
  auto* sum = dynamic_cast<BinaryOperatorNode*>(expression.get());
  // s = s + p qualifies. s = p + s does not, as its left operand is another name, and neither does
  // s = s + a + b, which leans left as (s + a) + b and so has a sum on its left.
  if (_targetName && _binaryOperator == "=" && sum && sum->op() == BinaryOp::Add &&
      sum->kind() == BinaryOperatorNode::Kind::Other) {
    auto* operand = dynamic_cast<IdentifierNode*>(sum->expressionA.get());
    if (operand && operand->name == _targetName->name) sum->AppendsToItsOperand();
  }
}

// The id is made from the member name, since the parameter n has been moved from by then.
IdentifierNode::IdentifierNode(std::string n)
    : name(std::move(n)), _nameId(ExecutionContext::InternName(name)) {
  // The order of the tests decides mixed names: "@a/b" is ScenePathAt because '@' is tested first,
  // while "$a/b" is ScenePath because the slash is tested before '$'.
  if (!name.empty() && name[0] == '@')
    _form = Form::ScenePathAt;
  else if (name.find('/') != std::string::npos)
    _form = Form::ScenePath;
  else if (!name.empty() && name[0] == '$')
    _form = Form::Global;
  else
    _form = Form::Plain;
}

// A generic argument without a type still shows: a member Get with one null argument reads
// "Get<null>".
std::string MemberAccessNode::ErrorContext() const {
  std::string out = name.empty() ? "(null)" : name;
  if (!genericParametters.empty()) {
    out += "<";
    for (size_t i = 0; i < genericParametters.size(); ++i) {
      if (i) out += ", ";
      out += TypeNameOrNull(genericParametters[i]);
    }
    out += ">";
  }
  return out;
}

// The numbers are element counts, not array lengths: new T[3, 4] reports "Dimentions:2".
std::string ObjectCreationNode::ErrorContext() const {
  std::string out = objectType ? objectType->FullName() : "Unresolved Type";
  if (arrayDimentions) out += " Dimentions:" + std::to_string(arrayDimentions->size());
  if (arrayInitializer) out += " Initializer:" + std::to_string(arrayInitializer->size());
  return out;
}

}  // namespace qob
