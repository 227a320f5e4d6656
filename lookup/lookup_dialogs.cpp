#include "lookup/lookup_dialogs.h"

#include "ui/form.h"

namespace rs::lookup {

std::unique_ptr<TF_PesquisaGlobal7> F_PesquisaGlobal7;
std::unique_ptr<TF_PesquisaGlobal7Report> F_PesquisaGlobal7Report;

void createDialogs(db::Connection& connection) {
  if (!F_PesquisaGlobal7) F_PesquisaGlobal7 = ui::createForm<TF_PesquisaGlobal7>(connection);
  if (!F_PesquisaGlobal7Report) F_PesquisaGlobal7Report = ui::createForm<TF_PesquisaGlobal7Report>(connection);
}

void releaseDialogs() {
  std::unique_ptr<TF_PesquisaGlobal7> single = std::move(F_PesquisaGlobal7);
  single.reset();
  std::unique_ptr<TF_PesquisaGlobal7Report> multi = std::move(F_PesquisaGlobal7Report);
  multi.reset();
}

void abandonDialogs() {
  (void)F_PesquisaGlobal7.release();
  (void)F_PesquisaGlobal7Report.release();
}

}  // namespace rs::lookup
