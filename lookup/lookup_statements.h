#pragma once
// The statements of the lookup dialogs, built from a caller's SELECT and the
// dialog's search state, with no window code: the single-pick dialog
// (TF_PesquisaGlobal7) and the multi-select dialog (TF_PesquisaGlobal7Report)
// wrap the caller's statement in an outer select with two marker comments,
// and a search or a new order replaces only its own part of that text.
//
//   SELECT T.*  FROM (          <- multi-select; single-pick: "SELECT * FROM ("
//   <the caller's statement>
//   ) T                         <- single-pick: ")"
//   /* Clausula WHERE */
//   WHERE Upper("Descrição") LIKE '%ABC%'      <- a search
//   /* Clausula ORDER BY */
//   ORDER BY "Descrição"        <- single-pick order
//    AND ATIVO = 1              <- multi-select active-flag condition
//
// The dialog's search is text typed by the user; Predicado keeps it inside
// one SQL string literal by doubling its quotation marks.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rs::lookup {

inline constexpr std::string_view kWhereMarker = "/* Clausula WHERE */";
inline constexpr std::string_view kOrderByMarker = "/* Clausula ORDER BY */";

// The operator list, in the order the dialogs offer it (1-based positions:
// 3 = "Contendo").
inline constexpr std::array<std::string_view, 9> kOperadores = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                                "<=",       ">",          ">=",       "<>"};

// The case options of the search bar.
enum class CaseMode {
  // The value is cased as the server's Upper/Lower case the column
  // (base/letter_case.h), accented letters included: "acém" finds "ACÉM".
  Maiusculas,  // "&Maiúsculas": value in capitals, column through Upper()
  Minusculas,  // "Mi&núsculas": value in small letters, column through Lower()
  Identico,    // "&Idêntico": value and column as they are
};

// What a search takes from the search bar.
struct SearchTerm {
  std::string coluna;    // a result column's name, as the search-column list shows it
  std::string operador;  // one of kOperadores
  std::string texto;     // the search box's text as typed
  CaseMode modo = CaseMode::Maiusculas;
};

// The text without blanks and control characters (anything up to ' ') at
// either end.
std::string trimBlanks(std::string_view text);

// The predicate that follows the column expression in a condition line:
//   "Contendo"   LIKE '%value%'
//   "Iniciado"   LIKE 'value%'
//   "Finalizado" LIKE '%value'
//   any other    <operator> 'value'
// each followed by one blank. The value is trimmed first and its single
// quotation marks doubled; % and _ stay LIKE wildcards.
std::string Predicado(std::string_view operador, std::string_view valor);

// A name between double quotation marks, as a quoted SQL identifier. The
// single-pick dialog's title click doubles quotation marks inside the name;
// its initial order and the search do not.
std::string quotedIdentifier(std::string_view name, bool doubleInnerQuotes);

// The search's condition line: "WHERE " + column expression + " " +
// Predicado(operator, value), value and expression by the case mode.
std::string searchConditionLine(const SearchTerm& term);

// Replaces the search part of `lines`: the lines from the last one holding
// the WHERE marker up to, not including, the last one holding the ORDER BY
// marker give way to the WHERE marker and `conditionLine`.
void replaceSearchCondition(std::vector<std::string>& lines, const std::string& conditionLine);

// --- multi-select dialog ---

// The five base lines (MontaSqlBase).
std::vector<std::string> MontaSqlBase(std::string_view sql);

// The active-flag column the multi-select dialog detects: "ATIVO" when the
// upper-cased statement contains that text anywhere (also inside a longer
// word), otherwise empty.
std::string detectActiveFlagColumn(std::string_view sql);

// The line appended after the ORDER BY marker in active-flag mode:
// " AND <flag> = 1 " (only active), " AND <flag> = 0 " (only inactive), an
// empty line (both). Neither box ticked is no search at all (the dialog
// shows a message instead); this gives an empty line for it too.
std::string activeFlagLine(std::string_view nomeCampoAtivo, bool ativos, bool inativos);

// The statement of one multi-select search: the base lines, the condition
// line after the WHERE marker and, when `nomeCampoAtivo` is not empty, the
// active-flag line at the end.
std::vector<std::string> multiSelectSearchStatement(std::string_view sql, const SearchTerm& term,
                                                    std::string_view nomeCampoAtivo, bool ativos, bool inativos);

// --- single-pick dialog ---

// The statement Open builds: "SELECT * FROM (", `sql`, ")", the two markers
// and, when `orderField` is not empty, "ORDER BY " with the trimmed name
// between double quotation marks.
std::vector<std::string> singlePickStatement(std::string_view sql, std::string_view orderField);

// A click on a column header: everything from the last line holding the
// ORDER BY marker on gives way to the marker and "ORDER BY" the quoted
// column (quotation marks inside the name doubled). The search stays.
void replaceOrderBy(std::vector<std::string>& lines, std::string_view column);

}  // namespace rs::lookup
