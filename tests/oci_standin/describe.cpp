#include "tests/oci_standin/describe.h"

#include <charconv>

#include "base/text_encoding.h"
#include "db/database_error.h"
#include "db/embedded/column_types.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::oci_standin {

namespace {

// The widest value a VARCHAR2 holds in SQL (Oracle Database SQL Language
// Reference, "Data Types", VARCHAR2: 4000 bytes with MAX_STRING_SIZE =
// STANDARD, the default).
constexpr ub2 kMaxVarchar2 = 4000;

[[noreturn]] void unknownType(const std::string& name, const std::string& declared) {
  throw db::DatabaseError("ORA-03001", "unimplemented feature (the stand-in cannot describe column " + name +
                                           " of declared type '" + declared + "')");
}

}  // namespace

ub2 statementTypeOf(std::string_view sql) {
  const std::vector<db::embedded::Token> all = db::embedded::tokenize(sql);
  const std::vector<db::embedded::Token> sig = db::embedded::significantTokens(all);
  size_t first = 0;
  // A query may stand in parentheses.
  while (first < sig.size() && sig[first].isOp("(")) ++first;
  if (first == sig.size() || !sig[first].is(db::embedded::TokenKind::Identifier)) return kStmtUnknown;
  const std::string& w = sig[first].value;
  // The statement types OCI_ATTR_STMT_TYPE reports (OCI Programmer's Guide,
  // "Handle and Descriptor Attributes", Statement Handle Attributes,
  // OCI_ATTR_STMT_TYPE; the values as ODPI-C's DPI_STMT_TYPE_*). Statements
  // outside that list (SET ROLE) are reported as ODPI-C's "unknown", 0.
  if (w == "SELECT" || w == "WITH") return kStmtSelect;
  if (w == "UPDATE") return kStmtUpdate;
  if (w == "DELETE") return kStmtDelete;
  if (w == "INSERT") return kStmtInsert;
  if (w == "CREATE") return kStmtCreate;
  if (w == "DROP") return kStmtDrop;
  if (w == "ALTER") return kStmtAlter;
  if (w == "BEGIN") return kStmtBegin;
  if (w == "DECLARE") return kStmtDeclare;
  if (w == "CALL") return kStmtCall;
  if (w == "MERGE") return kStmtMerge;
  return kStmtUnknown;
}

ColumnDescription describeColumn(const std::string& name, const std::string& declaredType, db::FieldType kind) {
  ColumnDescription c;
  c.name = name;
  const std::string d = asciiUpper(declaredType);
  if (d.empty()) {
    // An expression. Its type is the kind of value it yields; a computed
    // number is described as NUMBER without precision or scale, precision
    // 0 and scale -127 (OCI Programmer's Guide, "Describing Select-List
    // Items", on OCI_ATTR_PRECISION and OCI_ATTR_SCALE: precision 0 with
    // scale -127 is a NUMBER of no declared precision; SUM, COUNT and
    // arithmetic all describe so).
    c.computed = true;
    switch (kind) {
      case db::FieldType::SByte:
      case db::FieldType::Int16:
      case db::FieldType::Int32:
      case db::FieldType::Int64:
      case db::FieldType::Double:
        c.dataType = kTypeNumber;
        c.dataSize = 22;
        c.precision = 0;
        c.scale = -127;
        return c;
      case db::FieldType::DateTime:
        c.dataType = kTypeDate;
        c.dataSize = 7;
        return c;
      case db::FieldType::Blob:
        c.dataType = kTypeBlob;
        c.dataSize = 4000;
        return c;
      case db::FieldType::Text:
      case db::FieldType::Unknown:
        // The server derives an expression's width from its operands'
        // declared sizes, which this engine does not track: the stand-in
        // describes the widest VARCHAR2, which every value of it fits.
        c.dataType = kTypeVarchar2;
        c.dataSize = kMaxVarchar2;
        c.charSize = kMaxVarchar2;
        return c;
    }
  }
  int precision = 0, scale = 0;
  const bool sized = db::embedded::precisionAndScale(d, precision, scale);
  if (d.starts_with("NUMBER") || d.starts_with("NUMERIC") || d.starts_with("DECIMAL") || d.starts_with("INTEGER")) {
    // OCI_ATTR_DATA_SIZE of a NUMBER is 22, the longest internal form
    // (OCI Programmer's Guide, "Data Types", "NUMBER": up to 21 bytes and
    // a length byte as the server sends it).
    c.dataType = kTypeNumber;
    c.dataSize = 22;
    if (d.starts_with("INTEGER")) {
      // INTEGER is NUMBER(38) (SQL Language Reference, "ANSI, DB2, and SQL/DS
      // Data Types").
      c.precision = 38;
      c.scale = 0;
    } else if (sized) {
      c.precision = static_cast<sb2>(precision);
      c.scale = static_cast<sb1>(scale);
    } else {
      c.precision = 0;  // a bare NUMBER: as a computed one, above
      c.scale = -127;
    }
    return c;
  }
  if (d.starts_with("DATE")) {
    c.dataType = kTypeDate;
    c.dataSize = 7;  // the 7-byte internal DATE
    return c;
  }
  if (d.starts_with("BLOB")) {
    c.dataType = kTypeBlob;
    // A LOB column's length as the data dictionary reports it
    // (ALL_TAB_COLUMNS.DATA_LENGTH is 4000 for a LOB).
    c.dataSize = 4000;
    return c;
  }
  if (d.starts_with("RAW")) {
    if (!sized) unknownType(name, declaredType);
    c.dataType = kTypeRaw;
    c.dataSize = static_cast<ub2>(precision);
    return c;
  }
  const bool varchar = d.starts_with("VARCHAR");  // VARCHAR2, or VARCHAR, its synonym
  const bool fixed = !varchar && d.starts_with("CHAR");
  if (varchar || fixed) {
    c.dataType = varchar ? kTypeVarchar2 : kTypeChar;
    // CHAR without a size is CHAR(1) (SQL Language Reference, "CHAR Data
    // Type"); VARCHAR2 needs one.
    int size = sized ? precision : 1;
    if (varchar && !sized) unknownType(name, declaredType);
    // Byte semantics: the embedded server declares sizes in bytes only
    // (its engine takes no "(n CHAR)"), so OCI_ATTR_CHAR_USED is 0; the
    // database's character set is single-byte (the server counts a
    // column's size in characters for that reason), so OCI_ATTR_CHAR_SIZE
    // is the size too (OCI Programmer's Guide, "Describing Select-List
    // Items", character length semantics).
    c.charUsed = 0;
    c.dataSize = static_cast<ub2>(size);
    c.charSize = static_cast<ub2>(size);
    return c;
  }
  unknownType(name, declaredType);
}

}  // namespace rs::oci_standin
