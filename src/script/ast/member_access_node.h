// object.name (or Type.name for static access): a field, then a property, then a method group
// (searching base types while the group is empty), then, on a scene object, its component whose
// type has that name. Setting writes a field or property; a structure reached through an
// indexer is stored back into its container afterwards.
#pragma once

#include "script/ast/ast_node.h"
#include "script/ast/identifier_node.h"
#include "script/runtime/host_type.h"
#include "script/runtime/script_value.h"

namespace qob {

class MethodDesc;

class MemberAccessNode : public ASTNode {
 public:
  MemberAccessNode(ASTNodePtr variable, std::string name,
                   std::vector<HostTypeRef> genericParametters = {})
      : variable(std::move(variable)),
        name(std::move(name)),
        genericParametters(std::move(genericParametters)) {
    _objectName = dynamic_cast<IdentifierNode*>(this->variable.get());
  }

  ASTNodePtr variable;  // the object expression
  std::string name;
  std::vector<HostTypeRef> genericParametters;  // empty when the access names no type arguments

  ScriptValue _Evaluate(ExecutionContext& context) override;
  ScriptValue _Set(const ScriptValue& value, ExecutionContext& context) override;
  // Evaluate for a call written on this access: the same value and error lines; when the
  // member is a method group, [isMethodGroup] is set and [receiver] holds the object it was
  // found on (none for static access).
  ScriptValue EvaluateCallee(ExecutionContext& context, ScriptValue& receiver, bool& isMethodGroup);
  // For a call written on this access to a variable's object whose member is a method group:
  // the group, with [receiver] and the context's callerInstance set to the object, as
  // EvaluateCallee would leave them. None when the general way must run.
  const MethodDesc* PeekMethodGroup(ExecutionContext& context, ScriptValue& receiver);
  // Reading a field of a variable's object changes nothing: [out] takes the field's value and
  // the result is true. False, with nothing done, for any other shape of access.
  // Inline: a field whose place in objects of this type the site knows is a load.
  bool PeekField(ExecutionContext& context, ScriptValue& out) {
    if (const void* address = KnownPlace(context, Lookup::Direct::Read)) {
      out = HostField::ReadDirect(_lookup.directKind, address);
      return true;
    }
    return PeekAnyField(context, out);
  }
  // Set for an assignment written on this access: the same effects, value, errors and error
  // lines, without the node call when the target is a plain field of a variable's object.
  // Inline: a value that needs no conversion beyond a store is written where the site knows
  // the field lies; the stored value read back is what the conversion would have made.
  ScriptValue Assign(const ScriptValue& value, ExecutionContext& context) {
    if (void* address = KnownPlace(context, Lookup::Direct::ReadWrite);
        address && HostField::StoreDirect(_lookup.directKind, address, value))
      return HostField::ReadDirect(_lookup.directKind, address);
    return Set(value, context);
  }
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "MemberAccessNode"; }

  // When [variable] is an IndexerAccessNode and [parent] is a structure, stores [parent] back
  // where that node read it from.
  void WriteBackStruct(const ScriptValue& parent);

 private:
  // Member lookup by name is the slow step, so the node remembers what it found for the last
  // type it was evaluated on; types never change their members once scripts run.
  struct Lookup {
    const HostType* type = nullptr;
    const HostField* field = nullptr;
    const HostProperty* property = nullptr;
    std::shared_ptr<MethodDesc> group;  // non-empty group, possibly of a base type
    bool isEnumMember = false;          // a member of an enumeration type, read as a constant
    int64_t enumNumber = 0;
    // The field's direct form (HostField::addressOf), learnt from the first instance met:
    // its distance from the object's start, and whether it may be written that way.
    enum class Direct : uint8_t { Unknown, None, Read, ReadWrite } direct = Direct::Unknown;
    ValueKind directKind = ValueKind::Null;
    ptrdiff_t offset = 0;
  };
  const Lookup& Find(const HostType* type);
  // The field's address in the object of the variable [_objectName] when the site already
  // knows where the field lies in objects of that type and may use it [atLeast] so; null
  // otherwise. A type value or null never matches: the type remembered is an instance's.
  void* KnownPlace(ExecutionContext& context, Lookup::Direct atLeast) const {
    if (!_objectName || _lookup.direct < atLeast) return nullptr;
    const ScriptValue* o = _objectName->PeekValue(context);
    if (!o || o->GetType() != _lookup.type) return nullptr;
    return static_cast<char*>(o->RawPointer()) + _lookup.offset;
  }
  bool PeekAnyField(ExecutionContext& context, ScriptValue& out);
  // The address of the field in [o] when the lookup for o's type is a field with a direct
  // form (learnt now when not yet known), [write] asking for a writable one; null otherwise.
  void* DirectAddress(const ScriptValue& o, bool write);
  void LearnDirect(const ScriptValue& o);
  ScriptValue Resolve(ExecutionContext& context, ScriptValue* receiver, bool* foundGroup);
  Lookup _lookup;
  // The object expression when it is a name: a field of a variable's object is read and
  // written without copying the variable's value.
  IdentifierNode* _objectName = nullptr;
};

}  // namespace qob
