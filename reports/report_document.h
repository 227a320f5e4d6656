#pragma once
// The report document ppRelatorio of the deboning traceability summary:
// the page header with the logo, the process title and the five filter
// lines; per process the inspection line and the entries list; per
// production date the date, the column titles, the rows and their totals;
// the report totals; and the page footer with the signatures.
#include <functional>
#include <memory>
#include <optional>

#include "base/bitmap.h"
#include "db/row_set.h"
#include "reporting/document.h"
#include "reporting/pdf_writer.h"
#include "reports/report_state.h"

namespace rs::reports {

// The company logo of one owner (the report window, or one CLI run): read
// at most once, through `GetLogotipo`, when a layout first needs it. The
// mark is set before the attempt, so a failed read is not tried again and
// the logo box stays empty.
struct LogoCache {
  std::function<std::optional<Bitmap>()> GetLogotipo;
  bool carregado = false;
  std::shared_ptr<const Bitmap> logotipo;
};

// Builds ppRelatorio over the two row sets (cds_Relatorio drives the
// report, cds_RelEntradas the entries list). `state` and `logo` are read at
// each layout by ppRelatorioBeforePrint and must outlive the document, as
// must the row sets.
std::unique_ptr<reporting::Report> buildRelatorioDocument(const ReportState& state, const db::RowSet& cds_Relatorio,
                                                          const db::RowSet& cds_RelEntradas, LogoCache& logo);

// The properties of the report's PDF, whether the command-line tool writes
// it or the user prints it to a file: the same report gives the same bytes.
reporting::PdfOptions relatorioPdfOptions(TDateTime creationDate);

// The before-layout step: sets the five filter lines from `state` and
// loads the logo into ppImage1 once per owner.
void ppRelatorioBeforePrint(reporting::Report& report, const ReportState& state, LogoCache& logo);

}  // namespace rs::reports
