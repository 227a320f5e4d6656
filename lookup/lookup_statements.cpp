#include "lookup/lookup_statements.h"

#include <cstddef>

#include "base/letter_case.h"
#include "base/text_encoding.h"

namespace rs::lookup {

namespace {

// Position of the last line holding `marker`; lines.size() when none does.
size_t lastLineWith(const std::vector<std::string>& lines, std::string_view marker) {
  for (size_t i = lines.size(); i > 0; --i)
    if (lines[i - 1].find(marker) != std::string::npos) return i - 1;
  return lines.size();
}

std::string doubledQuotes(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

}  // namespace

std::string trimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string Predicado(std::string_view operador, std::string_view valor) {
  const std::string v = doubledQuotes(trimBlanks(valor));
  if (operador == "Contendo") return "LIKE '%" + v + "%' ";
  if (operador == "Iniciado") return "LIKE '" + v + "%' ";
  if (operador == "Finalizado") return "LIKE '%" + v + "' ";
  return std::string(operador) + " '" + v + "' ";
}

std::string quotedIdentifier(std::string_view name, bool doubleInnerQuotes) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (doubleInnerQuotes && c == '"') out += '"';
  }
  out += '"';
  return out;
}

std::string searchConditionLine(const SearchTerm& term) {
  const std::string column = quotedIdentifier(term.coluna, false);
  std::string value, expression;
  switch (term.modo) {
    case CaseMode::Maiusculas:
      value = serverUpper(term.texto);
      expression = "Upper(" + column + ")";
      break;
    case CaseMode::Minusculas:
      value = serverLower(term.texto);
      expression = "Lower(" + column + ")";
      break;
    case CaseMode::Identico:
      value = term.texto;
      expression = column;
      break;
  }
  return "WHERE " + expression + " " + Predicado(term.operador, value);
}

void replaceSearchCondition(std::vector<std::string>& lines, const std::string& conditionLine) {
  const size_t where = lastLineWith(lines, kWhereMarker);
  const size_t orderBy = lastLineWith(lines, kOrderByMarker);
  size_t at = where;
  if (where < lines.size() && orderBy < lines.size() && where < orderBy) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(where), lines.begin() + static_cast<std::ptrdiff_t>(orderBy));
  } else if (where < lines.size()) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(where));
  } else {
    // No WHERE marker: the condition goes where the ORDER BY part starts.
    at = orderBy;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), {std::string(kWhereMarker), conditionLine});
}

std::vector<std::string> MontaSqlBase(std::string_view sql) {
  return {"SELECT T.*  FROM (", std::string(sql), ") T ", std::string(kWhereMarker), std::string(kOrderByMarker)};
}

std::string detectActiveFlagColumn(std::string_view sql) {
  return asciiUpper(sql).find("ATIVO") != std::string::npos ? "ATIVO" : "";
}

std::string activeFlagLine(std::string_view nomeCampoAtivo, bool ativos, bool inativos) {
  if (ativos && !inativos) return " AND " + std::string(nomeCampoAtivo) + " = 1 ";
  if (inativos && !ativos) return " AND " + std::string(nomeCampoAtivo) + " = 0 ";
  return {};
}

std::vector<std::string> multiSelectSearchStatement(std::string_view sql, const SearchTerm& term,
                                                    std::string_view nomeCampoAtivo, bool ativos, bool inativos) {
  std::vector<std::string> lines = MontaSqlBase(sql);
  replaceSearchCondition(lines, searchConditionLine(term));
  if (!nomeCampoAtivo.empty()) lines.push_back(activeFlagLine(nomeCampoAtivo, ativos, inativos));
  return lines;
}

std::vector<std::string> singlePickStatement(std::string_view sql, std::string_view orderField) {
  std::vector<std::string> lines{"SELECT * FROM (", std::string(sql), ")", std::string(kWhereMarker),
                                 std::string(kOrderByMarker)};
  if (!orderField.empty()) lines.push_back("ORDER BY " + quotedIdentifier(trimBlanks(orderField), false));
  return lines;
}

void replaceOrderBy(std::vector<std::string>& lines, std::string_view column) {
  const size_t orderBy = lastLineWith(lines, kOrderByMarker);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(orderBy), lines.end());
  lines.emplace_back(kOrderByMarker);
  lines.push_back("ORDER BY " + quotedIdentifier(column, true));
}

}  // namespace rs::lookup
