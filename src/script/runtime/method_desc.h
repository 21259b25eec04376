// MethodDesc: a method group, every public overload of one method name on one type, with the
// choice of the best overload for a list of argument types.
//
// Groups are built once per (type, name) by TypeConversions::ResolveMethod and shared by every
// call site that names the same method: the overload list never changes after construction.
// Choosing allocates nothing on the common path (non-generic candidates).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/runtime/host_type.h"

namespace qob {

class MethodDesc {
 public:
  // An empty group of [name] on [parentType]; no name gives "(Anonymous)".
  MethodDesc(const HostType* parentType, std::optional<std::string_view> name);

  // Every public method of _parentType whose name equals _name, in the binding's order.
  std::vector<const HostMethod*> overloads;
  const HostType* _parentType;
  std::string _name;

  // The best overload for arguments of [types] (nullptr entries for null arguments), or
  // nullptr. Generic method definitions are considered only when [genericParams] is given and
  // has their arity; the method made for those arguments is then scored and returned. When
  // [returnType] is given, a candidate's result must convert to it and that cost is added.
  const HostMethod* resolveMethod(std::span<const HostType* const> types,
                                  const std::vector<const HostType*>* genericParams = nullptr,
                                  const HostType* returnType = nullptr) const;

  // "<parent full name or null>.<name> (<n> overloads)".
  std::string ToString() const;

  const HostType* ParentType() const { return _parentType; }
  const std::string& Name() const { return _name; }
};

}  // namespace qob
