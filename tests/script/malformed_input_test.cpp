// Malformed sources never crash or stall the front end: random bytes, token soup, unbalanced
// brackets, deep nesting and huge literals end as syntax diagnostics or a ScriptError.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include <random>
#include <string>
#include <vector>

#include "antlr4-runtime.h"
#include "script/ast/script_parser.h"
#include "script/gen/CSharpLexer.h"
#include "script/lexer/script_char_stream.h"
#include "script/runtime/script_context.h"
#include "script/runtime/script_value.h"
#include "script_test_support.h"

namespace qob {
namespace {

// Each test hands source text to Compile, which parses it, builds the syntax tree without running
// it, and reduces the end to an Outcome: Built when nothing was thrown, Refused when a ScriptError
// was. Built does not mean valid, since syntax errors stay behind as diagnostics on the parsed
// result and a tree with broken parts may still build. Other exceptions pass through Compile and
// fail the test. The fixture wraps every test, as building can change process-wide state. The last
// test goes through testing::Run instead, to see the same refusals reported as a failed run.
enum class Outcome { Built, Refused };

// Parses and builds [source]. Anything thrown other than a ScriptError is a fault.
Outcome Compile(const std::string& source, std::string* message = nullptr,
                ScriptStartRule rule = ScriptStartRule::StatementList) {
  try {
    // Kept in a named variable because the tree handed to the builder is taken from it and must
    // outlive the build. The built result is dropped: only whether building throws matters.
    auto parsed = ScriptParser::Parse(source, rule);
    ScriptParser::BuildSyntaxTree(parsed->tree());
    return Outcome::Built;
  } catch (const ScriptError& e) {
    // Written only on refusal. After a Built outcome the caller's string still holds whatever an
    // earlier call left there.
    if (message) *message = e.what();
    return Outcome::Refused;
  }
}

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  // Reserves the full length at once, as some sources repeat a part 100000 times.
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

class MalformedSourceTest : public ::testing::Test {
 protected:
  // The result is dropped; the call is made for its effect, on the test's own thread and so before
  // any job that runs on a small stack.
  void SetUp() override { ScriptContext::GlobalContext(); }
  // Random sources contain using directives, which change the process-wide table when built.
  void TearDown() override { ScriptContext::ResetUsings(); }
};

TEST_F(MalformedSourceTest, RandomBytesAndAllStartRules) {
  // The fixed seed makes a run repeat the same samples with the same standard library, so the
  // sample number in a failure is enough to find its bytes again.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 600);
  for (int i = 0; i < 300; ++i) {
    // A length of 0 is possible, so the empty source is covered too. The bytes include zeros and
    // sequences that are not valid UTF-8.
    std::string source(static_cast<size_t>(length(random)), '\0');
    for (char& c : source) c = static_cast<char>(byte(random));
    for (ScriptStartRule rule : {ScriptStartRule::StatementList, ScriptStartRule::Expression,
                                 ScriptStartRule::Assignment}) {
      // The outcome is ignored, as noise may be built or refused; only an exception other than
      // ScriptError fails here.
      EXPECT_NO_THROW(Compile(source, nullptr, rule)) << "sample " << i;
    }
  }
}

// Random sequences of real tokens reach much deeper into the grammar and the builder.
TEST_F(MalformedSourceTest, TokenSoup) {
  const std::vector<std::string> words = {
      "(",       ")",          "{",       "}",        "[",         "]",         "x",        "y.z",
      "1",       "2.5",        "\"s\"",   "'c'",      "@\"v\"",    "null",      "true",     "if",
      "else",    "for",        "foreach", "in",       "while",     "do",        "switch",   "case",
      "default", ":",          ";",       ",",        ".",         "=",         "=>",       ">",
      ">>",      "<",          "?",       "??",       "?[",        "+",         "-",        "*",
      "/ ",      "%",          "!",       "~",        "++",        "--",        "&&",       "||",
      "is",      "as",         "new",     "int",      "string",    "var",       "function", "void",
      "using",   "return",     "break",   "continue", "typeof",    "List<int>", "int[]",    "#",
      "1.5#3",   "5.ToString", "$g",      "@Hud/A",   "__arglist", "fixed",     "->",       "::",
      "\n"};
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> length(1, 80);
  size_t built = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string source;
    // The space after each word keeps neighbours from merging: ">" followed by ">" stays two
    // tokens, and "/ " followed by "*" does not open a comment.
    for (int n = length(random); n > 0; --n) source += words[pick(random)] + " ";
    // Starts as Refused so that a sample whose Compile throws, leaving the assignment undone, is
    // not counted as built.
    Outcome outcome = Outcome::Refused;
    EXPECT_NO_THROW(outcome = Compile(source)) << source;
    if (outcome == Outcome::Built) ++built;
  }
  // The soup is not all refused: building really ran on broken trees.
  EXPECT_GT(built, 100u);
}

TEST_F(MalformedSourceTest, UnbalancedBracketsGiveDiagnostics) {
  const std::vector<std::string> sources = {"((((",
                                            "))))",
                                            "{{{{ x = 1;",
                                            "}}} x = 1;",
                                            "[[[",
                                            "]]]",
                                            "x = (1 + 2;",
                                            "x = 1 + 2);",
                                            "f(",
                                            "f(1, 2",
                                            "if (a { b(); }",
                                            "new int[",
                                            "new int[] { 1, 2",
                                            "new List<int>(",
                                            "x = a[;",
                                            "switch (x) { case 1: ",
                                            "for (int i = 0; i < 3",
                                            "int F(int a { }",
                                            "(int x => x",
                                            "x = y ? 1 :"};
  for (const std::string& source : sources) {
    // Parsed separately because Compile does not hand out the diagnostics. Compile then parses the
    // source again and goes on to the builder, which has to cope with the incomplete tree.
    auto parsed = ScriptParser::Parse(source);
    EXPECT_FALSE(parsed->diagnostics().empty()) << source;
    EXPECT_NO_THROW(Compile(source)) << source;
  }
}

TEST_F(MalformedSourceTest, DeepNestingIsRefusedWithAReason) {
  struct Case {
    const char* name;
    std::string source;
    const char* reason;
  };
  // The counts lie far above those that still build in the next test, for example 5000 parentheses
  // against 50 and 2000 calls against 40, so moving a limit a little does not break either test.
  // Casts are refused for another reason than the rest, hence a reason for each case.
  const std::vector<Case> cases = {
      {"parentheses", "x = " + Repeat("(", 5000) + "1" + Repeat(")", 5000) + ";",
       "nesting too deep"},
      {"unclosed parentheses", "x = " + Repeat("(", 100000), "nesting too deep"},
      {"blocks", Repeat("{", 3000) + Repeat("}", 3000), "nesting too deep"},
      {"calls", "x = " + Repeat("f(", 2000) + Repeat(")", 2000) + ";", "nesting too deep"},
      {"arrays", "x = " + Repeat("new int[] { ", 500) + Repeat("}", 500) + ";", "nesting too deep"},
      {"prefix operators", "x = " + Repeat("- ", 100000) + "1;", "nesting too deep"},
      {"negations", "x = " + Repeat("!", 100000) + "a;", "nesting too deep"},
      {"generic-looking comparisons", "x = " + Repeat("a < ", 20000) + "b;", "nesting too deep"},
      {"else-if chain", "if (a) x = 1;" + Repeat(" else if (a) x = 1;", 5000), "nesting too deep"},
      {"nested ifs", Repeat("if (a) ", 5000) + "x = 1;", "nesting too deep"},
      {"chained assignment", Repeat("a = ", 100000) + "1;", "nesting too deep"},
      {"chained lambdas", "f = " + Repeat("x => ", 10000) + "1;", "nesting too deep"},
      {"chained conditionals", "x = " + Repeat("a ? b : ", 10000) + "c;", "nesting too deep"},
      {"chained coalescing", "x = " + Repeat("a ?? ", 10000) + "c;", "nesting too deep"},
      {"chained casts", "x = " + Repeat("(int)", 3000) + "c;", "too complex"},
  };
  for (const Case& c : cases) {
    // Fresh for each case: if a source were built after all, the message would stay empty and the
    // searches below would fail as well.
    std::string message;
    EXPECT_EQ(Compile(c.source, &message), Outcome::Refused) << c.name;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("at line 1"), std::string::npos) << c.name << ": " << message;
  }
}

TEST_F(MalformedSourceTest, NestingWithinTheLimitsStillBuilds) {
  // The counterparts of the refused shapes. The repeated if-else statements and the flat script
  // show that length alone is no nesting, since their statements are siblings. The type arguments
  // close four levels with ">>>>", which must not be taken for shift operators.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"parentheses", "x = " + Repeat("(", 50) + "1" + Repeat(")", 50) + ";"},
      {"blocks", Repeat("{", 60) + "x = 1;" + Repeat("}", 60)},
      {"calls", "x = " + Repeat("f(", 40) + "1" + Repeat(")", 40) + ";"},
      {"prefix operators", "x = " + Repeat("- ", 60) + "1;"},
      {"else-if chain", "if (a) x = 1;" + Repeat(" else if (a) x = 1;", 450)},
      {"many if-else statements", Repeat("if (a) { b(); } else { c(); }\n", 500)},
      {"chained assignment", Repeat("a = ", 300) + "1;"},
      {"type arguments", "Dictionary<string, List<Dictionary<int, List<string>>>> d;"},
      {"a long flat script", Repeat("x = x + 1; if (x > 3) { y = f(x, \"t\"); }\n", 2000)},
  };
  for (const auto& [name, source] : cases) {
    std::string message;
    EXPECT_EQ(Compile(source, &message), Outcome::Built) << name << ": " << message;
  }
}

TEST_F(MalformedSourceTest, HugeLiteralsAndTokens) {
  std::string message;
  EXPECT_EQ(Compile("x = 1" + std::string(100000, '0') + ";", &message), Outcome::Refused);
  // The digits form a proper token, so the refusal comes from the conversion to a number and not
  // from the grammar.
  EXPECT_EQ(message, "Value was either too large or too small for an Int64.");
  EXPECT_EQ(Compile("x = 0x" + std::string(5000, 'F') + ";", &message), Outcome::Refused);
  // Long but valid tokens simply build.
  EXPECT_EQ(Compile("x = \"" + std::string(1000000, 'a') + "\";"), Outcome::Built);
  EXPECT_EQ(Compile(std::string(100000, 'v') + " = 1;"), Outcome::Built);
  EXPECT_EQ(Compile("/*" + std::string(1000000, '*') + "*/ x = 1;"), Outcome::Built);
  // Whatever the conversion makes of a very long real, building does not crash.
  EXPECT_NO_THROW(Compile("x = 1." + std::string(100000, '9') + ";"));
  EXPECT_NO_THROW(Compile("x = 1." + std::string(1000, '1') + "#" + std::string(1000, '2') + ";"));
}

TEST_F(MalformedSourceTest, UnclosedCommentsAndStringsLexInOnePass) {
  // Every "/*" here is unclosed and falls back to DIV STAR; lexing must not rescan the rest of
  // the text from each one.
  const std::string comments = Repeat("/* ", 20000);
  // The stream, the lexer and the token stream each hold a pointer to the one before, so they are
  // declared in this order and destroyed in reverse.
  ScriptCharStream stream(comments);
  gen::CSharpLexer lexer(&stream);
  antlr4::CommonTokenStream tokens(&lexer);
  // Reads up to the end of the input; without it the token list would hold only what had been
  // asked for so far.
  tokens.fill();
  size_t divs = 0;
  for (antlr4::Token* t : tokens.getTokens()) divs += t->getType() == gen::CSharpLexer::DIV;
  // The 20000 openers span 60000 characters, so a rescan from each would read about 600 million.
  // Nothing here measures time: such a rescan would show only as a very slow test.
  EXPECT_EQ(divs, 20000u);
  // As a script it is garbage, and refused as such.
  std::string message;
  EXPECT_EQ(Compile(comments, &message), Outcome::Refused);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(message.rfind("Too many syntax errors", 0), 0u) << message;
  // An unterminated string on each line loses only its quote.
  auto strings = ScriptParser::Parse(Repeat("x = \"abc;\n", 500));
  // Counts the kept diagnostics that came from the lexer. The 500 broken lines must fill the list
  // up to its cap with these alone. The cast is there because count_if returns a signed number.
  EXPECT_EQ(std::count_if(strings->diagnostics().begin(), strings->diagnostics().end(),
                          [](const SyntaxDiagnostic& d) { return d.fromLexer; }),
            static_cast<long>(ScriptParser::kMaxDiagnostics));
}

TEST_F(MalformedSourceTest, DiagnosticsAreCappedAndGarbageIsAbandoned) {
  // Lexer errors are cheap: all are counted, the first ones kept.
  auto parsed = ScriptParser::Parse(Repeat("` ", 50000));
  EXPECT_EQ(parsed->diagnostics().size(), ScriptParser::kMaxDiagnostics);
  // Kept and dropped together account for one error per backquote and one more, so nothing is lost
  // from the count when the list is full.
  EXPECT_EQ(parsed->droppedDiagnostics() + parsed->diagnostics().size(), 50000u + 1);
  // Grammar errors are not: a source with too many of them is refused.
  std::string message;
  EXPECT_EQ(Compile(Repeat("x = ;\n", 5000), &message), Outcome::Refused);
  // Compared as a prefix, because the line number that follows depends on where the parser gave
  // up.
  EXPECT_EQ(message.rfind("Too many syntax errors: more than 1000, the last at line ", 0), 0u)
      << message;
  // Just below the cap the compilation goes on with the broken parts absent.
  EXPECT_EQ(Compile(Repeat("x = ;\n", 200)), Outcome::Built);
}

// Runs [job] on a thread with only [stackBytes] of stack: an overflow ends the test binary.
using testing::RunWithStack;

TEST_F(MalformedSourceTest, ParsingAndBuildingAtTheLimitsFitInOneMegabyteOfStack) {
  // The Built cases sit closer to the limits than those of the earlier test, such as 480 chained
  // assignments against 300. The Refused ones check that the refusal itself comes before the stack
  // runs out.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"if (a) x = 1;" + Repeat(" else if (a) x = 1;", 480), Outcome::Built},
      {Repeat("a = ", 480) + "1;", Outcome::Built},
      {"x = " + Repeat("(", 50) + "1" + Repeat(")", 50) + ";", Outcome::Built},
      {Repeat("{", 60) + "x = 1;" + Repeat("}", 60), Outcome::Built},
      {Repeat("if (a) ", 400) + "x = 1;", Outcome::Built},
      {"f = " + Repeat("(int x) => ", 200) + "1;", Outcome::Built},
      {Repeat("if (a) ", 5000) + "x = 1;", Outcome::Refused},
      {"x = " + Repeat("- ", 100000) + "1;", Outcome::Refused},
      {"x = " + Repeat("(int)", 3000) + "c;", Outcome::Refused},
  };
  // Sized before the job starts, so the job only fills existing slots by index.
  std::vector<Outcome> outcomes(cases.size(), Outcome::Refused);
  std::vector<std::string> messages(cases.size());
  // 1 << 20 is 1048576 bytes. The job captures the vectors by reference and they are read right
  // after this call, so RunWithStack must not return before the job has ended. Expectations are
  // checked afterwards, which keeps the test framework's own stack use off the small stack.
  RunWithStack(1 << 20, [&] {
    for (size_t i = 0; i < cases.size(); ++i) outcomes[i] = Compile(cases[i].first, &messages[i]);
  });
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(outcomes[i], cases[i].second) << "case " << i << ": " << messages[i];
  }
}

// Through the compiler as the game uses it: refused sources fail the compilation with a
// ScriptError and leave the process running.
TEST_F(MalformedSourceTest, ScriptsFailToCompileInsteadOfCrashing) {
  for (const std::string& source : {"x = " + Repeat("(", 5000), Repeat("- ", 100000) + "1;",
                                    std::string("x = 1") + std::string(400, '0') + ";"}) {
    // A refused source must come back as a failed result and not as an exception. The error text
    // is only required to be non-empty.
    testing::RunResult r = testing::Run(source);
    EXPECT_TRUE(r.failed);
    EXPECT_NE(r.error, "");
  }
}

}  // namespace
}  // namespace qob
