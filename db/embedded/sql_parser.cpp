#include "db/embedded/sql_parser.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "base/date_time.h"
#include "base/errors.h"
#include "db/oracle_names.h"

namespace rs::db::embedded {

namespace {

using namespace ast;

// Words that start a clause after an expression or a table: not reserved in
// Oracle, but an alias with one of these names is not what the text means.
constexpr std::string_view kClauseWords[] = {
    "JOIN",   "LEFT",   "RIGHT",  "FULL",     "INNER",     "CROSS",  "NATURAL", "OUTER",  "USING",
    "FETCH",  "OFFSET", "RETURNING", "RETURN", "PIVOT",    "UNPIVOT", "MODEL",  "PARTITION", "SAMPLE",
    "WINDOW", "LIMIT",  "NULLS",  "EXCEPT",   "KEEP",      "OVER",   "CASE",    "END"};

// Whether `w` is one of `words`: a binary search in a sorted copy, since
// every name of every statement passes here.
template <size_t N>
bool among(const std::string_view (&words)[N], std::string_view w) {
  static const std::vector<std::string_view> sorted = [&] {
    std::vector<std::string_view> v(std::begin(words), std::end(words));
    std::sort(v.begin(), v.end());
    return v;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), w);
}

class Parser {
 public:
  Parser(std::string_view sql, const std::vector<Token>& tokens) : sql_(sql), t_(tokens) {}

  Statement statement() {
    Statement s;
    if (word("SELECT") || word("WITH") || op("(")) {
      s.type = StatementType::Select;
      s.query = query();
    } else if (acceptWord("INSERT")) {
      s.type = StatementType::Insert;
      insert(s);
    } else if (acceptWord("UPDATE")) {
      s.type = StatementType::Update;
      update(s);
    } else if (acceptWord("DELETE")) {
      s.type = StatementType::Delete;
      acceptWord("FROM");  // optional in Oracle
      s.target = tableName();
      tableAlias(s.target);
      if (acceptWord("WHERE")) s.where = expr();
    } else if (peek().is(TokenKind::End)) {
      fail("Empty statement");
    } else {
      fail("Statement '" + std::string(peek().text) + "' is not supported");
    }
    endOfStatement();
    return s;
  }

 private:
  // ---- tokens ----------------------------------------------------------------
  const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
  const Token& next() {
    const Token& tok = t_[p_];
    if (p_ + 1 < t_.size()) ++p_;
    return tok;
  }
  bool word(std::string_view w, size_t ahead = 0) const { return peek(ahead).isWord(w); }
  bool op(std::string_view o, size_t ahead = 0) const { return peek(ahead).isOp(o); }
  bool acceptWord(std::string_view w) {
    if (!word(w)) return false;
    next();
    return true;
  }
  bool acceptOp(std::string_view o) {
    if (!op(o)) return false;
    next();
    return true;
  }
  void expectWord(std::string_view w) {
    if (!acceptWord(w)) unexpected(std::string(w));
  }
  void expectOp(std::string_view o) {
    if (!acceptOp(o)) unexpected("'" + std::string(o) + "'");
  }
  bool isName(size_t ahead = 0) const {
    const Token& tok = peek(ahead);
    return tok.is(TokenKind::QuotedIdentifier) || (tok.is(TokenKind::Identifier) && !isReservedWord(tok.value));
  }
  // An identifier that can stand as an alias after an expression or a table.
  bool isAliasWord(size_t ahead = 0) const {
    const Token& tok = peek(ahead);
    if (tok.is(TokenKind::QuotedIdentifier)) return true;
    return tok.is(TokenKind::Identifier) && !isReservedWord(tok.value) && !among(kClauseWords, tok.value);
  }

  [[noreturn]] void failAt(size_t offset, const std::string& what, std::string code = "ORA-00900") const {
    throw SqlSyntaxError(sql_, offset, what, std::move(code));
  }
  [[noreturn]] void fail(const std::string& what, std::string code = "ORA-00900") const {
    failAt(peek().offset, what, std::move(code));
  }
  [[noreturn]] void unsupported(const std::string& construct) const {
    fail(construct + " is not supported");
  }
  [[noreturn]] void unexpected(const std::string& expected) const {
    const Token& tok = peek();
    if (tok.is(TokenKind::End)) fail("Expected " + expected + " but the statement ended");
    std::string found(tok.text.substr(0, 40));
    fail("Expected " + expected + " but found '" + found + "'");
  }

  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxSqlNesting) p_.fail("Statement nested too deeply");
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  Name name(const char* what) {
    const Token& tok = peek();
    if (!isName()) unexpected(what);
    next();
    return Name{tok.value, tok.is(TokenKind::QuotedIdentifier), tok.offset};
  }

  void endOfStatement() {
    if (op(";")) throw DatabaseError("ORA-00911", "invalid character (';' ends no statement sent alone)" + where());
    if (!peek().is(TokenKind::End)) {
      // Name the constructs people try most, so the message says why.
      if (word("CONNECT") || word("START")) unsupported("Hierarchical query (CONNECT BY / START WITH)");
      if (word("FOR")) unsupported("FOR UPDATE");
      if (word("RETURNING") || word("RETURN")) unsupported("RETURNING");
      if (word("FETCH") || word("OFFSET")) unsupported("Row limiting (FETCH / OFFSET)");
      if (word("EXCEPT")) unsupported("EXCEPT (Oracle's is MINUS)");
      if (word("MODEL")) unsupported("MODEL");
      fail("Unexpected '" + std::string(peek().text.substr(0, 40)) + "': SQL command not properly ended", "ORA-00933");
    }
  }
  std::string where() const {
    SourcePosition pos = positionOf(sql_, peek().offset);
    return " at line " + std::to_string(pos.line) + ", column " + std::to_string(pos.column);
  }

  // ---- DML -------------------------------------------------------------------
  TableRef tableName() {
    TableRef ref;
    ref.offset = peek().offset;
    ref.table.push_back(name("a table name"));
    if (acceptOp(".")) ref.table.push_back(name("a table name"));
    if (op("@")) unsupported("Database link (@)");
    return ref;
  }

  void tableAlias(TableRef& ref) {
    if (word("AS")) fail("AS before a table alias is not Oracle syntax", "ORA-00933");
    if (isAliasWord()) ref.alias = name("an alias");
  }

  void insert(Statement& s) {
    if (word("ALL") || word("FIRST")) unsupported("Multi-table INSERT");
    expectWord("INTO");
    s.target = tableName();
    if (isAliasWord() && !word("VALUES") && !word("SELECT") && !word("WITH")) s.target.alias = name("an alias");
    if (op("(") && !word("SELECT", 1) && !word("WITH", 1)) {
      next();
      do s.columns.push_back(name("a column name"));
      while (acceptOp(","));
      expectOp(")");
    }
    if (acceptWord("VALUES")) {
      expectOp("(");
      do s.values.push_back(expr());
      while (acceptOp(","));
      expectOp(")");
    } else if (word("SELECT") || word("WITH") || op("(")) {
      s.query = query();
    } else {
      unexpected("VALUES or SELECT");
    }
  }

  void update(Statement& s) {
    s.target = tableName();
    tableAlias(s.target);
    expectWord("SET");
    do {
      if (op("(")) unsupported("Setting several columns from one subquery");
      Assignment a;
      a.column = name("a column name");
      if (acceptOp(".")) a.column = name("a column name");  // alias.column
      expectOp("=");
      a.value = expr();
      s.sets.push_back(std::move(a));
    } while (acceptOp(","));
    if (acceptWord("WHERE")) s.where = expr();
  }

  // ---- queries ---------------------------------------------------------------
  std::unique_ptr<Query> query() {
    Depth depth(*this);
    auto q = std::make_unique<Query>();
    q->offset = peek().offset;
    if (acceptWord("WITH")) {
      do {
        CommonTable ct;
        ct.name = name("a query name");
        if (op("(")) unsupported("Column list of a WITH query");
        expectWord("AS");
        expectOp("(");
        ct.query = query();
        expectOp(")");
        q->with.push_back(std::move(ct));
      } while (acceptOp(","));
    }
    q->terms.push_back(term(SetOp::None));
    for (;;) {
      SetOp setOp;
      if (acceptWord("UNION")) {
        setOp = acceptWord("ALL") ? SetOp::UnionAll : SetOp::Union;
      } else if (acceptWord("INTERSECT")) {
        setOp = SetOp::Intersect;
      } else if (acceptWord("MINUS")) {
        setOp = SetOp::Minus;
      } else {
        break;
      }
      q->terms.push_back(term(setOp));
    }
    if (acceptWord("ORDER")) {
      if (word("SIBLINGS")) unsupported("ORDER SIBLINGS BY");
      expectWord("BY");
      do {
        OrderItem item;
        item.expr = expr();
        if (acceptWord("DESC"))
          item.descending = true;
        else
          acceptWord("ASC");
        if (acceptWord("NULLS")) {
          if (acceptWord("FIRST"))
            item.nulls = OrderItem::Nulls::First;
          else if (acceptWord("LAST"))
            item.nulls = OrderItem::Nulls::Last;
          else
            unexpected("FIRST or LAST");
        }
        q->orderBy.push_back(std::move(item));
      } while (acceptOp(","));
    }
    if (word("FOR") && word("UPDATE", 1)) unsupported("FOR UPDATE");
    return q;
  }

  QueryTerm term(SetOp setOp) {
    QueryTerm t;
    t.op = setOp;
    t.offset = peek().offset;
    if (acceptOp("(")) {
      t.nested = query();
      expectOp(")");
    } else if (word("SELECT")) {
      t.core = select();
    } else {
      unexpected("SELECT");
    }
    return t;
  }

  std::unique_ptr<SelectCore> select() {
    auto core = std::make_unique<SelectCore>();
    core->offset = peek().offset;
    expectWord("SELECT");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
      core->distinct = true;
    else
      acceptWord("ALL");
    do core->items.push_back(selectItem());
    while (acceptOp(","));
    if (!word("FROM")) {
      if (word("INTO")) unsupported("SELECT INTO");
      fail("FROM keyword not found where expected", "ORA-00923");
    }
    next();
    fromList(*core);
    if (acceptWord("WHERE")) core->where = expr();
    if (word("CONNECT") || word("START")) unsupported("Hierarchical query (CONNECT BY / START WITH)");
    if (acceptWord("GROUP")) {
      expectWord("BY");
      do core->groupBy.push_back(expr());
      while (acceptOp(","));
    }
    if (acceptWord("HAVING")) core->having = expr();
    if (word("MODEL")) unsupported("MODEL");
    return core;
  }

  SelectItem selectItem() {
    SelectItem item;
    item.offset = peek().offset;
    item.firstToken = p_;
    if (acceptOp("*")) {
      item.star = true;
    } else if (isName() && op(".", 1) && (op("*", 2) || (isName(2) && op(".", 3) && op("*", 4)))) {
      item.star = true;
      item.starQualifier.push_back(name("a name"));
      expectOp(".");
      if (!op("*")) {
        item.starQualifier.push_back(name("a name"));
        expectOp(".");
      }
      expectOp("*");
    } else {
      item.expr = expr();
      item.endToken = p_;
      if (acceptWord("AS")) {
        const Token& tok = peek();
        if (!tok.is(TokenKind::Identifier) && !tok.is(TokenKind::QuotedIdentifier)) unexpected("an alias");
        if (tok.is(TokenKind::Identifier) && isReservedWord(tok.value)) unexpected("an alias");
        next();
        item.alias = Name{tok.value, tok.is(TokenKind::QuotedIdentifier), tok.offset};
      } else if (isAliasWord()) {
        item.alias = name("an alias");
      }
    }
    if (item.endToken == 0) item.endToken = p_;
    return item;
  }

  void fromList(SelectCore& core) {
    core.from.push_back(fromItem(JoinKind::Comma));
    for (;;) {
      if (acceptOp(",")) {
        core.from.push_back(fromItem(JoinKind::Comma));
        continue;
      }
      JoinKind kind;
      if (word("JOIN") || word("INNER")) {
        acceptWord("INNER");
        kind = JoinKind::Inner;
      } else if (word("LEFT")) {
        next();
        acceptWord("OUTER");
        kind = JoinKind::Left;
      } else if (word("CROSS")) {
        next();
        kind = JoinKind::Cross;
      } else if (word("RIGHT") || word("FULL") || word("NATURAL")) {
        unsupported(std::string(peek().value) + " JOIN");
      } else {
        break;
      }
      expectWord("JOIN");
      TableRef ref = fromItem(kind);
      if (kind != JoinKind::Cross) {
        if (word("USING")) unsupported("JOIN ... USING");
        expectWord("ON");
        ref.on = expr();
      }
      core.from.push_back(std::move(ref));
    }
  }

  TableRef fromItem(JoinKind join) {
    TableRef ref;
    if (op("(")) {
      ref.offset = peek().offset;
      next();
      if (!word("SELECT") && !word("WITH") && !op("(")) unexpected("a subquery");
      ref.derived = query();
      expectOp(")");
    } else {
      if (word("TABLE") || word("LATERAL")) unsupported(std::string(peek().value) + "(...) in FROM");
      ref = tableName();
    }
    ref.join = join;
    tableAlias(ref);
    if (word("PARTITION") || word("SAMPLE") || word("PIVOT") || word("UNPIVOT"))
      unsupported(std::string(peek().value));
    return ref;
  }

  // ---- expressions -----------------------------------------------------------
  ExprPtr make(ExprKind kind, size_t offset) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->offset = offset;
    return e;
  }
  void addArg(Expr& e, ExprPtr arg) {
    e.height = std::max(e.height, arg->height + 1);
    if (e.height > 2 * kMaxSqlNesting) failAt(e.offset, "Expression nested too deeply");
    e.args.push_back(std::move(arg));
  }

  ExprPtr expr() {
    Depth depth(*this);
    ExprPtr left = andExpr();
    if (!word("OR")) return left;
    ExprPtr e = make(ExprKind::Or, left->offset);
    addArg(*e, std::move(left));
    while (acceptWord("OR")) addArg(*e, andExpr());
    return e;
  }

  ExprPtr andExpr() {
    ExprPtr left = notExpr();
    if (!word("AND")) return left;
    ExprPtr e = make(ExprKind::And, left->offset);
    addArg(*e, std::move(left));
    while (acceptWord("AND")) addArg(*e, notExpr());
    return e;
  }

  ExprPtr notExpr() {
    if (word("NOT")) {
      Depth depth(*this);
      ExprPtr e = make(ExprKind::Not, next().offset);
      addArg(*e, notExpr());
      return e;
    }
    return comparison();
  }

  ExprPtr comparison() {
    ExprPtr left = additive();
    const Token& tok = peek();
    if (tok.isOp("=") || tok.isOp("<>") || tok.isOp("!=") || tok.isOp("^=") || tok.isOp("<") || tok.isOp("<=") ||
        tok.isOp(">") || tok.isOp(">=")) {
      next();
      if (word("ANY") || word("SOME") || word("ALL")) unsupported("Comparison with " + peek().value);
      ExprPtr e = make(ExprKind::Compare, left->offset);
      e->text = (tok.isOp("!=") || tok.isOp("^=")) ? "<>" : std::string(tok.text);
      addArg(*e, std::move(left));
      addArg(*e, additive());
      return e;
    }
    bool negated = false;
    if (word("NOT") && (word("IN", 1) || word("LIKE", 1) || word("BETWEEN", 1))) {
      next();
      negated = true;
    }
    if (acceptWord("IN")) {
      expectOp("(");
      if (word("SELECT") || word("WITH")) {
        ExprPtr e = make(ExprKind::InQuery, left->offset);
        e->negated = negated;
        addArg(*e, std::move(left));
        e->query = query();
        expectOp(")");
        return e;
      }
      ExprPtr e = make(ExprKind::InList, left->offset);
      e->negated = negated;
      addArg(*e, std::move(left));
      do addArg(*e, additive());
      while (acceptOp(","));
      expectOp(")");
      return e;
    }
    if (acceptWord("LIKE")) {
      ExprPtr e = make(ExprKind::Like, left->offset);
      e->negated = negated;
      addArg(*e, std::move(left));
      addArg(*e, additive());
      if (acceptWord("ESCAPE")) addArg(*e, additive());
      return e;
    }
    if (acceptWord("BETWEEN")) {
      ExprPtr e = make(ExprKind::Between, left->offset);
      e->negated = negated;
      addArg(*e, std::move(left));
      addArg(*e, additive());
      expectWord("AND");
      addArg(*e, additive());
      return e;
    }
    if (negated) unexpected("IN, LIKE or BETWEEN");
    if (acceptWord("IS")) {
      ExprPtr e = make(ExprKind::IsNull, left->offset);
      e->negated = acceptWord("NOT");
      if (!acceptWord("NULL")) unexpected("NULL");
      addArg(*e, std::move(left));
      return e;
    }
    if (word("LIKEC") || word("LIKE2") || word("LIKE4") || word("MEMBER") || word("SUBMULTISET"))
      unsupported(peek().value);
    return left;
  }

  ExprPtr additive() {
    ExprPtr left = multiplicative();
    bool openConcat = false;  // `left` is a || chain this loop built
    for (;;) {
      const Token& tok = peek();
      if (tok.isOp("||")) {
        next();
        if (!openConcat) {
          ExprPtr e = make(ExprKind::Concat, left->offset);
          addArg(*e, std::move(left));
          left = std::move(e);
          openConcat = true;
        }
        addArg(*left, multiplicative());
      } else if (tok.isOp("+") || tok.isOp("-")) {
        next();
        ExprPtr e = make(ExprKind::Arith, left->offset);
        e->text = std::string(tok.text);
        addArg(*e, std::move(left));
        addArg(*e, multiplicative());
        left = std::move(e);
        openConcat = false;
      } else {
        return left;
      }
    }
  }

  ExprPtr multiplicative() {
    ExprPtr left = unary();
    while (op("*") || op("/")) {
      const Token& tok = next();
      ExprPtr e = make(ExprKind::Arith, left->offset);
      e->text = std::string(tok.text);
      addArg(*e, std::move(left));
      addArg(*e, unary());
      left = std::move(e);
    }
    if (op("**")) unsupported("The ** operator");
    return left;
  }

  ExprPtr unary() {
    if (op("-") || op("+")) {
      Depth depth(*this);
      const Token& tok = next();
      ExprPtr e = make(ExprKind::Unary, tok.offset);
      e->text = std::string(tok.text);
      addArg(*e, unary());
      return e;
    }
    return primary();
  }

  ExprPtr primary() {
    Depth depth(*this);
    const Token& tok = peek();
    switch (tok.kind) {
      case TokenKind::Number: {
        next();
        ExprPtr e = make(ExprKind::Number, tok.offset);
        e->text = tok.value;
        return e;
      }
      case TokenKind::String: {
        next();
        // Oracle has no empty text: '' is NULL.
        ExprPtr e = make(tok.value.empty() ? ExprKind::Null : ExprKind::String, tok.offset);
        e->text = tok.value;
        return e;
      }
      case TokenKind::BindVariable: {
        next();
        ExprPtr e = make(ExprKind::Bind, tok.offset);
        e->text = tok.value;
        return e;
      }
      case TokenKind::Operator:
        if (tok.isOp("(")) return parenthesized();
        unexpected("an expression");
      case TokenKind::Identifier:
        return wordExpr();
      case TokenKind::QuotedIdentifier:
        return nameExpr();
      default:
        unexpected("an expression");
    }
  }

  ExprPtr parenthesized() {
    const size_t offset = next().offset;
    if (word("SELECT") || word("WITH")) {
      ExprPtr e = make(ExprKind::Subquery, offset);
      e->query = query();
      expectOp(")");
      return e;
    }
    ExprPtr first = expr();
    if (!op(",")) {
      expectOp(")");
      return first;
    }
    ExprPtr tuple = make(ExprKind::Tuple, offset);
    addArg(*tuple, std::move(first));
    while (acceptOp(",")) addArg(*tuple, expr());
    expectOp(")");
    if (!word("IN") && !(word("NOT") && word("IN", 1))) failAt(offset, "A list of values is only supported before IN");
    return tuple;
  }

  // An expression that starts with an unquoted word.
  ExprPtr wordExpr() {
    const Token& tok = peek();
    const std::string& w = tok.value;
    if (w == "NULL") {
      next();
      return make(ExprKind::Null, tok.offset);
    }
    if (w == "CASE") return caseExpr();
    if (w == "EXISTS") {
      next();
      ExprPtr e = make(ExprKind::Exists, tok.offset);
      expectOp("(");
      if (!word("SELECT") && !word("WITH")) unexpected("a subquery");
      e->query = query();
      expectOp(")");
      return e;
    }
    if (w == "DATE" && peek(1).is(TokenKind::String)) return dateLiteral();
    if ((w == "TIMESTAMP" || w == "INTERVAL") && peek(1).is(TokenKind::String)) unsupported(w + " literal");
    if (w == "PRIOR" || w == "LEVEL" || w == "CONNECT_BY_ROOT" || w == "SYS_CONNECT_BY_PATH")
      unsupported("Hierarchical query (" + w + ")");
    if (w == "ROWNUM") unsupported("ROWNUM");
    if ((w == "SYSDATE" || w == "USER") && !op(".", 1) && !op("(", 1)) {
      next();
      ExprPtr e = make(ExprKind::Pseudo, tok.offset);
      e->text = w;
      return e;
    }
    if (w == "ROWID") {  // reserved, and the row's pseudo-column
      next();
      ExprPtr e = make(ExprKind::Column, tok.offset);
      e->names.push_back(Name{w, false, tok.offset});
      return e;
    }
    if (isReservedWord(w)) unexpected("an expression");
    return nameExpr();
  }

  ExprPtr dateLiteral() {
    const size_t offset = next().offset;
    const Token& lit = next();
    // DATE 'YYYY-MM-DD': exactly that form, no time.
    const std::string& v = lit.value;
    auto digits = [&](size_t from, size_t count, int& out) {
      out = 0;
      for (size_t i = from; i < from + count; ++i) {
        if (i >= v.size() || v[i] < '0' || v[i] > '9') return false;
        out = out * 10 + (v[i] - '0');
      }
      return true;
    };
    int y = 0, m = 0, d = 0;
    size_t dash1 = v.find('-');
    bool ok = dash1 != std::string::npos && dash1 >= 1 && dash1 <= 4 && digits(0, dash1, y) && dash1 + 1 < v.size();
    size_t dash2 = ok ? v.find('-', dash1 + 1) : std::string::npos;
    ok = ok && dash2 != std::string::npos && dash2 - dash1 - 1 >= 1 && dash2 - dash1 - 1 <= 2 &&
         digits(dash1 + 1, dash2 - dash1 - 1, m) && v.size() - dash2 - 1 >= 1 && v.size() - dash2 - 1 <= 2 &&
         digits(dash2 + 1, v.size() - dash2 - 1, d);
    if (!ok) failAt(lit.offset, "DATE literal must be 'YYYY-MM-DD'", "ORA-01861");
    if (m < 1 || m > 12) failAt(lit.offset, "not a valid month", "ORA-01843");
    if (y < 1 || !isValidDate(y, m, 1)) failAt(lit.offset, "(full) year must be between -4713 and +9999, and not be 0", "ORA-01841");
    if (!isValidDate(y, m, d)) failAt(lit.offset, "day of month must be between 1 and last day of month", "ORA-01847");
    ExprPtr e = make(ExprKind::DateLiteral, offset);
    e->number = TDateTime::fromDate(y, m, d).days();
    e->text = v;
    return e;
  }

  ExprPtr caseExpr() {
    ExprPtr e = make(ExprKind::Case, next().offset);
    if (!word("WHEN")) {
      e->simpleCase = true;
      addArg(*e, additive());
    }
    if (!word("WHEN")) unexpected("WHEN");
    while (acceptWord("WHEN")) {
      addArg(*e, e->simpleCase ? additive() : expr());
      expectWord("THEN");
      addArg(*e, expr());
    }
    if (acceptWord("ELSE")) {
      e->hasElse = true;
      addArg(*e, expr());
    }
    expectWord("END");
    return e;
  }

  // A name, a dotted name, or a function call; a column may carry (+).
  ExprPtr nameExpr() {
    const size_t offset = peek().offset;
    std::vector<Name> names;
    names.push_back(name("a name"));
    while (op(".")) {
      next();
      if (op("*")) fail("'*' is only valid as a whole select item");
      // After a dot any word names a column or an object (t.user).
      const Token& part = peek();
      if (!part.is(TokenKind::Identifier) && !part.is(TokenKind::QuotedIdentifier)) unexpected("a name");
      next();
      names.push_back(Name{part.value, part.is(TokenKind::QuotedIdentifier), part.offset});
      if (names.size() > 4) failAt(offset, "Too many parts in a name");
    }
    if (op("(") && !(op("+", 1) && op(")", 2))) {
      ExprPtr e = make(ExprKind::Function, offset);
      e->names = std::move(names);
      next();
      if (!op(")")) {
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
          e->distinct = true;
        else
          acceptWord("ALL");
        if (op("*") && op(")", 1)) {
          addArg(*e, make(ExprKind::Star, next().offset));
        } else {
          do addArg(*e, expr());
          while (acceptOp(","));
        }
      }
      expectOp(")");
      if (word("OVER")) unsupported("Analytic function (OVER)");
      if (word("KEEP")) unsupported("Aggregate KEEP");
      if (word("WITHIN") && word("GROUP", 1)) unsupported("WITHIN GROUP");
      return e;
    }
    ExprPtr e = make(ExprKind::Column, offset);
    e->names = std::move(names);
    if (op("(")) {  // (+)
      e->outerJoin = true;
      e->outerJoinOffset = next().offset;
      next();
      next();
    }
    return e;
  }

  std::string_view sql_;
  const std::vector<Token>& t_;
  size_t p_ = 0;
  int depth_ = 0;
};

}  // namespace

ast::Statement parseStatement(std::string_view sql, const std::vector<Token>& significant) {
  return Parser(sql, significant).statement();
}

}  // namespace rs::db::embedded
