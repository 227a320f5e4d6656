#include "db/embedded/sql_tokenizer.h"

#include <algorithm>

#include "base/text_encoding.h"
#include "db/embedded/text_limits.h"

namespace rs::db::embedded {

namespace {

bool isIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }
bool isIdentPart(unsigned char c) {
  return isIdentStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Oracle's limit on a name, in bytes.
constexpr size_t kMaxIdentifierBytes = 128;

// The closing delimiter of a q'<open>...<close>' literal.
char closingQuoteDelimiter(char open) {
  switch (open) {
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    case '(': return ')';
    default: return open;
  }
}

// The bytes of the UTF-8 character whose first byte is `lead`.
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool isLetter(char c, char upper) { return c == upper || c == upper + ('a' - 'A'); }

constexpr std::string_view kTwoCharOps[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", "**", ".."};
constexpr std::string_view kOneCharOps = "()+-*/=<>,;.%@[]";

}  // namespace

LiteralStart literalStart(std::string_view sql, size_t i) {
  const size_t n = sql.size();
  size_t k = i;
  if (k < n && isLetter(sql[k], 'N')) ++k;
  const bool alternative = k < n && isLetter(sql[k], 'Q');
  if (alternative) ++k;
  if (k >= n || sql[k] != '\'') return {};
  return {true, alternative, k};
}

size_t alternativeQuoteDelimiter(std::string_view sql, size_t quote) {
  if (quote + 1 >= sql.size()) return 0;
  const auto open = static_cast<unsigned char>(sql[quote + 1]);
  if (isSpace(open) || open == '\'') return 0;
  return utf8Length(open);
}

size_t alternativeQuoteEnd(std::string_view sql, size_t quote, size_t delimiterLength) {
  const size_t first = quote + 1 + delimiterLength;
  if (first > sql.size()) return std::string_view::npos;
  std::string close(sql.substr(quote + 1, delimiterLength));
  if (delimiterLength == 1) close[0] = closingQuoteDelimiter(close[0]);
  close += '\'';
  const size_t at = sql.find(close, first);
  return at == std::string_view::npos ? at : at + close.size();
}

SourcePosition positionOf(std::string_view sql, size_t offset) {
  SourcePosition p;
  for (size_t i = 0; i < offset && i < sql.size(); ++i) {
    if (sql[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else if (sql[i] != '\r') {
      ++p.column;
    }
  }
  return p;
}

SqlSyntaxError::SqlSyntaxError(std::string_view sql, size_t offset, const std::string& what, std::string code)
    : DatabaseError(std::move(code), [&] {
        SourcePosition p = positionOf(sql, offset);
        return what + " at line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
      }()) {}

SqlSyntaxError::SqlSyntaxError(const std::string& what, SourcePosition at, std::string code)
    : DatabaseError(std::move(code),
                    what + " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column)) {}

std::vector<Token> tokenize(std::string_view sql) {
  // A NUL byte would end the text where SQLite reads it, even inside a
  // literal: refuse it wherever it is.
  if (size_t nul = sql.find('\0'); nul != std::string_view::npos)
    throw SqlSyntaxError(sql, nul, "Unexpected character NUL");
  std::vector<Token> out;
  out.reserve(std::min<size_t>(sql.size() / 3 + 4, 4096));
  size_t i = 0;
  const size_t n = sql.size();
  auto push = [&](TokenKind kind, size_t start, size_t end, std::string value) {
    // The name is not repeated in the message: it may be anything up to
    // the whole statement.
    if ((kind == TokenKind::Identifier || kind == TokenKind::QuotedIdentifier || kind == TokenKind::BindVariable) &&
        value.size() > kMaxIdentifierBytes)
      throw SqlSyntaxError(sql, start, "identifier is too long", "ORA-00972");
    out.push_back(Token{kind, sql.substr(start, end - start), start, std::move(value)});
  };
  // A text literal holds at most what a VARCHAR2 holds: 4,000 bytes in SQL,
  // 32,767 in a PL/SQL block. Refused as soon as it passes the limit, so a
  // literal of megabytes costs no more than its first 32 KB.
  auto literalLimit = [&] {
    for (const Token& t : out)
      if (t.kind != TokenKind::Whitespace && t.kind != TokenKind::Comment)
        return t.kind == TokenKind::Identifier && (t.value == "BEGIN" || t.value == "DECLARE") ? kMaxPlsqlTextBytes
                                                                                                 : kMaxSqlTextBytes;
    return kMaxSqlTextBytes;
  };
  auto literalTooLong = [&](size_t start) {
    if (literalLimit() == kMaxPlsqlTextBytes)
      throw SqlSyntaxError(sql, start, "PLS-00172: string literal too long", "ORA-06550");
    throw SqlSyntaxError(sql, start, "string literal too long", "ORA-01704");
  };
  while (i < n) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (isSpace(c)) {
      while (i < n && isSpace(static_cast<unsigned char>(sql[i]))) ++i;
      push(TokenKind::Whitespace, start, i, {});
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t close = sql.find("*/", i + 2);
      if (close == std::string_view::npos) throw SqlSyntaxError(sql, start, "Unterminated comment");
      i = close + 2;
      push(TokenKind::Comment, start, i, {});
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      push(TokenKind::Comment, start, i, {});
    } else if (const LiteralStart lit = literalStart(sql, i); lit.literal && !lit.alternative) {
      std::string value;
      i = lit.quote + 1;
      const size_t limit = literalLimit();
      for (;;) {
        if (value.size() > limit) literalTooLong(start);
        if (i >= n) throw SqlSyntaxError(sql, start, "Unterminated text literal");
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += sql[i++];
      }
      push(TokenKind::String, start, i, std::move(value));
    } else if (lit.literal) {
      // q'[...]': the text between the delimiters as it is, quotes included.
      const size_t length = alternativeQuoteDelimiter(sql, lit.quote);
      if (length == 0 || lit.quote + 1 + length > n)
        throw SqlSyntaxError(sql, start, "missing or invalid quote delimiter", "ORA-01756");
      const size_t end = alternativeQuoteEnd(sql, lit.quote, length);
      if (end == std::string_view::npos)
        throw SqlSyntaxError(sql, start, "quoted string not properly terminated", "ORA-01756");
      i = end;
      const size_t content = lit.quote + 1 + length;
      if (end - length - 1 - content > literalLimit()) literalTooLong(start);
      push(TokenKind::String, start, i, std::string(sql.substr(content, end - length - 1 - content)));
    } else if (c == '"') {
      size_t close = sql.find('"', i + 1);
      if (close == std::string_view::npos) throw SqlSyntaxError(sql, start, "Unterminated quoted identifier");
      if (close == i + 1) throw SqlSyntaxError(sql, start, "Empty quoted identifier");
      i = close + 1;
      push(TokenKind::QuotedIdentifier, start, i, std::string(sql.substr(start + 1, close - start - 1)));
    } else if (isIdentStart(c)) {
      while (i < n && isIdentPart(static_cast<unsigned char>(sql[i]))) ++i;
      push(TokenKind::Identifier, start, i, asciiUpper(sql.substr(start, i - start)));
    } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && isDigit(static_cast<unsigned char>(sql[i]))) ++i;
      // A '.' followed by another '.' is a range operator, not a decimal point.
      if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
        ++i;
        while (i < n && isDigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && isDigit(static_cast<unsigned char>(sql[j]))) {
          i = j;
          while (i < n && isDigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      push(TokenKind::Number, start, i, std::string(sql.substr(start, i - start)));
    } else if (c == ':' && i + 1 < n &&
               (isIdentStart(static_cast<unsigned char>(sql[i + 1])) || isDigit(static_cast<unsigned char>(sql[i + 1])))) {
      ++i;
      while (i < n && isIdentPart(static_cast<unsigned char>(sql[i]))) ++i;
      push(TokenKind::BindVariable, start, i, asciiUpper(sql.substr(start + 1, i - start - 1)));
    } else {
      bool matched = false;
      if (i + 1 < n) {
        for (std::string_view op : kTwoCharOps) {
          if (sql.substr(i, 2) == op) {
            i += 2;
            push(TokenKind::Operator, start, i, std::string(op));
            matched = true;
            break;
          }
        }
      }
      if (!matched) {
        if (kOneCharOps.find(static_cast<char>(c)) == std::string_view::npos)
          throw SqlSyntaxError(sql, start, std::string("Unexpected character '") + static_cast<char>(c) + "'");
        ++i;
        push(TokenKind::Operator, start, i, std::string(1, static_cast<char>(c)));
      }
    }
  }
  out.push_back(Token{TokenKind::End, sql.substr(n, 0), n, {}});
  return out;
}

std::vector<Token> significantTokens(const std::vector<Token>& tokens) {
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (const Token& t : tokens)
    if (!t.isTrivia()) out.push_back(t);
  return out;
}

}  // namespace rs::db::embedded
