// The in-game debug console: components register some of their methods as commands under a
// name at start-up and unregister them when destroyed; a developer types a command line
// ("Print 2 0 0.5", "DumpSave \"my save.json\"") and the console parses the arguments into the
// method's parameter types and calls it.
//
// Command lines: the name, then arguments separated by blanks. An argument in double quotes may
// hold blanks; inside quotes \" and \\ stand for a quote and a backslash. Parameter types and the
// texts they accept (invariant culture, the whole token must be used):
//   int (32-bit), long (64-bit)  decimal with optional sign: -12
//   float, double                decimal or exponent form: 0.5, -1e3, .5; finite only ("nan",
//                                "inf" and values past the type's range are refused)
//   bool                         true/false (any case), 1/0
//   string                       any token; "" is the empty string
// Names are matched without regard to case. Several commands may share a name when their
// argument counts differ (LoadSave() and LoadSave(string)); the count picks one.
// "help" (unless a component registers its own) answers with every command's signature, one a
// line.
//
// A command refuses an argument outside its range by throwing ConsoleArgumentError (see
// RequireArgument): the line fails with that one message, logged as a warning, and the command
// has changed nothing.
//
// Invariant: Execute never throws. Every failure (unknown command, wrong count, a bad argument,
// an exception from the command) comes back as a result with ok = false and a message naming
// the command, and is logged as a warning (an exception from the command: logged as exception).
// Main thread only; a command may register or unregister commands while it runs.
#pragma once

#include "platform/service_slot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class ConsoleArgType { Int, Long, Float, Double, Bool, String };

// Thrown by a command for an argument outside its range; the message is the whole answer.
class ConsoleArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ConsoleArgumentError "[command]: [argument] must be [lowest] … [highest]; got [value]"
// unless lowest ≤ value ≤ highest. Call it for every argument before the command changes
// anything.
template <class T>
void RequireArgument(std::string_view command, std::string_view argument, T value, T lowest,
                     T highest) {
  if (lowest <= value && value <= highest) return;
  auto text = [](T v) {
    if constexpr (std::is_floating_point_v<T>) {
      std::string s = std::to_string(v);
      // "0.500000" reads as 0.5.
      while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
      }
      return s;
    } else {
      return std::to_string(v);
    }
  };
  throw ConsoleArgumentError(std::string(command) + ": " + std::string(argument) + " must be " +
                             text(lowest) + " … " + text(highest) + "; got " + text(value));
}

// "int", "long", "float", "double", "bool", "string".
std::string_view ConsoleArgTypeName(ConsoleArgType type);

using ConsoleValue = std::variant<int32_t, int64_t, float, double, bool, std::string>;

struct ConsoleParameter {
  ConsoleArgType type;
  std::string name;
};

struct ConsoleCommandInfo {
  std::string name;
  std::vector<ConsoleParameter> parameters;
  const void* owner = nullptr;
  // "Print(int modelId, int startLayer, float startHeight)".
  std::string Signature() const;
};

struct ConsoleResult {
  bool ok = false;
  // On success the command's own output (empty for a command returning nothing); on failure
  // the reason, e.g. "Unknown command: Prnt".
  std::string message;
};

namespace console_detail {

template <class T>
struct Arg;  // only the parameter types below are allowed
template <ConsoleArgType K, class S>
struct ArgOf {
  static constexpr ConsoleArgType kType = K;
  using Stored = S;  // the alternative of ConsoleValue that holds it
};
template <>
struct Arg<int32_t> : ArgOf<ConsoleArgType::Int, int32_t> {};
template <>
struct Arg<long> : ArgOf<ConsoleArgType::Long, int64_t> {};
template <>
struct Arg<long long> : ArgOf<ConsoleArgType::Long, int64_t> {};
template <>
struct Arg<float> : ArgOf<ConsoleArgType::Float, float> {};
template <>
struct Arg<double> : ArgOf<ConsoleArgType::Double, double> {};
template <>
struct Arg<bool> : ArgOf<ConsoleArgType::Bool, bool> {};
template <>
struct Arg<std::string> : ArgOf<ConsoleArgType::String, std::string> {};
template <>
struct Arg<std::string_view> : ArgOf<ConsoleArgType::String, std::string> {};

template <class... A>
struct TypeList {};

template <class T>
using Plain = std::remove_cvref_t<T>;

// The parsed value for a parameter of type T (string_view parameters view the parsed string).
template <class T>
decltype(auto) Take(ConsoleValue& v) {
  using P = Plain<T>;
  using S = typename Arg<P>::Stored;
  if constexpr (std::is_same_v<P, std::string_view>)
    return std::string_view(std::get<std::string>(v));
  else if constexpr (std::is_same_v<P, S>)
    return (std::get<P>(v));
  else
    return static_cast<P>(std::get<S>(v));
}

template <class R>
std::string ResultText(R&& r) {
  using P = Plain<R>;
  if constexpr (std::is_same_v<P, std::string>)
    return std::forward<R>(r);
  else if constexpr (std::is_same_v<P, bool>)
    return r ? "True" : "False";
  else
    return std::to_string(r);
}

template <class R, class... A>
struct Signature {
  using Result = R;
  using Args = TypeList<A...>;
};
template <class F>
struct Traits : Traits<decltype(&F::operator())> {};
template <class R, class... A>
struct Traits<R (*)(A...)> : Signature<R, A...> {};
template <class R, class... A>
struct Traits<R(A...)> : Signature<R, A...> {};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...)> : Signature<R, A...> {};
template <class C, class R, class... A>
struct Traits<R (C::*)(A...) const> : Signature<R, A...> {};

}  // namespace console_detail

class DebugConsole {
 public:
  using Invoker = std::function<std::string(std::vector<ConsoleValue>&)>;

  DebugConsole() = default;
  DebugConsole(const DebugConsole&) = delete;
  DebugConsole& operator=(const DebugConsole&) = delete;

  // The console the game's components register with.
  static DebugConsole& Instance() { return ServiceSlot<DebugConsole>::Get(); }
  static std::shared_ptr<DebugConsole> MakeDefault() { return std::make_shared<DebugConsole>(); }

  // Registers [fn] (a lambda or function taking the parameter types above, returning nothing,
  // a string, a bool or a number) as command [name] of [owner]. [parameterNames] label the
  // parameters in listings and messages ("arg1", ... when not given). A command of another or
  // the same owner with the same name and argument count is replaced (with a warning when the
  // owner differs). [owner] is only a key for Unregister; the caller keeps whatever [fn]
  // captures alive until it unregisters.
  template <class F>
  void Register(const void* owner, std::string name, F&& fn,
                std::vector<std::string> parameterNames = {}) {
    using T = console_detail::Traits<std::remove_cvref_t<F>>;
    RegisterWith<typename T::Result>(owner, std::move(name), std::forward<F>(fn),
                                     std::move(parameterNames), typename T::Args{});
  }

  // Registers the method [method] of [object] as command [name]; [object] is the owner.
  template <class C, class M, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
  void Register(C* object, std::string name, M method,
                std::vector<std::string> parameterNames = {}) {
    using T = console_detail::Traits<M>;
    RegisterMethod<typename T::Result>(object, std::move(name), method, std::move(parameterNames),
                                       typename T::Args{});
  }

  // Removes every command of [owner], or only those named [name] (any argument count).
  void Unregister(const void* owner);
  void Unregister(const void* owner, std::string_view name);

  // Parses and runs one command line. See the invariant above.
  ConsoleResult Execute(std::string_view line);

  // Every registered command, sorted by name then argument count.
  std::vector<ConsoleCommandInfo> Commands() const;
  bool Has(std::string_view name) const;

  // Splits a command line into tokens (see the quoting rules above). Returns false and sets
  // [error] for an unterminated quote.
  static bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& error);
  // Parses one argument text as [type]; false when the text is not a value of that type.
  static bool ParseArgument(std::string_view text, ConsoleArgType type, ConsoleValue& out);

 private:
  struct Entry {
    ConsoleCommandInfo info;
    Invoker invoke;
  };

  template <class R, class F, class... A>
  void RegisterWith(const void* owner, std::string name, F&& fn, std::vector<std::string> names,
                    console_detail::TypeList<A...>) {
    std::vector<ConsoleArgType> types{console_detail::Arg<console_detail::Plain<A>>::kType...};
    Invoker invoke = [f = std::forward<F>(fn)](std::vector<ConsoleValue>& v) mutable {
      return Call<R>(f, v, std::index_sequence_for<A...>{},
                     static_cast<console_detail::TypeList<A...>*>(nullptr));
    };
    Add(owner, std::move(name), types, std::move(names), std::move(invoke));
  }

  template <class R, class C, class M, class... A>
  void RegisterMethod(C* object, std::string name, M method, std::vector<std::string> names,
                      console_detail::TypeList<A...> args) {
    RegisterWith<R>(
        object, std::move(name),
        [object, method](A... a) -> R { return (object->*method)(std::forward<A>(a)...); },
        std::move(names), args);
  }

  template <class R, class F, std::size_t... I, class... A>
  static std::string Call(F& f, std::vector<ConsoleValue>& v, std::index_sequence<I...>,
                          console_detail::TypeList<A...>*) {
    if constexpr (std::is_void_v<R>) {
      f(console_detail::Take<A>(v[I])...);
      return {};
    } else {
      return console_detail::ResultText(f(console_detail::Take<A>(v[I])...));
    }
  }

  void Add(const void* owner, std::string name, const std::vector<ConsoleArgType>& types,
           std::vector<std::string> names, Invoker invoke);

  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform
