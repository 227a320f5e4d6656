#pragma once
// The module's two long-lived lookup dialogs. The load sequence creates
// them right after Global_Library (single pick first), LibExit releases
// them in the same order before Global_Library. Creating them makes no
// native window: that happens the first time each is shown, so it is safe
// under the loader lock. The instances are plain pointers, set and cleared
// only by these calls: no static destructor of the C++ runtime ever
// destroys a dialog behind the module's release sequences.
#include "db/connection.h"
#include "lookup/pesquisa_global7.h"
#include "lookup/pesquisa_global7_report.h"

namespace rs::lookup {

extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

// Creates both dialogs on `connection` (the session's DBXConnection, which
// must outlive them); does nothing when they exist.
void createDialogs(db::Connection& connection);
// Destroys the single-pick dialog, then the multi-select one; each
// instance's pointer is cleared before its object goes, so a second call
// does nothing.
void releaseDialogs();
// For an unload without LibExit on Windows, or during a run or a modal
// loop of the module: lets go of both dialogs without destroying them or
// their windows (which must not happen under the loader lock, nor under a
// dialog's own modal loop); the process's end reclaims them.
void abandonDialogs();

}  // namespace rs::lookup
