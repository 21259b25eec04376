/*
 * Picks the overload of a method group that costs least to call with the given argument types. A
 * generic definition is first closed over the supplied type arguments, then TypeConversions scores
 * the candidate and incompatible ones drop out. The lowest total wins, and the order of the list
 * settles ties.
 */
#include "script/runtime/method_desc.h"

#include "script/runtime/type_conversions.h"

namespace qob {

namespace {
// The best score starts just below "incompatible" so that a sum of costs near it never wins.
constexpr int32_t kBestStart = 2147483637;
}  // namespace

MethodDesc::MethodDesc(const HostType* parentType, std::optional<std::string_view> name)
    : _parentType(parentType), _name(name ? std::string(*name) : std::string("(Anonymous)")) {}

const HostMethod* MethodDesc::resolveMethod(std::span<const HostType* const> types,
                                            const std::vector<const HostType*>* genericParams,
                                            const HostType* returnType) const {
  const HostMethod* best = nullptr;
  int64_t bestScore = kBestStart;
  for (const HostMethod* candidate : overloads) {
    const HostMethod* m = candidate;
    if (candidate->IsGenericMethodDefinition()) {
      if (!genericParams || static_cast<int>(genericParams->size()) != candidate->GenericArity()) {
        continue;
      }
      m = candidate->MakeGenericMethod(*genericParams);
    }
    int64_t score = TypeConversions::ParamsCompatibilityScore(m->parameters, types);
    if (score == TypeConversions::kIncompatible) continue;
    if (returnType) {
      int32_t r = TypeConversions::ConversionScore(m->returnType, returnType);
      if (r == TypeConversions::kIncompatible) continue;
      score += r;
    }
    // A total of zero ends the search at once, leaving later overloads unscored. Otherwise the
    // strict comparison below keeps the earlier of two equal totals: with totals 3, 2 and 2, the
    // second candidate is returned.
    if (score == 0) return m;
    if (score < bestScore) {
      bestScore = score;
      best = m;
    }
  }
  return best;
}

std::string MethodDesc::ToString() const {
  return (_parentType ? _parentType->FullName() : std::string("null")) + "." + _name + " (" +
         std::to_string(overloads.size()) + " overloads)";
}

}  // namespace qob
