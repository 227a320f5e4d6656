#pragma once
// Splitting Oracle scripts into statements, for running them one by one:
// at the ';' that end statements (outside literals, quoted names and
// comments); a PL/SQL block (BEGIN ... END;) is one statement; a line
// holding only '/' also ends a statement. Statements of nothing but comments
// are left out. A UTF-8 byte-order mark at the script's start is skipped.
//
// The splitter reads a script piece by piece and hands each statement on as
// soon as it is complete: time is linear in the script's size, and memory
// holds one statement (plus the piece being read), so a script of any size
// runs at the speed of its statements.
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace rs::db::embedded {

struct ScriptStatement {
  std::string text;  // without the ';' that ends it (a PL/SQL block keeps its "END;")
  size_t line = 1;   // where the statement starts, from 1
};

class ScriptSplitter {
 public:
  using Handler = std::function<void(const ScriptStatement&)>;
  explicit ScriptSplitter(Handler onStatement) : onStatement_(std::move(onStatement)) {}

  // Adds the script's next piece; hands on the statements it completes.
  void feed(std::string_view piece);
  // The script has ended: hands on its last statement. Throws
  // SqlSyntaxError (ORA-00900) for an unterminated literal, quoted name or
  // comment, naming its line and column in the script.
  void finish();

 private:
  // Splits what the buffer holds; with `atEnd` false it stops before a
  // statement it cannot yet tell complete.
  void split(bool atEnd);
  // Line and column of a buffer offset, for messages.
  std::pair<size_t, size_t> positionOf(size_t offset) const;

  Handler onStatement_;
  std::string buffer_;            // the script from the first unconsumed character
  size_t bufferLine_ = 1;         // line of buffer_[0]
  size_t bufferColumn_ = 1;       // column of buffer_[0]
  bool bufferAtScriptStart_ = true;
  bool markChecked_ = false;      // whether a byte-order mark was looked for at the start
  size_t wanted_ = 0;             // buffer size at which splitting is worth trying again
};

// The statements of a whole script in memory.
std::vector<ScriptStatement> splitScript(std::string_view script);
// The statements of a script read from `in`, handed on one by one as read.
void splitScript(std::istream& in, const ScriptSplitter::Handler& onStatement);

}  // namespace rs::db::embedded
