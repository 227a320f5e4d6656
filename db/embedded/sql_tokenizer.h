#pragma once
// A tokenizer for the Oracle SQL and PL/SQL texts the module sends. It keeps
// every character of the input in some token (white space and comments
// included), so a statement can be rewritten token by token and positions
// can be reported in errors.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_error.h"

namespace rs::db::embedded {

enum class TokenKind {
  Whitespace,
  Comment,           // /* ... */ or -- ... end of line
  Identifier,        // unquoted; compared in upper case
  QuotedIdentifier,  // "Name": case kept
  String,            // 'text' with '' for a quote, N'text', q'[text]' (see alternativeQuoteEnd)
  Number,            // 12, 12.5, .5, 1e3
  BindVariable,      // :name or :1
  Operator,          // || <= >= <> != ^= := => ** and single characters
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;  // the token as written
  size_t offset = 0;      // position in the statement, from 0
  // Identifier: upper case; QuotedIdentifier / String: the content without
  // quotes, doubled quotes made single; BindVariable: the name in upper case
  // without the colon; others: the text.
  std::string value;

  bool is(TokenKind k) const { return kind == k; }
  bool isOp(std::string_view op) const { return kind == TokenKind::Operator && text == op; }
  bool isWord(std::string_view upperWord) const { return kind == TokenKind::Identifier && value == upperWord; }
  bool isTrivia() const { return kind == TokenKind::Whitespace || kind == TokenKind::Comment; }
};

// Line and column (both from 1) of an offset, for messages.
struct SourcePosition {
  size_t line = 1, column = 1;
};
SourcePosition positionOf(std::string_view sql, size_t offset);

// A statement the embedded database cannot read: unterminated text or
// comment, an unknown character, a construct it does not support, or one
// Oracle itself rejects when it parses the statement (then with Oracle's
// code, e.g. ORA-01719 for (+) inside an OR). The message names the
// construct and its line and column.
class SqlSyntaxError : public DatabaseError {
 public:
  SqlSyntaxError(std::string_view sql, size_t offset, const std::string& what, std::string code = "ORA-00900");
  SqlSyntaxError(const std::string& what, SourcePosition at, std::string code = "ORA-00900");
};

// How a text literal starts at `i`, when one does: 'text', N'text' (national
// text, read as text), or Oracle's alternative quoting q'[text]' and
// nq'[text]' (each letter in either case). The script splitter reads
// literals by these rules too, so both agree on where a literal ends.
struct LiteralStart {
  bool literal = false;
  bool alternative = false;  // q'...' or nq'...'
  size_t quote = 0;          // offset of the opening quote
};
LiteralStart literalStart(std::string_view sql, size_t i);

// Alternative quoting: the character after the opening quote is the
// delimiter ('[', '{', '<' and '(' close with their partners, any other
// character, a multi-byte one too, with itself), and the text ends at the
// first closing delimiter followed by a quote; nothing inside is special.
// The delimiter's length in bytes after the quote at `quote`: 0 when the
// character there cannot open the text (a blank, a quote, nothing), and
// more than what is left of `sql` when the character is cut off.
size_t alternativeQuoteDelimiter(std::string_view sql, size_t quote);
// The offset just after the closing quote of the text opened at `quote`
// with a delimiter of `delimiterLength` bytes; npos when `sql` ends first.
size_t alternativeQuoteEnd(std::string_view sql, size_t quote, size_t delimiterLength);

// Splits `sql` into tokens; the last token is End. The views point into `sql`,
// which must outlive the tokens.
std::vector<Token> tokenize(std::string_view sql);

// The tokens without white space and comments (End kept).
std::vector<Token> significantTokens(const std::vector<Token>& tokens);

}  // namespace rs::db::embedded
