#pragma once
// What the report window holds for a run of the deboning traceability
// summary: the two memos with their captions, the piece-type check boxes,
// the two date ranges, the production line and the five filter flags. The
// window keeps one of these; the command-line tool fills one from its
// arguments. The run (report_run.h) and the document's header lines
// (report_document.h) read it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"

namespace rs::reports {

struct ReportState {
  // edtOrdemProducao: one production order per line, as typed.
  std::string ordensProducao;
  // lblOrdemProducao: "<Todas>" until focus first leaves the memo.
  std::string lblOrdemProducao = "<Todas>";
  // edtDestinos: one destination code per line, as typed.
  std::string destinos;
  // lblDestinos: "<Todos>" until focus first leaves the memo.
  std::string lblDestinos = "<Todos>";

  // The piece-type check boxes.
  bool cbTraseiro = true;
  bool cbPontaAgulha = true;
  bool cbDianteiro = true;

  // The date edits; an edit may be empty.
  std::optional<TDateTime> dtDataInicio;
  std::optional<TDateTime> dtDataFim;
  std::optional<TDateTime> dtDataAbateInicio;
  std::optional<TDateTime> dtDataAbateFim;

  // dblLinhaProducao: the key (0 for every line) and the text it shows.
  double idLinhaProducao = 0;
  std::string linhaProducao = "<Todas>";

  // The filter flags, each 0 or 1. The two date flags follow the date
  // check boxes; the run sets the other three.
  int16_t filtrarOrdemProducao = 0;
  int16_t filtrarDataProducao = 0;
  int16_t filtrarDataAbate = 0;
  int16_t filtrarTipoPeca = 0;
  int16_t filtrarDestino = 0;
};

// The caption rule run when focus leaves a memo: "< Todos >" when the memo
// is blank, empty otherwise.
std::string memoCaptionAfterExit(std::string_view memoText);

// The text trimmed of blanks and control characters at both ends.
std::string_view trimText(std::string_view text);

// The memo's lines, first to last, as typed (CR LF, LF or CR end a line; a
// final line ending adds no line).
std::vector<std::string> memoLines(std::string_view memoText);

// The five filter lines of the page header, as the report shows them.
struct HeaderLines {
  std::string linhaProducao;  // ppLabel20
  std::string datas;          // ppLabel24
  std::string ordemProducao;  // ppLabel16
  std::string destino;        // pplbldestino
  std::string tipoPeca;       // pplblTipoPeca
};

// Dates are written in the module's short date format.
HeaderLines buildHeaderLines(const ReportState& state);

}  // namespace rs::reports
