#include "db/embedded/script_splitter.h"

#include <tuple>

#include "base/errors.h"
#include "base/text_encoding.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

namespace {

constexpr size_t npos = std::string_view::npos;

bool isIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }
bool isIdentPart(unsigned char c) {
  return isIdentStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
}
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Thrown inside split() when the buffer ends before what it scans can be
// told complete; the caller waits for more of the script.
struct NeedMore {};

// The pieces the stream overload reads at a time.
constexpr size_t kPieceSize = 1 << 20;

}  // namespace

std::pair<size_t, size_t> ScriptSplitter::positionOf(size_t offset) const {
  size_t line = bufferLine_, column = bufferColumn_;
  for (size_t i = 0; i < offset && i < buffer_.size(); ++i) {
    if (buffer_[i] == '\n') {
      ++line;
      column = 1;
    } else if (buffer_[i] != '\r') {
      ++column;
    }
  }
  return {line, column};
}

void ScriptSplitter::feed(std::string_view piece) {
  buffer_.append(piece);
  if (!markChecked_) {
    // A UTF-8 byte-order mark that an editor put before the first
    // statement is no part of it: skipped, as SQL*Plus skips it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (buffer_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(buffer_)) return;
    if (buffer_.starts_with(kByteOrderMark)) buffer_.erase(0, kByteOrderMark.size());
    markChecked_ = true;
  }
  if (buffer_.size() >= wanted_) split(false);
}

void ScriptSplitter::finish() {
  markChecked_ = true;
  split(true);
}

// Scans the buffer token by token with the tokenizer's rules for what can
// hold a ';' (literals, quoted names, comments) and for the words of PL/SQL
// blocks. A token that reaches the buffer's end may go on in the next piece:
// then the scan stops and resumes, once more has come, at the first
// statement not yet handed on.
void ScriptSplitter::split(bool atEnd) {
  const std::string_view s = buffer_;
  const size_t n = s.size();
  size_t consumed = 0;  // the buffer up to here is handed on
  size_t start = npos;  // offset of the statement's first significant token
  size_t end = 0;       // offset just after its last significant token
  int blockDepth = -1;  // nesting of BEGIN/CASE ... END in a PL/SQL block; -1 outside one
  bool blockClosed = false;
  // Whether the token before is white space holding a line break (or the
  // script's start): with one after it too, a '/' stands on a line alone.
  bool afterLineBreak = bufferAtScriptStart_;
  size_t countedTo = 0, line = bufferLine_;
  auto lineAt = [&](size_t offset) {
    for (; countedTo < offset; ++countedTo)
      if (s[countedTo] == '\n') ++line;
    return line;
  };
  auto finishStatement = [&](size_t consumedTo) {
    if (start != npos) onStatement_({std::string(s.substr(start, end - start)), lineAt(start)});
    start = npos;
    blockDepth = -1;
    blockClosed = false;
    consumed = consumedTo;
  };
  auto fail = [&](size_t offset, const char* what, const char* code = "ORA-00900") {
    auto [l, c] = positionOf(offset);
    throw SqlSyntaxError(what, SourcePosition{l, c}, code);
  };
  auto more = [&]() { throw NeedMore{}; };

  // The end of the comment at `i` (`i` itself when none starts there).
  auto commentEnd = [&](size_t i) {
    if (i + 1 < n && s[i] == '-' && s[i + 1] == '-') {
      const size_t nl = s.find('\n', i);
      if (nl == npos) return atEnd ? n : (more(), n);
      return nl;
    }
    if (i + 1 < n && s[i] == '/' && s[i + 1] == '*') {
      const size_t close = s.find("*/", i + 2);
      if (close == npos) return atEnd ? (fail(i, "Unterminated comment"), n) : (more(), n);
      return close + 2;
    }
    if (i + 1 == n && (s[i] == '-' || s[i] == '/') && !atEnd) more();  // may start a comment
    return i;
  };
  // The end of the white space and comments from `i`.
  auto skipTrivia = [&](size_t i) {
    for (;;) {
      while (i < n && isSpace(static_cast<unsigned char>(s[i]))) ++i;
      if (i >= n) return i;
      const size_t after = commentEnd(i);
      if (after == i) return i;
      i = after;
    }
  };
  // The end of the token at `i` (not trivia); `word` gets an identifier's
  // upper-case text.
  auto tokenEnd = [&](size_t i, std::string& word) {
    word.clear();
    const auto c = static_cast<unsigned char>(s[i]);
    size_t k = i + 1;
    const LiteralStart literal = literalStart(s, i);
    if (literal.alternative) {
      // q'[...]' / nq'[...]': nothing inside ends it but the closing
      // delimiter and a quote (a cut-off "q" or "nq" waits as a word below).
      const size_t quote = literal.quote;
      const size_t length = alternativeQuoteDelimiter(s, quote);
      if (quote + 1 >= n || quote + 1 + length > n) {
        if (!atEnd) more();
        fail(i, "missing or invalid quote delimiter", "ORA-01756");
      }
      if (length == 0) fail(i, "missing or invalid quote delimiter", "ORA-01756");
      const size_t end = alternativeQuoteEnd(s, quote, length);
      if (end == npos) return atEnd ? (fail(i, "Unterminated text literal"), n) : (more(), n);
      return end;
    }
    if (literal.literal) {
      // 'text' or N'text'
      k = literal.quote + 1;
      for (;;) {
        const size_t q = s.find('\'', k);
        if (q == npos) return atEnd ? (fail(i, "Unterminated text literal"), n) : (more(), n);
        if (q + 1 < n && s[q + 1] == '\'') {
          k = q + 2;
          continue;
        }
        if (q + 1 >= n && !atEnd) more();  // perhaps a doubled quote
        return q + 1;
      }
    }
    if (c == '"') {
      const size_t q = s.find('"', k);
      if (q == npos) return atEnd ? (fail(i, "Unterminated quoted identifier"), n) : (more(), n);
      return q + 1;
    }
    if (isIdentStart(c)) {
      while (k < n && isIdentPart(static_cast<unsigned char>(s[k]))) ++k;
      if (k >= n && !atEnd) more();
      word = asciiUpper(s.substr(i, k - i));
      return k;
    }
    if (isDigit(c) || (c == '.' && k < n && isDigit(static_cast<unsigned char>(s[k])))) {
      // A number: digits, a point, an exponent (an identifier may follow at once).
      while (k < n && (isDigit(static_cast<unsigned char>(s[k])) || s[k] == '.')) ++k;
      if (k < n && (s[k] == 'e' || s[k] == 'E')) {
        size_t j = k + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && isDigit(static_cast<unsigned char>(s[j]))) {
          k = j;
          while (k < n && isDigit(static_cast<unsigned char>(s[k]))) ++k;
        }
        if (j >= n && !atEnd) more();
      }
      if (k >= n && !atEnd) more();
      return k;
    }
    if (c == ':') {
      // A bind variable's name.
      while (k < n && isIdentPart(static_cast<unsigned char>(s[k]))) ++k;
      if (k >= n && !atEnd) more();
    }
    if (c == '.' && k >= n && !atEnd) more();  // perhaps ".5"
    return k;
  };

  try {
    size_t i = 0;
    std::string word, next;
    while (i < n) {
      if (isSpace(static_cast<unsigned char>(s[i]))) {
        bool lineBreak = false;
        while (i < n && isSpace(static_cast<unsigned char>(s[i]))) lineBreak |= s[i++] == '\n';
        afterLineBreak = lineBreak;
        continue;
      }
      const size_t afterComment = commentEnd(i);
      if (afterComment != i) {
        i = afterComment;
        afterLineBreak = false;
        continue;
      }
      if (s[i] == '/') {
        // A line holding only '/' ends a statement, as in SQL*Plus.
        size_t j = i + 1;
        bool lineBreak = false;
        while (j < n && isSpace(static_cast<unsigned char>(s[j])) && !lineBreak) lineBreak = s[j++] == '\n';
        if (!lineBreak && j >= n && !atEnd) more();
        if (afterLineBreak && (lineBreak || j >= n)) {
          finishStatement(i + 1);
          i = i + 1;
          afterLineBreak = false;
          continue;
        }
      }
      const size_t k = tokenEnd(i, word);
      const bool semicolon = s[i] == ';';
      afterLineBreak = false;
      if (blockDepth < 0 && semicolon) {
        finishStatement(k);
        i = k;
        continue;
      }
      if (start == npos) {
        start = i;
        if (word == "BEGIN" || word == "DECLARE") blockDepth = 0;
      }
      if (blockDepth >= 0) {
        if (word == "BEGIN" || word == "CASE") {
          ++blockDepth;
        } else if (word == "END") {
          // END IF and END LOOP close no BEGIN.
          const size_t j = skipTrivia(k);
          if (j < n) {
            tokenEnd(j, next);
          } else {
            if (!atEnd) more();
            next.clear();
          }
          if (next != "IF" && next != "LOOP" && --blockDepth <= 0) blockClosed = true;
        }
        if (semicolon && blockClosed) {
          end = k;
          finishStatement(k);
          i = k;
          continue;
        }
      }
      end = k;
      i = k;
    }
    if (atEnd) finishStatement(n);
  } catch (const NeedMore&) {
    // Resumes at the first statement not handed on.
  }
  if (consumed > 0) {
    std::tie(bufferLine_, bufferColumn_) = positionOf(consumed);
    buffer_.erase(0, consumed);
    bufferAtScriptStart_ = false;
  }
  if (atEnd) buffer_.clear();
  // What is left is scanned again only once it has doubled: linear time
  // even for a statement longer than many pieces.
  wanted_ = buffer_.size() * 2;
}

std::vector<ScriptStatement> splitScript(std::string_view script) {
  std::vector<ScriptStatement> out;
  ScriptSplitter splitter([&](const ScriptStatement& s) { out.push_back(s); });
  splitter.feed(script);
  splitter.finish();
  return out;
}

void splitScript(std::istream& in, const ScriptSplitter::Handler& onStatement) {
  ScriptSplitter splitter(onStatement);
  std::string piece(kPieceSize, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    splitter.feed(std::string_view(piece.data(), got));
  }
  if (in.bad()) throw Error("the script could not be read");
  splitter.finish();
}

}  // namespace rs::db::embedded
