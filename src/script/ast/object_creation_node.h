// new T(args), new T[n, m], new T[] { ... }, new List<T> { ... }.
#pragma once

#include <optional>

#include "script/ast/ast_node.h"

namespace qob {

class ObjectCreationNode : public ASTNode {
 public:
  ObjectCreationNode(HostTypeRef objectType, std::optional<ASTNodeList> parametters,
                     std::optional<ASTNodeList> arrayInitializer,
                     std::optional<ASTNodeList> arrayDimentions)
      : objectType(objectType),
        parametters(std::move(parametters)),
        arrayInitializer(std::move(arrayInitializer)),
        arrayDimentions(std::move(arrayDimentions)) {}

  HostTypeRef objectType;
  std::optional<ASTNodeList> parametters;       // none for "()" and for array creations
  std::optional<ASTNodeList> arrayInitializer;  // element nodes; nested lists for rank > 1
  std::optional<ASTNodeList> arrayDimentions;   // the lengths of new T[n, m]

  ScriptValue _Evaluate(ExecutionContext& context) override;
  std::string ErrorContext() const override;
  const char* ClassName() const override { return "ObjectCreationNode"; }
};

}  // namespace qob
