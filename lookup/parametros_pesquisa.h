#pragma once
// The request record of the multi-select lookup dialog and the dialogs'
// style. A caller fills the record, calls Open, and the dialog puts the
// record back to these defaults after every call, whatever the outcome.
#include <cstdint>
#include <string>

namespace rs::lookup {

// With or without the search bar (the single-pick dialog's style; the
// multi-select dialog keeps it in its request but always shows the bar).
enum class pgStyle : uint8_t { pgSingle = 0, pgWordSearch = 1 };

struct TParametrosPesquisa {
  // The caller's SELECT. Multi-select: first column SEL (0 on every row),
  // then the key to return; an active-flag column, when there is one, last.
  std::string Sql;
  int32_t ResultField = 1;      // not consulted by the multi-select dialog
  int32_t DefaultField = 2;     // 1-based, in the search-column list
  int32_t DefaultOperator = 3;  // 1-based, in the operator list (3 = "Contendo")
  // The active-flag column in capitals (1 active, 0 inactive); empty: the
  // dialog looks for "ATIVO" in Sql.
  std::string nomeCampoAtivo;
  pgStyle Style = pgStyle::pgWordSearch;
  bool utilizaMultiplasSelecao = false;
};

// The reset values above.
inline void InicializaParametros(TParametrosPesquisa& p) { p = TParametrosPesquisa{}; }

}  // namespace rs::lookup
