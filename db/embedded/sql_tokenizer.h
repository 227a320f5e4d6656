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
  String,            // 'text' with '' for a quote; N'..' not used by the module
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

// Splits `sql` into tokens; the last token is End. The views point into `sql`,
// which must outlive the tokens.
std::vector<Token> tokenize(std::string_view sql);

// The tokens without white space and comments (End kept).
std::vector<Token> significantTokens(const std::vector<Token>& tokens);

}  // namespace rs::db::embedded
