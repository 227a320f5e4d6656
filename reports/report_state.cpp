#include "reports/report_state.h"

#include "base/format_settings.h"

namespace rs::reports {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string dateText(const std::optional<TDateTime>& d) {
  return d ? dateToStr(*d, moduleFormatSettings()) : std::string();
}

// The memo's trimmed non-blank lines joined by ", ", or the caption when
// the memo is blank.
std::string memoValues(std::string_view memo, const std::string& caption) {
  if (trimText(memo).empty()) return caption;
  std::string out;
  bool first = true;
  for (const std::string& line : memoLines(memo)) {
    std::string_view t = trimText(line);
    if (t.empty()) continue;
    if (!first) out += ", ";
    out += t;
    first = false;
  }
  return out;
}

}  // namespace

std::string_view trimText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string memoCaptionAfterExit(std::string_view memoText) {
  return trimText(memoText).empty() ? "< Todos >" : "";
}

std::vector<std::string> memoLines(std::string_view memoText) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < memoText.size(); ++i) {
    char c = memoText[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      if (c == '\r' && i + 1 < memoText.size() && memoText[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(std::move(cur));
  return lines;
}

HeaderLines buildHeaderLines(const ReportState& s) {
  HeaderLines h;
  h.linhaProducao = "Linha de Produção: " + s.linhaProducao;
  if (s.filtrarDataProducao == 1)
    h.datas = "Data Produção: " + dateText(s.dtDataInicio) + " A " + dateText(s.dtDataFim);
  if (s.filtrarDataAbate == 1)
    h.datas = std::string(trimText(h.datas)) + "   Data Abate: " + dateText(s.dtDataAbateInicio) + " A " +
              dateText(s.dtDataAbateFim);
  h.destino = "Destino: " + memoValues(s.destinos, s.lblDestinos);
  h.ordemProducao = "Ordem Produção: " + memoValues(s.ordensProducao, s.lblOrdemProducao);
  h.tipoPeca = "Tipo Peça: ";
  if (s.cbTraseiro) h.tipoPeca += " Traseiro / ";
  if (s.cbPontaAgulha) h.tipoPeca += " Ponta de Agulha / ";
  if (s.cbDianteiro) h.tipoPeca += " Dianteiro";
  return h;
}

}  // namespace rs::reports
