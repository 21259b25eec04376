// switch. Sections are tried in source order with C-style fall-through: once a section runs,
// every following section runs too until a break (or continue/return) stops the switch. The
// default section matches whenever it is reached, wherever it stands.
//
// A section written with several labels (case 1: case 2: body) is built as one SwitchSection
// per label, every label but the last with no statements: the empty sections fall through into
// the last one's body, which is exactly what a C# programmer expects of stacked labels.
#pragma once

#include "script/ast/ast_node.h"

namespace qob {

struct SwitchSection {
  ASTNodePtr label;        // none for the default section
  bool isDefault = false;  // the section's first label is `default`
  ASTNodePtr statements;   // none for a section without statements

  // True for the default section; otherwise the label (evaluated in [context]) compared with
  // [expr] through the "==" operator.
  bool CanEnter(const ScriptValue& expr, ExecutionContext& context) const;
};

class SwitchBlockNode : public ASTNode {
 public:
  SwitchBlockNode(ASTNodePtr conditionExpression, std::vector<SwitchSection> sections)
      : conditionExpression(std::move(conditionExpression)), sections(std::move(sections)) {}

  ASTNodePtr conditionExpression;
  std::vector<SwitchSection> sections;

  ScriptValue _Evaluate(ExecutionContext& context) override;
  const char* ClassName() const override { return "SwitchBlockNode"; }
};

}  // namespace qob
