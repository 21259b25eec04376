// object[i, j]. Arrays are indexed by integer values; anything else through its indexer,
// resolved once per node from the index types of its first use. When the value read is a
// structure, the node remembers the container and indices until the end of the run, so that a
// following member write (arr[1].x = 5) can store the changed copy back.
#pragma once

#include "script/ast/ast_node.h"
#include "script/runtime/icleanable.h"
#include "script/runtime/script_value.h"

namespace qob {

struct HostProperty;

class IndexerAccessNode : public ASTNode, public ICleanable {
 public:
  IndexerAccessNode(ASTNodePtr variable, ASTNodeList indicesExpression)
      : variable(std::move(variable)), indicesExpression(std::move(indicesExpression)) {}

  ASTNodePtr variable;
  ASTNodeList indicesExpression;
  const HostProperty* _indexerProperty = nullptr;  // none until first use
  ScriptValue _arrayCached;                        // null when nothing is remembered
  std::vector<ScriptValue> _indicesCached;
  bool _hasIndicesCached = false;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  ScriptValue _Set(const ScriptValue& value, ExecutionContext& context) override;
  const char* ClassName() const override { return "IndexerAccessNode"; }

  // Evaluates the indices and converts them to the parameter types of the indexer of
  // [varType] (resolving it on first use).
  std::vector<ScriptValue> ResolveIndices(ExecutionContext& context, HostTypeRef varType);
  void ResolveIndexerProperty(HostTypeRef varType, const std::vector<ScriptValue>& indices);
  // Writes [value] back to the remembered container; see the class comment.
  void SetBack(const ScriptValue& value);
  void Cleanup() override;
  // Leaves the cleanup list, so a run that failed before its cleanup never reaches a dead node.
  ~IndexerAccessNode() override;
};

}  // namespace qob
