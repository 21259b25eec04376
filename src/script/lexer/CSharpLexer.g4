// Tokens of QobScript, a C#-shaped script language cut down for live tuning.
//
// Longest match wins; on a tie the rule written first wins, so the keyword block sits before
// IDENTIFIER and the order inside each block is deliberate. Only channel 0 reaches the parser:
// whitespace goes to HIDDEN (1), comments to COMMENTS_CHANNEL (2) and the body of a "#" line to
// DIRECTIVE (3). The lexer keeps no state beyond its mode.
//
// House extensions over C#: names may start with "$" or "@" and may contain "/" (globals and
// scene-object paths are plain identifiers), "function" is a keyword, "5.ToString" is one
// token, and "1.5#30" (the configuration's big-number form) is one token that no parser rule
// accepts. There is no interpolated string and no preprocessor.
lexer grammar CSharpLexer;

channels { COMMENTS_CHANNEL, DIRECTIVE }

@lexer::members {
  // A character at which no token starts is dropped alone and lexing resumes right after it,
  // even when a longer rule had read past it before failing ('ab' gives the identifier ab, an
  // unterminated "abc gives abc); the runtime's own recovery would drop all it had read.
  void recover(const antlr4::LexerNoViableAltException &) override {
    auto *simulator = getInterpreter<antlr4::atn::LexerATNSimulator>();
    _input->seek(tokenStartCharIndex);
    simulator->setLine(tokenStartLine);
    simulator->setCharPositionInLine(tokenStartCharPositionInLine);
    if (_input->LA(1) != antlr4::Token::EOF) simulator->consume(_input);
  }

  // Whether a "*/" starts at or after the current position. An unclosed "/*" falls back to
  // DIV STAR, and without this test each one would read to the end of the text first, which
  // makes a text full of unclosed comments quadratic. Answers are remembered, so the text is
  // read about once in all.
  bool DelimitedCommentCloses() {
    const size_t here = _input->index();
    if (_commentCloseAt != NONE && _commentCloseAt >= here) return true;
    if (here >= _noCommentCloseFrom) return false;
    for (size_t k = 1;; ++k) {
      const size_t c = _input->LA(k);
      if (c == antlr4::Token::EOF || here + k - 1 >= _noCommentCloseFrom) {
        _noCommentCloseFrom = here;
        return false;
      }
      if (c == '*' && _input->LA(k + 1) == '/') {
        _commentCloseAt = here + k - 1;
        return true;
      }
    }
  }

  static constexpr size_t NONE = static_cast<size_t>(-1);
  size_t _commentCloseAt = NONE;
  size_t _noCommentCloseFrom = NONE;
}

// ---------------------------------------------------------------- hidden and special tokens

// A UTF-8 byte order mark that was read as three Latin-1 characters.
BYTE_ORDER_MARK: '\u00EF\u00BB\u00BF';

SINGLE_LINE_DOC_COMMENT: '///' InputCharacter* -> channel(COMMENTS_CHANNEL);
DELIMITED_DOC_COMMENT:   '/**' {DelimitedCommentCloses()}? .*? '*/' -> channel(COMMENTS_CHANNEL);
SINGLE_LINE_COMMENT:     '//' InputCharacter*  -> channel(COMMENTS_CHANNEL);
// Comments do not nest: the first "*/" closes.
DELIMITED_COMMENT:       '/*' {DelimitedCommentCloses()}? .*? '*/'  -> channel(COMMENTS_CHANNEL);
WHITESPACES:             (Whitespace | NewLine)+ -> channel(HIDDEN);
// The parser sees the "#" (and rejects it); the rest of the line stays off channel 0.
SHARP:                   '#' -> mode(DIRECTIVE_MODE);

// ---------------------------------------------------------------- keywords

ARGLIST:  '__arglist';
AS:       'as';
BOOL:     'bool';
BREAK:    'break';
BY:       'by';
BYTE:     'byte';
CASE:     'case';
CHAR:     'char';
CONTINUE: 'continue';
DECIMAL:  'decimal';
DEFAULT:  'default';
DO:       'do';
DOUBLE:   'double';
ELSE:     'else';
FALSE:    'false';
FIXED:    'fixed';
FLOAT:    'float';
FOR:      'for';
FOREACH:  'foreach';
IF:       'if';
IN:       'in';
INT:      'int';
IS:       'is';
LONG:     'long';
NEW:      'new';
NULL:     'null';
OBJECT:   'object';
OUT:      'out';
REF:      'ref';
RETURN:   'return';
SBYTE:    'sbyte';
SELECT:   'select';
SHORT:    'short';
STRING:   'string';
SWITCH:   'switch';
TRUE:     'true';
TYPEOF:   'typeof';
UINT:     'uint';
ULONG:    'ulong';
USHORT:   'ushort';
USING:    'using';
VAR:      'var';
FUNCTION: 'function';
VOID:     'void';
WHEN:     'when';
WHERE:    'where';
WHILE:    'while';

// ---------------------------------------------------------------- names and literals

IDENTIFIER: '@'? IdentifierOrKeyword;

// A member read straight off an integer: 5.ToString, 1.x.
LITERAL_ACCESS: [0-9]+ IntegerTypeSuffix? '.' '@'? IdentifierOrKeyword;

INTEGER_LITERAL:     [0-9]+ IntegerTypeSuffix?;
HEX_INTEGER_LITERAL: '0' [xX] HexDigit+ IntegerTypeSuffix?;
REAL_LITERAL
    : [0-9]* '.' [0-9]+ ExponentPart? [FfDdMm]?
    | [0-9]+ ([FfDdMm] | ExponentPart [FfDdMm]?)
    ;

// mantissa "#" exponent; longer than the REAL_LITERAL it starts with, so it wins.
HUGENUMBER_LITERAL: [0-9]+ '.' [0-9]+ '#' [0-9]+;

CHARACTER_LITERAL: '\'' (~['\\\r\n\u0085\u2028\u2029] | CommonCharacter) '\'';
REGULAR_STRING:    '"' (~["\\\r\n\u0085\u2028\u2029] | CommonCharacter)* '"';
VERBATIUM_STRING:  '@"' (~'"' | '""')* '"';

// ---------------------------------------------------------------- punctuation and operators

OPEN_BRACE:    '{';
CLOSE_BRACE:   '}';
OPEN_BRACKET:  '[';
CLOSE_BRACKET: ']';
OPEN_PARENS:   '(';
CLOSE_PARENS:  ')';
DOT:           '.';
COMMA:         ',';
COLON:         ':';
SEMICOLON:     ';';
PLUS:          '+';
MINUS:         '-';
STAR:          '*';
DIV:           '/';
PERCENT:       '%';
AMP:           '&';
BITWISE_OR:    '|';
CARET:         '^';
BANG:          '!';
TILDE:         '~';
ASSIGNMENT:    '=';
LT:            '<';
GT:            '>';
INTERR:        '?';

// No "=>", ">>" or ">>=": the parser joins ASSIGNMENT GT, GT GT and GT OP_GE when they touch,
// so that List<List<int>> closes two type argument lists.
DOUBLE_COLON:             '::';
OP_COALESCING:            '??';
OP_INC:                   '++';
OP_DEC:                   '--';
OP_AND:                   '&&';
OP_OR:                    '||';
OP_PTR:                   '->';
OP_EQ:                    '==';
OP_NE:                    '!=';
OP_LE:                    '<=';
OP_GE:                    '>=';
OP_ADD_ASSIGNMENT:        '+=';
OP_SUB_ASSIGNMENT:        '-=';
OP_MULT_ASSIGNMENT:       '*=';
OP_DIV_ASSIGNMENT:        '/=';
OP_MOD_ASSIGNMENT:        '%=';
OP_AND_ASSIGNMENT:        '&=';
OP_OR_ASSIGNMENT:         '|=';
OP_XOR_ASSIGNMENT:        '^=';
OP_LEFT_SHIFT:            '<<';
OP_LEFT_SHIFT_ASSIGNMENT: '<<=';

// ---------------------------------------------------------------- a "#" line, up to its line break

mode DIRECTIVE_MODE;

DIRECTIVE_WHITESPACES: Whitespace+ -> channel(HIDDEN);
DIGITS:                [0-9]+      -> channel(DIRECTIVE);
DIRECTIVE_TRUE:        'true'      -> channel(DIRECTIVE), type(TRUE);
DIRECTIVE_FALSE:       'false'     -> channel(DIRECTIVE), type(FALSE);
DEFINE:                'define'    -> channel(DIRECTIVE);
UNDEF:                 'undef'     -> channel(DIRECTIVE);
DIRECTIVE_IF:          'if'        -> channel(DIRECTIVE), type(IF);
ELIF:                  'elif'      -> channel(DIRECTIVE);
DIRECTIVE_ELSE:        'else'      -> channel(DIRECTIVE), type(ELSE);
ENDIF:                 'endif'     -> channel(DIRECTIVE);
LINE:                  'line'      -> channel(DIRECTIVE);
ERROR:                 'error' Whitespace+     -> channel(DIRECTIVE), mode(DIRECTIVE_TEXT);
WARNING:               'warning' Whitespace+   -> channel(DIRECTIVE), mode(DIRECTIVE_TEXT);
REGION:                'region' Whitespace*    -> channel(DIRECTIVE), mode(DIRECTIVE_TEXT);
ENDREGION:             'endregion' Whitespace* -> channel(DIRECTIVE), mode(DIRECTIVE_TEXT);
PRAGMA:                'pragma' Whitespace+    -> channel(DIRECTIVE), mode(DIRECTIVE_TEXT);
DIRECTIVE_DEFAULT:     'default'   -> channel(DIRECTIVE), type(DEFAULT);
DIRECTIVE_HIDDEN:      'hidden'    -> channel(DIRECTIVE);
DIRECTIVE_OPEN_PARENS: '('         -> channel(DIRECTIVE), type(OPEN_PARENS);
DIRECTIVE_CLOSE_PARENS: ')'        -> channel(DIRECTIVE), type(CLOSE_PARENS);
DIRECTIVE_BANG:        '!'         -> channel(DIRECTIVE), type(BANG);
DIRECTIVE_OP_EQ:       '=='        -> channel(DIRECTIVE), type(OP_EQ);
DIRECTIVE_OP_NE:       '!='        -> channel(DIRECTIVE), type(OP_NE);
DIRECTIVE_OP_AND:      '&&'        -> channel(DIRECTIVE), type(OP_AND);
DIRECTIVE_OP_OR:       '||'        -> channel(DIRECTIVE), type(OP_OR);
DIRECTIVE_STRING:      '"' ~["\r\n\u0085\u2028\u2029]* '"' -> channel(DIRECTIVE), type(STRING);
CONDITIONAL_SYMBOL:    IdentifierOrKeyword -> channel(DIRECTIVE);
DIRECTIVE_SINGLE_LINE_COMMENT: '//' ~[\r\n\u0085\u2028\u2029]*
    -> channel(COMMENTS_CHANNEL), type(SINGLE_LINE_COMMENT);
DIRECTIVE_NEW_LINE:    NewLine     -> channel(DIRECTIVE), mode(DEFAULT_MODE);

// Free text after error, warning, region, endregion and pragma.
mode DIRECTIVE_TEXT;

TEXT:          ~[\r\n\u0085\u2028\u2029]+ -> channel(DIRECTIVE);
TEXT_NEW_LINE: NewLine -> channel(DIRECTIVE), type(DIRECTIVE_NEW_LINE), mode(DEFAULT_MODE);

// ---------------------------------------------------------------- fragments

fragment InputCharacter:   ~[\r\n\u0085\u2028\u2029];
fragment NewLineCharacter: [\n\r\u0085\u2028\u2029];
fragment NewLine:          '\r\n' | NewLineCharacter;
fragment Whitespace:       UnicodeClassZS | '\u0009' | '\u000B' | '\u000C';
fragment UnicodeClassZS
    : [\u0020\u00A0\u1680\u180E\u2000-\u2006\u2008-\u200A\u202F\u205F\u3000]
    ;

// U, u, L, l, UL, LU and every mixed-case pairing.
fragment IntegerTypeSuffix: [lL]? [uU] | [uU]? [lL];
fragment ExponentPart:      [eE] [+-]? [0-9]+;

fragment CommonCharacter
    : SimpleEscapeSequence
    | HexEscapeSequence
    | UnicodeEscapeSequence
    ;
fragment SimpleEscapeSequence:  '\\' ['"\\0abfnrtv];
fragment HexEscapeSequence:     '\\x' HexDigit (HexDigit (HexDigit HexDigit?)?)?;
fragment UnicodeEscapeSequence
    : '\\u' HexDigit HexDigit HexDigit HexDigit
    | '\\U' HexDigit HexDigit HexDigit HexDigit HexDigit HexDigit HexDigit HexDigit
    ;
fragment HexDigit: [0-9A-Fa-f];

fragment IdentifierOrKeyword:      IdentifierStartCharacter IdentifierPartCharacter*;
fragment IdentifierStartCharacter: LetterCharacter | '$' | '@' | '_';
// "/" joins path segments: @Hud/Panel/Button is one name.
fragment IdentifierPartCharacter
    : LetterCharacter
    | DecimalDigitCharacter
    | ConnectingCharacter
    | CombiningCharacter
    | FormattingCharacter
    | '/'
    ;

// An escape inside a name stays in the token text as written; it is never decoded.
fragment LetterCharacter
    : UnicodeClassLU
    | UnicodeClassLL
    | UnicodeClassLT
    | UnicodeClassLM
    | UnicodeClassLO
    | UnicodeClassNL
    | UnicodeEscapeSequence
    ;
fragment DecimalDigitCharacter: UnicodeClassND | UnicodeEscapeSequence;
fragment ConnectingCharacter:   UnicodeClassPC | UnicodeEscapeSequence;
fragment CombiningCharacter:    UnicodeClassMN | UnicodeClassMC | UnicodeEscapeSequence;
fragment FormattingCharacter:   UnicodeClassCF | UnicodeEscapeSequence;

// The input stream hands the lexer UTF-16 code units (a character beyond the Basic
// Multilingual Plane arrives as two surrogates, which belong to no class here), so these
// general categories only ever match characters of that plane.
fragment UnicodeClassLU: [\p{Lu}];
fragment UnicodeClassLL: [\p{Ll}];
fragment UnicodeClassLT: [\p{Lt}];
fragment UnicodeClassLM: [\p{Lm}];
fragment UnicodeClassLO: [\p{Lo}];
fragment UnicodeClassND: [\p{Nd}];

fragment UnicodeClassNL: [\u16EE-\u16F0\u2160-\u216F];
fragment UnicodeClassMN: [\u0300-\u0310];
fragment UnicodeClassMC: [\u0903\u093E-\u0940\u0949-\u094C];
fragment UnicodeClassCF: [\u00AD\u0600-\u0603\u06DD];
fragment UnicodeClassPC: [_\u203F-\u2040\u2054\uFE33-\uFE34\uFE4D-\uFE4F\uFF3F];
