// Evaluation of the nodes that reach host objects: member access, calls, indexers, creation.
// Lookups are cached in the node (member by type, chosen overload and indexer once per site),
// so a frame hook or a patch that runs again does not search the binding again.
#include <fmt/format.h>

#include <new>

#include "script/ast/ast_nodes.h"
#include "script/runtime/arg_buffer.h"
#include "script/runtime/eval_support.h"
#include "script/runtime/execution_context.h"
#include "script/runtime/run_limits.h"
#include "script/runtime/script_context.h"

namespace qob {

namespace {

constexpr const char* kNullReference = "Object reference not set to an instance of an object.";

// The value parameter [i] of [params] takes from [args]: the argument converted to the
// parameter's type, else the parameter's default.
[[gnu::always_inline]] inline ScriptValue ArgumentFor(const HostParameters& params,
                                                   std::span<const ScriptValue> args, size_t i) {
  if (i < args.size()) return eval::ConvertType(args[i], params[i].ParameterType());
  if (params[i].HasDefaultValue()) return params[i].DefaultValue();
  throw ScriptError("No argument given for parameter " + params[i].name);
}

std::vector<const HostType*> TypesOf(std::span<const ScriptValue> values) {
  std::vector<const HostType*> types;
  types.reserve(values.size());
  for (const ScriptValue& v : values) types.push_back(v.GetType());
  return types;
}

}  // namespace

// --- Member access.

const MemberAccessNode::Lookup& MemberAccessNode::Find(const HostType* type) {
  if (_lookup.type == type) return _lookup;
  Lookup found;
  found.type = type;
  found.field = type->GetField(name);
  if (!found.field && type->IsEnum()) {
    // Enumeration members are the type's constants, reached as static fields are.
    for (const auto& [member, number] : type->EnumMembers()) {
      if (member == name) {
        found.isEnumMember = true;
        found.enumNumber = number;
        _lookup = std::move(found);
        return _lookup;
      }
    }
  }
  if (!found.field) found.property = type->GetProperty(name);
  if (!found.field && !found.property) {
    // Static methods of a base type are not in a derived type's group: walk up while empty.
    for (const HostType* t = type; t; t = t->BaseType()) {
      std::shared_ptr<MethodDesc> group = TypeConversions::ResolveMethod(t, name);
      if (!group->overloads.empty()) {
        found.group = std::move(group);
        break;
      }
    }
  }
  _lookup = std::move(found);
  return _lookup;
}

void MemberAccessNode::LearnDirect(const ScriptValue& o) {
  // Only an instance of a bound class or structure has its fields at fixed distances.
  const HostField* field = _lookup.field;
  _lookup.direct = Lookup::Direct::None;
  if (!field->HasDirectForm() || field->IsStatic() || !o.RawPointer() ||
      !(o.IsObject() || o.Kind() == ValueKind::Struct))
    return;
  // The accessors raise for an instance they cannot reach; so does the general way, which
  // such an instance keeps taking.
  void* address;
  try {
    address = field->addressOf(o);
  } catch (const std::exception&) {
    return;
  }
  _lookup.offset = static_cast<char*>(address) - static_cast<char*>(o.RawPointer());
  _lookup.directKind = field->directKind;
  _lookup.direct = field->setter ? Lookup::Direct::ReadWrite : Lookup::Direct::Read;
}

void* MemberAccessNode::DirectAddress(const ScriptValue& o, bool write) {
  // A type value is not an instance: its access is static (and its runtime type, System.Type,
  // has no instance fields with a direct form, so a cached lookup never matches it).
  if (o.IsNull() || o.IsType()) return nullptr;
  const Lookup& found = Find(o.GetType());
  if (!found.field) return nullptr;
  if (found.direct == Lookup::Direct::Unknown) LearnDirect(o);
  if (found.direct == Lookup::Direct::ReadWrite || (!write && found.direct == Lookup::Direct::Read))
    return static_cast<char*>(o.RawPointer()) + found.offset;
  return nullptr;
}

bool MemberAccessNode::PeekAnyField(ExecutionContext& context, ScriptValue& out) {
  // A field getter only reads the object, so the object may stay in its variable. Anything
  // else (null, a type, a property that may run game code) takes the general way.
  if (!_objectName) return false;
  const ScriptValue* o = _objectName->PeekValue(context);
  if (!o) return false;
  if (const void* address = DirectAddress(*o, false)) {
    out = HostField::ReadDirect(_lookup.directKind, address);
    return true;
  }
  if (o->IsNull() || o->IsType()) return false;
  const Lookup& found = Find(o->GetType());
  if (!found.field) return false;
  out = found.field->GetValue(*o);
  return true;
}

ScriptValue MemberAccessNode::_Evaluate(ExecutionContext& context) {
  // Not the inline PeekField: its copy here would cost this file the inlining of the name
  // reads on the call paths below.
  ScriptValue value;
  if (PeekAnyField(context, value)) return value;
  return Resolve(context, nullptr, nullptr);
}

ScriptValue MemberAccessNode::EvaluateCallee(ExecutionContext& context, ScriptValue& receiver,
                                             bool& isMethodGroup) {
  try {
    RunLimits::CheckStack();
    isMethodGroup = false;
    return Resolve(context, &receiver, &isMethodGroup);
  } catch (...) {
    LogFailure("Evaluating");
    throw;
  }
}

const MethodDesc* MemberAccessNode::PeekMethodGroup(ExecutionContext& context,
                                                    ScriptValue& receiver) {
  if (!_objectName) return nullptr;
  const ScriptValue* o = _objectName->PeekValue(context);
  if (!o || o->IsNull() || o->IsType()) return nullptr;
  const Lookup& found = Find(o->GetType());
  if (found.isEnumMember || found.field || found.property || !found.group) return nullptr;
  // The call holds its own reference to the object, whatever the method does to the variable.
  receiver = *o;
  // A loop calling methods of one object finds it there already: no count to move.
  if (!o->Ref() || o->Ref() != context.callerInstance.Ref() ||
      o->GetType() != context.callerInstance.GetType())
    context.callerInstance = *o;
  return found.group.get();
}

ScriptValue MemberAccessNode::Resolve(ExecutionContext& context, ScriptValue* receiver,
                                      bool* foundGroup) {
  if (!variable) throw ScriptError("Unresolved variable for member access " + name);
  ScriptValue o = variable->Evaluate(context);
  const HostType* type;
  ScriptValue instance;
  if (o.IsType()) {
    type = o.AsType();
    if (!type) throw ScriptError("Unresolved type");
  } else {
    if (o.IsNull()) throw ScriptError(kNullReference);
    type = o.GetType();
    instance = std::move(o);  // o is not read again: moving spares a reference count
  }
  const Lookup& found = Find(type);
  if (found.isEnumMember) return ScriptValue::Enum(type, found.enumNumber);
  if (found.field) return found.field->GetValue(instance);
  if (found.property) return found.property->GetValue(instance);
  if (found.group) {
    // A method group read for a later call (m = o.Foo; m()) finds its object in the context;
    // a call written on the access itself takes the receiver directly, so no other lookup
    // between the two can change it.
    if (receiver) {
      *receiver = instance;
      *foundGroup = true;
      context.callerInstance = std::move(instance);
      return ScriptValue::MethodGroup(found.group);
    }
    context.callerInstance = instance;
    return ScriptValue::BoundMethodGroup(found.group, std::move(instance), context.serial());
  }
  if (eval::IsSceneObject(instance)) return eval::ComponentByTypeName(instance, name);
  throw ScriptError("Invalid Member " + name + " on " + type->FullName());
}

ScriptValue MemberAccessNode::_Set(const ScriptValue& value, ExecutionContext& context) {
  if (_objectName) {
    // As in _Evaluate: a field of a variable's object is written where the object is. The
    // object is no structure read through an indexer, so nothing is stored back.
    const ScriptValue* o = _objectName->PeekValue(context);
    if (o && !o->IsNull() && !o->IsType()) {
      const Lookup& found = Find(o->GetType());
      if (found.field) {
        ScriptValue converted = eval::ConvertType(value, found.field->FieldType());
        void* address = DirectAddress(*o, true);
        if (!address || !HostField::StoreDirect(found.directKind, address, converted))
          found.field->SetValue(*o, converted);
        return converted;
      }
    }
  }
  if (!variable) throw ScriptError("Unresolved variable for member access " + name);
  ScriptValue p = variable->Evaluate(context);
  const HostType* type;
  ScriptValue instance;
  if (p.IsType()) {
    type = p.AsType();
    if (!type) throw ScriptError("Unresolved type");
  } else {
    if (p.IsNull()) throw ScriptError(kNullReference);
    type = p.GetType();
    instance = p;
  }
  const Lookup& found = Find(type);
  ScriptValue converted;
  if (found.field) {
    converted = eval::ConvertType(value, found.field->FieldType());
    found.field->SetValue(instance, converted);
  } else if (found.property && found.property->CanWrite()) {
    converted = eval::ConvertType(value, found.property->PropertyType());
    found.property->SetValue(instance, converted);
  } else {
    throw ScriptError("Cannot set member " + name + " of " + type->FullName());
  }
  WriteBackStruct(p);
  return converted;
}

void MemberAccessNode::WriteBackStruct(const ScriptValue& parent) {
  // Only a structure needs storing back; asking that first keeps the cast, which costs more
  // than the whole member write when it fails, off the path of every object member write.
  if (!parent.IsStruct()) return;
  if (auto* indexer = dynamic_cast<IndexerAccessNode*>(variable.get())) indexer->SetBack(parent);
}

// --- Calls.

std::string MethodCallNode::ErrorContext() const {
  std::string method = _methodInfo ? eval::MethodText(_methodInfo) : "Unresolved Method";
  return method + " Params(" + std::to_string(parametters.size()) + ")";
}

MemberAccessNode* MethodCallNode::MemberCallee() const {
  if (!_calleeKnown) {
    _memberCallee = dynamic_cast<MemberAccessNode*>(method.get());
    _calleeKnown = true;
  }
  return _memberCallee;
}

void MethodCallNode::ResolveMethodInfo(std::span<const ScriptValue> paramsValues,
                                       const MethodDesc& methodObj,
                                       const std::vector<HostTypeRef>* genericParams) {
  _methodInfo = methodObj.resolveMethod(TypesOf(paramsValues), genericParams, nullptr);
  _methodInfoGroup = &methodObj;
}

// Inlined into _Evaluate: one native frame less per script call, which deep recursion feels.
[[gnu::always_inline]] inline ScriptValue MethodCallNode::CallFunction(
    ICallable* function, ExecutionContext& context, std::span<const ScriptValue> args) {
  try {
    if (FunctionNode* script = function->AsScriptFunction())
      return script->Call(context.scriptContext()->RootContext(), args);
    return function->CallFromScript(context, args);
  } catch (const ScriptAbort&) {
    throw;
  } catch (...) {
    ThrowCallFailed(*function, args);
  }
}

void MethodCallNode::ThrowCallFailed(const ICallable& function,
                                     std::span<const ScriptValue> args) {
  throw ScriptError(
      "Script function call failed " + function.ToString() + " with parametters " + TypeList(args),
      std::current_exception());
}

ScriptValue MethodCallNode::CallCallee(const ScriptValue& callee, ExecutionContext& context,
                                       std::span<const ScriptValue> args) {
  // callee holds the function or group for the whole call, so a plain pointer is enough.
  if (callee.IsFunction())
    return CallFunction(static_cast<ICallable*>(callee.RawPointer()), context, args);
  ScriptValue receiver;
  bool ownReceiver = false;
  const MethodDesc* group = CalleeGroup(callee, context, args, receiver, ownReceiver);
  return CallGroup(*group, args, ownReceiver ? receiver : context.callerInstance);
}

ScriptValue MethodCallNode::_Evaluate(ExecutionContext& context) {
  // The argument values live in this frame: a call allocates nothing for them.
  const size_t count = parametters.size();
  ArgBuffer evaluated(count, [&](size_t i) __attribute__((always_inline)) {
    return eval::Quick(parametters[i], _arguments[i], context);
  });
  const std::span<const ScriptValue> args(evaluated.data, count);

  if (_callee.name) {
    // F(...) with F a variable holding a function: only the function's reference is taken,
    // so a body that assigns F again cannot free the function while it runs.
    const ScriptValue* f = _callee.name->PeekValue(context);
    if (f && f->IsFunction()) {
      const std::shared_ptr<void> keep = f->Ref();
      return CallFunction(static_cast<ICallable*>(keep.get()), context, args);
    }
  }
  MemberAccessNode* access = MemberCallee();
  if (!access) return CallCallee(eval::Quick(method, _callee, context), context, args);
  ScriptValue receiver;
  bool ownReceiver = false;
  // o.Name(...) on a variable's object: the group comes straight from the member lookup,
  // without a group value in between.
  const MethodDesc* group = access->PeekMethodGroup(context, receiver);
  if (group) {
    ownReceiver = true;
  } else {
    ScriptValue callee = access->EvaluateCallee(context, receiver, ownReceiver);
    // callee holds the function for the whole call, so a plain pointer is enough.
    if (callee.IsFunction())
      return CallFunction(static_cast<ICallable*>(callee.RawPointer()), context, args);
    group = CalleeGroup(callee, context, args, receiver, ownReceiver);
  }
  return CallGroup(*group, args, ownReceiver ? receiver : context.callerInstance);
}

const MethodDesc* MethodCallNode::CalleeGroup(const ScriptValue& callee, ExecutionContext& context,
                                              std::span<const ScriptValue> args,
                                              ScriptValue& receiver, bool& ownReceiver) {
  // A group value (from a variable, or a field holding one) read in this very context keeps
  // the object it was read off; one read elsewhere runs on this context's last lookup, as a
  // group value always has.
  uint64_t scope = 0;
  if (const ScriptValue* bound = callee.BoundReceiver(scope); bound && scope == context.serial()) {
    receiver = *bound;
    ownReceiver = true;
  }
  if (!callee.IsMethodGroup())
    throw ScriptError("Unresolved Method on " + SafeTostring(callee, "null") +
                      " with parametters " + TypeList(args));
  // callee holds the group for the whole call, so a plain pointer is enough.
  return static_cast<const MethodDesc*>(callee.RawPointer());
}

ScriptValue MethodCallNode::CallGroup(const MethodDesc& methodGroup,
                                      std::span<const ScriptValue> args,
                                      const ScriptValue& instance) {
  const MethodDesc* group = &methodGroup;
  if (group->overloads.empty()) throw ScriptError("Missing Method " + group->ToString());
  // The overload was chosen for one method group (one type and name); the same site reached
  // with a group of another type (List<int>.Add, then List<string>.Add) chooses again.
  if (!_methodInfo || _methodInfoGroup != group) {
    MemberAccessNode* access = MemberCallee();
    ResolveMethodInfo(args, *group, access ? &access->genericParametters : nullptr);
  }
  if (!_methodInfo)
    throw ScriptError("Unresolved Signature " + group->ToString() + " with parametters " +
                      TypeList(args));

  const HostParameters& params = _methodInfo->GetParameters();
  // Each value is made in its place, in order.
  ArgBuffer converted(params.size(), [&](size_t i) { return ArgumentFor(params, args, i); });
  try {
    return _methodInfo->Invoke(instance,
                               std::span<const ScriptValue>(converted.data, params.size()));
  } catch (const ScriptAbort&) {
    throw;
  } catch (...) {
    throw ScriptError(
        "Method call failed " + group->ToString() + " with parametters " + TypeList(args),
        std::current_exception());
  }
}

// --- Indexers.

IndexerAccessNode::~IndexerAccessNode() {
  ScriptContext::RemoveFromCleanupList(this);
}

void IndexerAccessNode::ResolveIndexerProperty(HostTypeRef varType,
                                               const std::vector<ScriptValue>& indices) {
  _indexerProperty = TypeConversions::ResolveIndexer(varType, TypesOf(indices));
}

std::vector<ScriptValue> IndexerAccessNode::ResolveIndices(ExecutionContext& context,
                                                           HostTypeRef varType) {
  std::vector<ScriptValue> indices;
  indices.reserve(indicesExpression.size());
  for (const ASTNodePtr& e : indicesExpression) indices.push_back(eval::Eval(e, context));
  if (!_indexerProperty) ResolveIndexerProperty(varType, indices);
  if (!_indexerProperty)
    throw ScriptError("No indexer on " + varType->FullName() + " for " + TypeList(indices));
  const HostParameters& params = _indexerProperty->GetIndexParameters();
  if (indices.size() > params.size())
    throw ScriptError("Too many indices for the indexer of " + varType->FullName());
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = eval::ConvertType(indices[i], params[i].ParameterType());
  return indices;
}

namespace {
std::vector<int64_t> ArrayIndices(const ASTNodeList& expressions, ExecutionContext& context) {
  std::vector<int64_t> indices;
  indices.reserve(expressions.size());
  for (const ASTNodePtr& e : expressions)
    indices.push_back(eval::IntegerValue(eval::Eval(e, context)));
  return indices;
}
void CheckRank(const ScriptArray& array, size_t count) {
  if (static_cast<int>(count) != array.Rank())
    throw ScriptError(fmt::format("Wrong number of indices inside []; expected {}", array.Rank()));
}
}  // namespace

ScriptValue IndexerAccessNode::_Evaluate(ExecutionContext& context) {
  ScriptValue o = eval::Eval(variable, context);
  if (o.IsNull()) throw ScriptError(kNullReference);
  ScriptValue result;
  std::vector<ScriptValue> indices;
  if (o.IsArray()) {
    std::shared_ptr<ScriptArray> array = o.AsArray();
    std::vector<int64_t> at = ArrayIndices(indicesExpression, context);
    CheckRank(*array, at.size());
    result = array->Get(at);
    if (result.IsStruct())
      for (int64_t i : at) indices.push_back(ScriptValue::Int64(i));
  } else {
    indices = ResolveIndices(context, o.GetType());
    if (!_indexerProperty->CanRead())
      throw ScriptError("The indexer of " + o.GetType()->FullName() + " cannot be read");
    result = _indexerProperty->GetValue(o, indices);
  }
  if (result.IsStruct()) {
    _arrayCached = o;
    _indicesCached = std::move(indices);
    _hasIndicesCached = true;
    ScriptContext::AddToCLeanupList(this);
  }
  return result;
}

ScriptValue IndexerAccessNode::_Set(const ScriptValue& value, ExecutionContext& context) {
  ScriptValue o = eval::Eval(variable, context);
  if (o.IsNull()) throw ScriptError(kNullReference);
  if (o.IsArray()) {
    std::shared_ptr<ScriptArray> array = o.AsArray();
    std::vector<int64_t> at = ArrayIndices(indicesExpression, context);
    CheckRank(*array, at.size());
    array->Set(at, eval::ConvertType(value, array->ElementType()));
    return value;
  }
  std::vector<ScriptValue> indices = ResolveIndices(context, o.GetType());
  if (!_indexerProperty->CanWrite())
    throw ScriptError("The indexer of " + o.GetType()->FullName() + " cannot be written");
  ScriptValue converted = eval::ConvertType(value, _indexerProperty->PropertyType());
  _indexerProperty->SetValue(o, converted, indices);
  return converted;
}

void IndexerAccessNode::SetBack(const ScriptValue& value) {
  if (_arrayCached.IsNull() || !_hasIndicesCached) return;
  if (_arrayCached.IsArray()) {
    std::vector<int64_t> at;
    for (const ScriptValue& i : _indicesCached) at.push_back(i.AsInt64Bits());
    _arrayCached.AsArray()->Set(at, value);
    Cleanup();
    return;
  }
  if (_indexerProperty && _indexerProperty->CanWrite())
    _indexerProperty->SetValue(_arrayCached, value, _indicesCached);
}

void IndexerAccessNode::Cleanup() {
  _arrayCached = ScriptValue();
  _indicesCached.clear();
  _hasIndicesCached = false;
}

// --- Object creation.

namespace {

// Guards array creation against lengths no player device could hold.
constexpr int64_t kMaxArrayElements = static_cast<int64_t>(kMaxCollectionElements);

std::vector<int64_t> InitializerLengths(const ASTNodeList& initializer, int rank) {
  std::vector<int64_t> lengths{static_cast<int64_t>(initializer.size())};
  const ASTNodeList* level = &initializer;
  for (int d = 1; d < rank; ++d) {
    auto* nested =
        level->empty() ? nullptr : dynamic_cast<ExpressionsListNode*>(level->front().get());
    if (!nested) throw ScriptError(fmt::format("A nested array initializer is expected"));
    level = &nested->expressions;
    lengths.push_back(static_cast<int64_t>(level->size()));
  }
  return lengths;
}

// The initializer element at [position], walking the nested lists.
const ASTNodePtr& InitializerElement(const ASTNodeList& initializer,
                                     const std::vector<int64_t>& position,
                                     const std::vector<int64_t>& lengths) {
  const ASTNodeList* level = &initializer;
  for (size_t d = 0;; ++d) {
    if (static_cast<int64_t>(level->size()) != lengths[d])
      throw ScriptError(fmt::format("An array initializer of length {} is expected", lengths[d]));
    const ASTNodePtr& element = (*level)[position[d]];
    if (d + 1 == position.size()) return element;
    auto* nested = dynamic_cast<ExpressionsListNode*>(element.get());
    if (!nested) throw ScriptError("A nested array initializer is expected");
    level = &nested->expressions;
  }
}

ScriptValue CreateArray(const HostType* arrayType, const std::optional<ASTNodeList>& dimensions,
                        const std::optional<ASTNodeList>& initializer, ExecutionContext& context) {
  int rank = arrayType->ArrayRank();
  std::vector<int64_t> lengths;
  if (initializer) {
    lengths = InitializerLengths(*initializer, rank);
  } else {
    if (!dimensions || static_cast<int>(dimensions->size()) != rank)
      throw ScriptError("Array creation must have array size or array initializer");
    for (const ASTNodePtr& d : *dimensions)
      lengths.push_back(eval::IntegerValue(eval::Eval(d, context)));
  }
  int64_t total = 1;
  for (int64_t n : lengths) {
    if (n < 0) throw ScriptError("Arithmetic operation resulted in an overflow.");
    total *= n;
    if (total > kMaxArrayElements)
      throw ScriptError(fmt::format("Array of more than {} elements", kMaxArrayElements));
  }
  auto array = std::make_shared<ScriptArray>(arrayType, lengths);
  if (initializer && total > 0) {
    // Positions are visited with the first index running fastest; each element is evaluated
    // once, when its position is reached.
    std::vector<int64_t> position(lengths.size(), 0);
    for (int64_t n = 0; n < total; ++n) {
      const ASTNodePtr& element = InitializerElement(*initializer, position, lengths);
      array->Set(position, eval::ConvertType(eval::Eval(element, context), array->ElementType()));
      for (size_t d = 0; d < position.size(); ++d) {
        if (++position[d] < lengths[d]) break;
        position[d] = 0;
      }
    }
  }
  return ScriptValue::Array(std::move(array));
}

}  // namespace

ScriptValue ObjectCreationNode::_Evaluate(ExecutionContext& context) {
  if (!objectType) throw ScriptError("Unresolved Type");
  if (objectType->IsArray())
    return CreateArray(objectType, arrayDimentions, arrayInitializer, context);

  ScriptValue created;
  if (parametters && !parametters->empty()) {
    std::vector<ScriptValue> args;
    args.reserve(parametters->size());
    for (const ASTNodePtr& p : *parametters) args.push_back(eval::Eval(p, context));
    const HostConstructor* ctor = TypeConversions::ResolveConstructor(objectType, TypesOf(args));
    if (!ctor) {
      std::vector<ScriptValue> types;
      for (const ScriptValue& a : args)
        types.push_back(a.IsNull() ? ScriptValue() : ScriptValue::Type(a.GetType()));
      throw ScriptError("Unresolved constructor " +
                        SafeTostring(ScriptValue::Type(objectType), "null") + ToStringList(types));
    }
    const HostParameters& params = ctor->GetParameters();
    ArgBuffer converted(params.size(), [&](size_t i) { return ArgumentFor(params, args, i); });
    created = ctor->Invoke(std::span<const ScriptValue>(converted.data, params.size()));
  } else {
    created = objectType->CreateDefault();
  }

  if (arrayInitializer) {
    if (!objectType->IsCollection())
      throw ScriptError("Cannot initialize type " + objectType->FullName() +
                        " with a collection initializer");
    const auto& typeArgs = objectType->GenericArguments();
    const HostType* elementType = typeArgs.empty() ? nullptr : typeArgs.front();
    for (const ASTNodePtr& e : *arrayInitializer)
      objectType->AddToCollection(created, eval::ConvertType(eval::Eval(e, context), elementType));
  }
  return created;
}

}  // namespace qob
