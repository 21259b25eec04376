# Post-processes the generated C++:
#  - Renames token identifiers that collide with C++ macros. The token NULL becomes NULL_ in C++
#    (the enum, the accessors, the references); the vocabulary's texts keep "NULL", so token and
#    rule names stay exactly those of the grammar.
#  - Makes the grammar's serialized data deserialize on first use: the generated lexer and parser
#    rebuild their ATN in a static initializer, which every start of the executable paid (about
#    5 ms) even when it compiles no script. The constructor now runs that initializer once, on
#    the first lexer or parser made; the static tables it fills are read only through instances.
#  - Gives the parser an exitRule of its own, which hides the runtime's from the generated rules:
#    the runtime's finds the parent context with a dynamic_cast on every rule exit, where the
#    parent of a rule context is always a rule context. Defined with the parser's driver
#    (src/script/ast/script_parser.cpp).
#  - Leaves each rule through a plain guard object instead of the runtime's finally(), which
#    wraps the exit in a std::function on every rule entered.
#  - Puts the parser's rule contexts in a pool of their own (pooled_context.h).
#  - Dispatches accept() without a dynamic_cast: the generated accept() asks, on every parse-tree
#    node, whether the visitor is a CSharpParserVisitor, and that cast cost more than a tenth of
#    a compile. The only visitor of these trees is the syntax-tree builder (one), so the cast is
#    a static one. A visitor of another kind must not be handed to them.
#
# Usage: cmake -DDIR=<directory of generated files> -P rename_cpp_reserved.cmake
file(GLOB generated ${DIR}/*.h ${DIR}/*.cpp)
foreach(f IN LISTS generated)
  file(READ ${f} text)
  string(REGEX REPLACE "([^\"A-Za-z0-9_])NULL([^\"A-Za-z0-9_])" "\\1NULL_\\2" fixed "${text}")
  foreach(pair "CSharpLexer;CharStream;Lexer" "CSharpParser;TokenStream;Parser")
    list(GET pair 0 class)
    list(GET pair 1 stream)
    list(GET pair 2 base)
    set(eager "${class}::Initializer ${class}::_init;")
    set(ctor "${class}::${class}(${stream} *input) : ${base}(input) {")
    string(FIND "${fixed}" "${eager}" at)
    if(NOT at EQUAL -1)
      string(REPLACE "${eager}" "" fixed "${fixed}")
      string(REPLACE "${ctor}" "${ctor}\n  static Initializer lazyInit;\n  (void)lazyInit;" fixed "${fixed}")
    endif()
  endforeach()
  string(REPLACE "  ~CSharpParser();\n"
                 "  ~CSharpParser();\n  void exitRule();\n  struct RuleExit {\n    CSharpParser* parser;\n    ~RuleExit() { parser->exitRule(); }\n  };\n" fixed "${fixed}")
  string(REPLACE "auto onExit = finally([=] {\n    exitRule();\n  });"
                 "RuleExit onExit{this};" fixed "${fixed}")
  if(f MATCHES "CSharpParser\\.h$")
    string(REPLACE "#include \"antlr4-runtime.h\"\n"
                   "#include \"antlr4-runtime.h\"\n#include \"script/grammar/pooled_context.h\"\n"
                   fixed "${fixed}")
    string(REPLACE " : public antlr4::ParserRuleContext {"
                   " : public antlr4::ParserRuleContext, public PooledContext {" fixed "${fixed}")
  endif()
  string(REPLACE "dynamic_cast<CSharpParserVisitor*>(visitor)"
                 "static_cast<CSharpParserVisitor*>(visitor)" fixed "${fixed}")
  if(NOT fixed STREQUAL text)
    file(WRITE ${f} "${fixed}")
  endif()
endforeach()
