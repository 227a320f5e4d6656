#include "lookup/lookup_dialogs.h"

#include <utility>
#include <vector>

#include "ui/form.h"

namespace rs::lookup {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

void createDialogs(db::Connection& connection) {
  if (!F_PesquisaGlobal7) F_PesquisaGlobal7 = ui::createForm<TF_PesquisaGlobal7>(connection).release();
  if (!F_PesquisaGlobal7Report)
    F_PesquisaGlobal7Report = ui::createForm<TF_PesquisaGlobal7Report>(connection).release();
}

void releaseDialogs() {
  delete std::exchange(F_PesquisaGlobal7, nullptr);
  delete std::exchange(F_PesquisaGlobal7Report, nullptr);
}

namespace {
// The dialogs let go of, every time, still referenced: one may be under its
// own modal loop when it is abandoned.
std::vector<ui::Form*>& abandoned() {
  static auto* dialogs = new std::vector<ui::Form*>();
  return *dialogs;
}
}  // namespace

void abandonDialogs() {
  if (F_PesquisaGlobal7) abandoned().push_back(std::exchange(F_PesquisaGlobal7, nullptr));
  if (F_PesquisaGlobal7Report) abandoned().push_back(std::exchange(F_PesquisaGlobal7Report, nullptr));
}

}  // namespace rs::lookup
