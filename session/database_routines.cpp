#include "session/database_routines.h"

#include <algorithm>
#include <string_view>

#include "base/errors.h"
#include "db/query.h"
#include "session/bmp_codec.h"

namespace rs::session {

std::optional<Bitmap> GetLogotipo(db::Connection& connection) {
  try {
    db::Query q(connection);
    q.addLine("SELECT LOGOTIPO FROM VORNA_FIS.EMPRESA");
    q.addLine(" WHERE CODIGO_EMPRESA = VORNA.PKG_VORNA.GET_EMPRESA");
    q.open();
    if (q.isEmpty()) return std::nullopt;
    db::Field logo = q.fieldByName("LOGOTIPO");
    if (logo.isNull()) return std::nullopt;
    return decodeBmp(logo.asBlob());
  } catch (...) {
    // The logo is decoration: the report goes on without it.
    return std::nullopt;
  }
}

TDateTime GetDataHoraServidor(db::Connection& connection) {
  db::Query q(connection);
  q.addLine("SELECT SYSDATE \"Data\" FROM DUAL");
  q.open();
  TDateTime now = q.fieldByName("Data").asDateTime();
  q.close();
  return now;
}

void LimpaClausulaIn(db::Connection& connection, int32_t chave) {
  db::Query q(connection);
  q.addLine("DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave");
  q.setInteger("Chave", chave);
  q.execSQL();
}

const char* clausulaInColumn(db::VarType type) {
  switch (type) {
    case db::VarType::SmallInt:
    case db::VarType::Integer:
    case db::VarType::Single:
    case db::VarType::Double:
    case db::VarType::Currency:
    case db::VarType::Byte:
      return "NUMERO ) ";
    case db::VarType::Date:
      return "DATA )";
    case db::VarType::AnsiString:
    case db::VarType::UnicodeString:
      return "CARACTER ) ";
    default:
      return nullptr;
  }
}

namespace {

constexpr const char* kTipoInvalido = "Tipo de dado inválido!";

// The insert of one value into `column` (a line of clausulaInColumn).
void setInsertLines(db::Query& q, const char* column) {
  q.addLine("INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , ");
  q.addLine(column);
  q.addLine("VALUES ( :CHAVE , :DADOS )");
}

}  // namespace

void InsereClausulaIn(db::Connection& connection, int32_t chave, const db::Value& dados) {
  const char* column = clausulaInColumn(dados.type());
  if (!column) throw rs::Error(kTipoInvalido);
  db::Query q(connection);
  setInsertLines(q, column);
  q.setInteger("CHAVE", chave);
  q.setValue("DADOS", dados);
  q.execSQL();
}

void InsereClausulaInLista(db::Connection& connection, int32_t chave, const std::vector<db::Value>& valores) {
  // The values by column, columns in order of first use.
  std::vector<std::pair<const char*, std::vector<db::Value>>> groups;
  for (const db::Value& v : valores) {
    const char* column = clausulaInColumn(v.type());
    if (!column) throw rs::Error(kTipoInvalido);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& g) { return std::string_view(g.first) == column; });
    if (it == groups.end()) it = groups.insert(groups.end(), {column, {}});
    it->second.push_back(v);
  }
  for (auto& [column, values] : groups) {
    db::Query q(connection);
    setInsertLines(q, column);
    const std::vector<db::Value> keys(values.size(), db::Value::integer(chave));
    connection.session().executeArray(q.text(), {"CHAVE", "DADOS"}, {keys, values});
  }
}

}  // namespace rs::session
