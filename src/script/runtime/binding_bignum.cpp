// HugeNumber and its companions for scripts: every public operation, the operators as the
// operator methods the runtime looks for, and the implicit conversion from double through which
// integers and doubles become amounts.
#include "bignum/huge_number.h"
#include "bignum/huge_power_cache.h"
#include "bignum/huge_sequence.h"
#include "bignum/huge_sequence_polynomial.h"
#include "script/runtime/core_bindings.h"

namespace qob {

// Each chain below ties a script-visible name, given as a string, to a C++ member or lambda.
// Scripts see the string, so renaming a C++ member needs only its pointer changed here, while
// changing a string, even an oddly spelled one, breaks the scripts that use it.
void RegisterBignumTypes() {
  using H = HugeNumber;
  // Set is overloaded, so a bare &H::Set would be ambiguous: the casts pick the double and
  // double-with-exponent forms, and a lambda picks the string one. The operators need lambdas
  // because they are expressions on two values; they take H by copy, leaving the script's operands
  // unchanged. Integers arriving through op_Implicit pass through double first, so above 2^53 they
  // may round: 9007199254740993 becomes 9007199254740992.
  bind::Struct<H>("HugeNumber")
      .Field("mantis", &H::mantis)
      .Field("exponent", &H::exponent)
      .Constructor<double>()
      .Method("Set", static_cast<void (H::*)(double)>(&H::Set))
      .Method("Set", static_cast<void (H::*)(double, std::uint64_t)>(&H::Set))
      .Method("Set", [](H& h, const std::string& precise) { h.Set(precise); })
      .StaticMethod("FromString", [](const std::string& precise) { return H::FromString(precise); })
      .Method("Add", &H::Add)
      .Method("Sub", &H::Sub)
      .Method("Multiply", &H::Multiply)
      .Method("Divivde", &H::Divivde)
      .Method("Ratio", &H::Ratio)
      .Method("CompareTo", &H::CompareTo)
      .Method("Round", &H::Round)
      .Property("Rounded", &H::Rounded)
      .Method("RoundNoDecimal", &H::RoundNoDecimal)
      .Method("Reduce", &H::Reduce)
      .Method("ToLossyDouble", &H::ToLossyDouble)
      .Method("ToLossyLong", &H::ToLossyLong)
      .Method("ToString", &H::ToString)
      .StaticMethod("ExponentString", [](std::uint64_t e) { return H::ExponentString(e); })
      .Method("ToLongString", &H::ToLongString)
      .Method("ToPreciseString", &H::ToPreciseString)
      .StaticMethod("op_Addition", [](H a, H b) { return a + b; })
      .StaticMethod("op_Subtraction", [](H a, H b) { return a - b; })
      .StaticMethod("op_Multiply", [](H a, H b) { return a * b; })
      .StaticMethod("op_Division", [](H a, H b) { return a / b; })
      .StaticMethod("op_Equality", [](H a, H b) { return a == b; })
      .StaticMethod("op_Inequality", [](H a, H b) { return a != b; })
      .StaticMethod("op_LessThan", [](H a, H b) { return a < b; })
      .StaticMethod("op_GreaterThan", [](H a, H b) { return a > b; })
      .StaticMethod("op_LessThanOrEqual", [](H a, H b) { return a <= b; })
      .StaticMethod("op_GreaterThanOrEqual", [](H a, H b) { return a >= b; })
      .StaticMethod("op_Implicit", [](double v) { return H(v); })
      .ToText([](const H& h) { return h.ToString(); });

  // Registered as static with no constructor or fields, so scripts reach it only through its two
  // functions. The lambdas pin the parameter types scripts see to double and int32_t.
  bind::Class<HugePowerCache>("HugePowerCache", TypeFlags::Static)
      .StaticMethod("Power",
                    [](double val, int32_t power) { return HugePowerCache::Power(val, power); })
      .StaticMethod("Integral", [](double val, int32_t from, int32_t to) {
        // Both bounds are forwarded as given, so the result for equal or reversed bounds is
        // decided by HugePowerCache::Integral.
        return HugePowerCache::Integral(val, from, to);
      });

  // The constructor takes four amounts, but only CurrentValue and level are exposed as fields.
  bind::Struct<HugeSequence>("HugeSequence")
      .Field("CurrentValue", &HugeSequence::CurrentValue)
      .Field("level", &HugeSequence::level)
      .Constructor<H, H, H, H>()
      .Method("Init", &HugeSequence::Init)
      .Method("Next", &HugeSequence::Next)
      .Method("SetLevel", &HugeSequence::SetLevel);

  // Shares its member names with HugeSequence but takes three amounts, not four; no common base is
  // registered, so scripts get two unrelated types.
  bind::Struct<HugeSequencePolynomial>("HugeSequencePolynomial")
      .Field("CurrentValue", &HugeSequencePolynomial::CurrentValue)
      .Field("level", &HugeSequencePolynomial::level)
      .Constructor<H, H, H>()
      .Method("Init", &HugeSequencePolynomial::Init)
      .Method("Next", &HugeSequencePolynomial::Next)
      .Method("SetLevel", &HugeSequencePolynomial::SetLevel);
}

}  // namespace qob
