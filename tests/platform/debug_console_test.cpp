/*
 * Drives the debug console with text lines and checks what reaches the registered callables. A
 * line is split into a name and arguments, the overload is chosen by argument count, and each text
 * is converted to its parameter's type before the callable runs. Failures come back as a result
 * with a message and are also logged, which the tests read through a log capture. Commands belong
 * to an owner pointer, which later serves to remove them.
 */
#include "platform/debug_console.h"

#include "platform/engine/log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using platform::ConsoleResult;
using platform::DebugConsole;

// Records the last call. The -1 defaults are not passed by the failing lines, so an untouched
// field proves that nothing ran.
struct Printer {
  int model = -1, layer = -1;
  float height = -1;
  std::string color;
  void Print(int modelId, int startLayer, float startHeight) {
    model = modelId;
    layer = startLayer;
    height = startHeight;
  }
  void SetColor(int index, const std::string& hex) { color = std::to_string(index) + hex; }
};

TEST(DebugConsole, MethodsReceiveTypedArgumentsParsedFromText) {
  DebugConsole console;
  Printer printer;
  console.Register(&printer, "Print", &Printer::Print, {"modelId", "startLayer", "startHeight"});
  console.Register(&printer, "SetColor", &Printer::SetColor, {"colorIndex", "hexColor"});

  EXPECT_TRUE(console.Execute("Print 2 -3 0.5").ok);
  EXPECT_EQ(printer.model, 2);
  EXPECT_EQ(printer.layer, -3);
  EXPECT_EQ(printer.height, 0.5f);
  // Runs of spaces separate arguments without creating empty ones, and a leading plus sign and an
  // exponent are accepted: 1e1 arrives as 10.
  EXPECT_TRUE(console.Execute("  print   7 +1 1e1  ").ok);  // names ignore case
  EXPECT_EQ(printer.height, 10.0f);
  EXPECT_TRUE(console.Execute(R"(SetColor 3 "#FF 00\"\\")").ok);
  EXPECT_EQ(printer.color, "3#FF 00\"\\");
  // An empty quoted text still counts as an argument; if it were dropped, the count would be 1 and
  // SetColor would not match.
  EXPECT_TRUE(console.Execute(R"(SetColor 4 "")").ok);
  EXPECT_EQ(printer.color, "4");
}

TEST(DebugConsole, EveryArgumentTypeAcceptsItsTextsOnly) {
  DebugConsole console;
  int64_t l = 0;
  double d = 0;
  bool b = false;
  std::string s;
  console.Register(&console, "Long", [&](int64_t v) { l = v; });
  console.Register(&console, "Double", [&](double v) { d = v; });
  console.Register(&console, "Bool", [&](bool v) { b = v; });
  console.Register(&console, "Str", [&](std::string_view v) { s = std::string(v); });

  EXPECT_TRUE(console.Execute("Long 9000000000").ok);
  EXPECT_EQ(l, 9'000'000'000);
  EXPECT_TRUE(console.Execute("Double -.25").ok);
  EXPECT_EQ(d, -0.25);
  EXPECT_TRUE(console.Execute("Bool TRUE").ok);
  EXPECT_TRUE(b);
  EXPECT_TRUE(console.Execute("Bool 0").ok);
  EXPECT_FALSE(b);
  // The parameter type decides the conversion, so digits stay text for a string parameter.
  EXPECT_TRUE(console.Execute("Str 12").ok);
  EXPECT_EQ(s, "12");

  // The long number exceeds the int64_t maximum of about 9.2e18 and must be refused, not wrapped
  // or clamped. The last two lines fail on argument count, not on conversion.
  for (const char* line : {"Long 1.5", "Long 99999999999999999999", "Double 1,5", "Double 0x10",
                           "Bool yes", "Long", "Double 1 2"})
    EXPECT_FALSE(console.Execute(line).ok) << line;
}

TEST(DebugConsole, NonFiniteRealsAreRefusedBeforeTheCommandRuns) {
  DebugConsole console;
  int calls = 0;
  console.Register(&console, "Amount", [&](float) { ++calls; }, {"amount"});
  console.Register(&console, "Rate", [&](double) { ++calls; }, {"rate"});
  // Finite text can still overflow its type: 1e39 is above the float maximum of about 3.4e38, and
  // 1e400 is above the double maximum of about 1.8e308. Both must be refused like a written
  // infinity.
  for (const char* line :
       {"Amount nan", "Amount NaN", "Amount inf", "Amount -inf", "Amount infinity", "Amount 1e39",
        "Rate nan", "Rate -Infinity", "Rate 1e400"}) {
    ConsoleResult r = console.Execute(line);
    EXPECT_FALSE(r.ok) << line;
    EXPECT_NE(r.message.find("is not a valid"), std::string::npos) << r.message;
  }
  EXPECT_EQ(calls, 0);
}

TEST(DebugConsole, ARangeRefusalIsOneWarningNamingTheArgumentAndTheRange) {
  DebugConsole console;
  int level = 1;
  console.Register(&console, "SetLevel",
                   [&](int value) {
                     // The check comes before the assignment, so a refused value leaves level at
                     // 1. It refuses from inside the running command, and the console turns that
                     // into a failed result.
                     platform::RequireArgument("SetLevel", "level", value, 1, 100);
                     level = value;
                   },
                   {"level"});
  engine::LogCapture capture;
  ConsoleResult r = console.Execute("SetLevel -5");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "SetLevel: level must be 1 … 100; got -5");
  // Exactly one line: the refusal must not be logged both by the check and by the console.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(level, 1);
  // The upper bound is inclusive.
  EXPECT_TRUE(console.Execute("SetLevel 100").ok);
  EXPECT_EQ(level, 100);
}

TEST(DebugConsole, FailuresComeBackAsClearMessagesAndWarnings) {
  DebugConsole console;
  Printer printer;
  console.Register(&printer, "Print", &Printer::Print, {"modelId", "startLayer", "startHeight"});
  engine::LogCapture log;
  struct Case {
    const char* line;
    const char* message;
  };
  // Arguments are numbered from 1, and a conversion message carries the whole signature, so the
  // user sees what was expected. The callable must not run even when the arguments before the bad
  // one were fine.
  for (const Case& c : {
           Case{"Prnt 1 2 3", "Unknown command: Prnt"},
           Case{"Print 1 x 3",
                "Bad argument 2 (startLayer) of Print(int modelId, int startLayer, float "
                "startHeight): \"x\" is not a valid int"},
           Case{"Print 1 2 3.5.1",
                "Bad argument 3 (startHeight) of Print(int modelId, int startLayer, "
                "float startHeight): \"3.5.1\" is not a valid float"},
           Case{"Print 1 2",
                "Print takes Print(int modelId, int startLayer, float startHeight); got 2 "
                "arguments"},
           Case{"Print \"1", "Unterminated quoted argument: Print \"1"},
           Case{"   ", "Empty command line"},
       }) {
    ConsoleResult r = console.Execute(c.line);
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
  }
  EXPECT_EQ(printer.model, -1);  // nothing ran
}

TEST(DebugConsole, OverloadsByCountReturnValuesAndThrowingCommands) {
  DebugConsole console;
  std::string loaded;
  console.Register(&console, "LoadSave", [&] { loaded = "save.json"; });
  console.Register(&console, "LoadSave", [&](const std::string& f) { loaded = f; }, {"file"});
  console.Register(&console, "Add", [](int a, int b) { return a + b; });
  console.Register(&console, "Boom", []() -> void { throw std::runtime_error("disk full"); });

  EXPECT_TRUE(console.Execute("LoadSave").ok);
  EXPECT_EQ(loaded, "save.json");
  EXPECT_TRUE(console.Execute("LoadSave other.json").ok);
  EXPECT_EQ(loaded, "other.json");
  EXPECT_EQ(console.Execute("LoadSave a b").message,
            "LoadSave takes one of LoadSave(), LoadSave(string file); got 2 arguments");
  // A returned value becomes the message text; here the int 5 turns into "5".
  EXPECT_EQ(console.Execute("Add 2 3").message, "5");

  // Capturing starts here so that the warning from the failed LoadSave above is not among the
  // counted lines.
  engine::LogCapture log;
  ConsoleResult boom = console.Execute("Boom");
  EXPECT_FALSE(boom.ok);
  EXPECT_EQ(boom.message, "Boom failed: disk full");
  ASSERT_EQ(log.Lines().size(), 1u);
  // A throwing command is logged at Exception level, unlike the Warning for a refused argument.
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Exception);
}

TEST(DebugConsole, UnregisterRemovesOnlyThatOwnersCommands) {
  DebugConsole console;
  Printer a, b;
  console.Register(&a, "Print", &Printer::Print);
  console.Register(&a, "SetColor", &Printer::SetColor);
  // The owner is just a key here: the lambda never touches b.
  console.Register(&b, "Other", [] {});
  ASSERT_EQ(console.Commands().size(), 3u);
  // The list is sorted by name, not by registration: Other was added last but comes first.
  // Parameters registered without names show as arg1, arg2 and so on.
  EXPECT_EQ(console.Commands()[0].Signature(), "Other()");
  EXPECT_EQ(console.Commands()[1].Signature(), "Print(int arg1, int arg2, float arg3)");

  EXPECT_EQ(console.Execute("help").message,
            "Other()\nPrint(int arg1, int arg2, float arg3)\nSetColor(int arg1, string arg2)");
  // Removal by name ignores case, as execution does, and leaves the owner's other commands in
  // place.
  console.Unregister(&a, "print");
  EXPECT_FALSE(console.Has("Print"));
  EXPECT_TRUE(console.Has("SetColor"));
  console.Unregister(&a);
  EXPECT_EQ(console.Commands().size(), 1u);
  EXPECT_EQ(console.Execute("SetColor 1 x").message, "Unknown command: SetColor");
  EXPECT_TRUE(console.Execute("Other").ok);
}

TEST(DebugConsole, ACommandMayUnregisterItselfWhileRunning) {
  DebugConsole console;
  int runs = 0;
  // The command erases its own registration while its body is still running, so the console must
  // keep the callable alive until it returns. The second call then finds nothing, and runs stays
  // at 1.
  console.Register(&console, "Once", [&] {
    ++runs;
    console.Unregister(&console);
  });
  EXPECT_TRUE(console.Execute("Once").ok);
  EXPECT_FALSE(console.Execute("Once").ok);
  EXPECT_EQ(runs, 1);
}

}  // namespace
