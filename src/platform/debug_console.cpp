// Command lookup, argument parsing and the messages a developer sees at the console.
#include "platform/debug_console.h"

#include "base/ascii.h"

#include "platform/engine/log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace platform {
namespace {

template <class I>
bool ParseInteger(std::string_view text, I& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // After the sign is skipped, "+5" reads as 5, while a lone "+" leaves nothing and is refused
  // below.
  if (begin != end && *begin == '+') ++begin;  // from_chars takes only '-'
  auto [ptr, ec] = std::from_chars(begin, end, out);
  // The whole text must be consumed, so "12x" fails, as does a number too large for the type of
  // out.
  return ec == std::errc() && ptr == end && begin != end;
}

template <class F>
bool ParseReal(std::string_view text, F& out) {
  // NaN and infinities are refused (the letters below): no amount, ratio or duration of the
  // game has such a value, and one typed in would be saved and survive restarts.
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  // Letters would let from_chars read "nan(...)" or hex forms; only decimal texts are values.
  for (const char* p = begin; p != end; ++p)
    if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E') return false;
  auto [ptr, ec] = std::from_chars(begin, end, out, std::chars_format::general);
  // "1.5e3" gives 1500; a bare "e" passes the letter check but fails here, and so does a value out
  // of range such as "1e999".
  return ec == std::errc() && ptr == end && begin != end;
}

}  // namespace

std::string_view ConsoleArgTypeName(ConsoleArgType type) {
  switch (type) {
    case ConsoleArgType::Int:
      return "int";
    case ConsoleArgType::Long:
      return "long";
    case ConsoleArgType::Float:
      return "float";
    case ConsoleArgType::Double:
      return "double";
    case ConsoleArgType::Bool:
      return "bool";
    case ConsoleArgType::String:
      return "string";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

std::string ConsoleCommandInfo::Signature() const {
  std::string s = name + "(";
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i) s += ", ";
    s += std::string(ConsoleArgTypeName(parameters[i].type)) + " " + parameters[i].name;
  }
  return s + ")";
}

// A command is identified by its name, ignoring case, and its number of parameters. The types do
// not count: give(int) and Give(string) replace each other, while give(int, int) stands beside
// them. A parameter with a missing or empty name is called arg1, arg2 and so on by position.
void DebugConsole::Add(const void* owner, std::string name,
                       const std::vector<ConsoleArgType>& types, std::vector<std::string> names,
                       Invoker invoke) {
  auto entry = std::make_shared<Entry>();
  entry->info.name = std::move(name);
  entry->info.owner = owner;
  for (size_t i = 0; i < types.size(); ++i)
    entry->info.parameters.push_back({types[i], i < names.size() && !names[i].empty()
                                                    ? names[i]
                                                    : "arg" + std::to_string(i + 1)});
  entry->invoke = std::move(invoke);
  for (auto& existing : entries_) {
    if (base::EqualsIgnoreCaseAscii(existing->info.name, entry->info.name) &&
        existing->info.parameters.size() == types.size()) {
      if (existing->info.owner != owner)
        engine::Log::Warning(
            "Console command {} registered again by another object; the new one wins",
            entry->info.Signature());
      // Only the list's pointer changes, so an old entry that is still running lives on through
      // the pointer Execute holds.
      existing = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

void DebugConsole::Unregister(const void* owner) {
  // A command that another object has since taken over carries the new owner and therefore stays.
  std::erase_if(entries_, [&](const auto& e) { return e->info.owner == owner; });
}

void DebugConsole::Unregister(const void* owner, std::string_view name) {
  std::erase_if(entries_, [&](const auto& e) {
    return e->info.owner == owner && base::EqualsIgnoreCaseAscii(e->info.name, name);
  });
}

bool DebugConsole::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return base::EqualsIgnoreCaseAscii(e->info.name, name);
  });
}

std::vector<ConsoleCommandInfo> DebugConsole::Commands() const {
  std::vector<ConsoleCommandInfo> list;
  for (const auto& e : entries_) list.push_back(e->info);
  // Overloads of one name sort by parameter count; Add keeps no two entries equal in both, so the
  // order is fully determined.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    std::string la = base::ToLowerAscii(a.name), lb = base::ToLowerAscii(b.name);
    return la != lb ? la < lb : a.parameters.size() < b.parameters.size();
  });
  return list;
}

// Splits at white space, with double quotes keeping spaces and allowing empty arguments: say "a b"
// "" gives three tokens, the last one empty. On an error, tokens still holds those finished before
// it. A blank line succeeds with no tokens.
bool DebugConsole::Tokenize(std::string_view line, std::vector<std::string>& tokens,
                            std::string& error) {
  tokens.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) return true;
    std::string token;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // Only an escaped quote or backslash loses its backslash; in any other pair, such as \n,
        // both characters are kept.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        token += c;
      }
      if (!closed) {
        error = "Unterminated quoted argument";
        return false;
      }
      // Text such as "a"b is refused and not joined or split silently.
      if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        error = "Missing space after a quoted argument";
        return false;
      }
    } else {
      // A quote inside an unquoted token is an ordinary character, so a"b stays one token of three
      // characters.
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
        token += line[i++];
    }
    tokens.push_back(std::move(token));
  }
}

// Leaves out untouched when it returns false. The type sets the range: 2147483648 is refused as an
// Int but accepted as a Long.
bool DebugConsole::ParseArgument(std::string_view text, ConsoleArgType type, ConsoleValue& out) {
  switch (type) {
    case ConsoleArgType::Int: {
      int32_t v;
      if (!ParseInteger(text, v)) return false;
      out = v;
      return true;
    }
    case ConsoleArgType::Long: {
      int64_t v;
      if (!ParseInteger(text, v)) return false;
      out = v;
      return true;
    }
    case ConsoleArgType::Float: {
      float v;
      if (!ParseReal(text, v)) return false;
      out = v;
      return true;
    }
    case ConsoleArgType::Double: {
      double v;
      if (!ParseReal(text, v)) return false;
      out = v;
      return true;
    }
    case ConsoleArgType::Bool: {
      std::string lower = base::ToLowerAscii(text);
      // The comma assigns the value first and then returns true for success, also in the "false"
      // case below, where out becomes false.
      if (lower == "true" || lower == "1") return out = true, true;
      if (lower == "false" || lower == "0") return out = false, true;
      return false;
    }
    case ConsoleArgType::String:
      out = std::string(text);
      return true;
  }
  return false;
}

// Works in stages: split the line, collect the commands of that name, pick the one whose parameter
// count fits, convert each argument, then invoke. A failure before the invocation returns without
// having run anything.
ConsoleResult DebugConsole::Execute(std::string_view line) {
  auto fail = [](std::string message) {
    // Logging and returning the same text keeps the log and the caller's result in step.
    engine::Log::Warning(message);
    return ConsoleResult{false, std::move(message)};
  };
  std::vector<std::string> tokens;
  std::string error;
  if (!Tokenize(line, tokens, error)) return fail(error + ": " + std::string(line));
  if (tokens.empty()) return fail("Empty command line");

  const std::string& name = tokens[0];
  const size_t count = tokens.size() - 1;
  std::shared_ptr<Entry> chosen;
  std::vector<std::string> candidates;
  for (const auto& e : entries_) {
    if (!base::EqualsIgnoreCaseAscii(e->info.name, name)) continue;
    candidates.push_back(e->info.Signature());
    // At most one entry can match, since Add replaces an entry with the same name and count.
    if (e->info.parameters.size() == count) chosen = e;
  }
  // A registered help command takes precedence, whatever its parameter count, and help with
  // arguments is not handled here.
  if (candidates.empty() && base::EqualsIgnoreCaseAscii(name, "help") && count == 0) {
    // A console without its own help command lists what it offers.
    std::string list;
    for (const auto& info : Commands()) list += (list.empty() ? "" : "\n") + info.Signature();
    return ConsoleResult{true, list};
  }
  if (candidates.empty()) return fail("Unknown command: " + name);
  if (!chosen) {
    // With two overloads this reads, for example: give takes one of give(int n), give(int n,
    // string who); got 0 arguments.
    std::string message = name + " takes " + (candidates.size() == 1 ? "" : "one of ");
    for (size_t i = 0; i < candidates.size(); ++i) message += (i ? ", " : "") + candidates[i];
    return fail(message + "; got " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
  }

  // All arguments are converted before the command starts, so a bad third argument cannot leave it
  // half done.
  std::vector<ConsoleValue> values(count);
  for (size_t i = 0; i < count; ++i) {
    const ConsoleParameter& p = chosen->info.parameters[i];
    // Token 0 is the command name, hence the shift by one; the message counts arguments from 1 as
    // well.
    if (!ParseArgument(tokens[i + 1], p.type, values[i]))
      return fail("Bad argument " + std::to_string(i + 1) + " (" + p.name + ") of " +
                  chosen->info.Signature() + ": \"" + tokens[i + 1] + "\" is not a valid " +
                  std::string(ConsoleArgTypeName(p.type)));
  }
  // The entry is held by this shared pointer, so a command may unregister itself safely.
  try {
    return ConsoleResult{true, chosen->invoke(values)};
  } catch (const ConsoleArgumentError& e) {
    // The command's own complaint about an argument is passed on as it stands, as a warning, like
    // the parsing failures above.
    return fail(e.what());
  } catch (const std::exception& e) {
    std::string message = chosen->info.name + " failed: " + e.what();
    // Other standard exceptions are logged as exceptions and turned into a failed result, so they
    // do not reach the caller; a thrown object not derived from std::exception still would.
    engine::Log::Exception(message);
    return ConsoleResult{false, message};
  }
}

}  // namespace platform
