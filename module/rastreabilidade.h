#pragma once
// The deboning traceability summary report module: the host's interface.
//
// Host contract
// - Load the library. Its load sequence builds the module's tables and its
//   session data module; no window and no database session yet.
// - Call DBSyncXE before any other export except LibExit. It takes the
//   connection text, a NUL-terminated string in the system's ANSI code page
//   of name=value lines ("SERVER NAME", "USER NAME", "PASSWORD",
//   "DEFAULT COMPANY") and opens the database session. Calling it again
//   closes the session and opens a new one.
// - Call SetEmpresa when the user changes company.
// - Call LibExit once, last, then unload the library.
// - Every export runs on the host's user-interface thread.
// - The module's windows let the host's messages through while they wait
//   (a report running, a modal window such as a picker or the preview, a
//   message box, the print or save dialog, a print job), so the host's code
//   may run then, with the host's own floating-point control word. From
//   there the exports fail with a clear message while a report runs,
//   LibExit fails while any of those modal states runs, and a picker of
//   another report window is refused until it ends.
// - Unload the library on the user-interface thread, after LibExit and
//   outside every call of the module. Never unload it from the host's code
//   that the module's windows let run (nor from within any call of its
//   exports), nor from another thread while a call of the module goes on:
//   the module's code is still on the user-interface thread's stack, and a
//   report's statements run on a worker thread of the module until the run
//   ends. Its unload handler then leaves the session, the dialogs and the
//   windows in memory rather than free them under the running code, but
//   neither the return into unloaded code nor the worker can be made safe.
//
// Calling convention: on 32-bit x86 the register convention of the host's
// language: the first three integer/pointer arguments in EAX, EDX, ECX; a
// floating-point argument on the stack, removed by the callee. Exported by
// undecorated name. On other architectures the platform's C convention.
//
// Errors: an export never lets a C++ exception out. When a call fails, its
// message is kept for the calling thread (RastreabilidadeLastError returns
// it, in the ANSI code page; an empty text after a call that succeeded), and
// on Windows the call then raises a structured exception with the code
// RS_MODULE_EXCEPTION_CODE whose single argument is a pointer to that
// message. The exception is continuable: a host handler that returns
// EXCEPTION_CONTINUE_EXECUTION makes the call return normally. A Delphi
// client sees it as EExternalException ("External exception E0524153");
// it gets the module's text this way:
//
//   try
//     Ex_F_RRastreabilidadeSinteseDesossa(nil, True);  { or any export }
//   except
//     on E: EExternalException do
//       if E.ExceptionRecord^.ExceptionCode = $E0524153 then
//         raise Exception.Create(string(AnsiString(RastreabilidadeLastError)))
//       else
//         raise;
//   end;
#include <stdint.h>

#if defined(__i386__)
// The host keeps its stack aligned to 4 bytes only, while GCC's code assumes
// 16 on entry: each export realigns its own frame.
#define RS_REGISTER_CALL __attribute__((regparm(3), stdcall, force_align_arg_pointer))
#else
#define RS_REGISTER_CALL
#endif

#define RS_MODULE_EXCEPTION_CODE 0xE0524153u /* 'RAS' with the customer bit */

#ifdef __cplusplus
extern "C" {
#endif

void RS_REGISTER_CALL DBSyncXE(void* unused1, void* unused2, const char* connectionText);
void RS_REGISTER_CALL SetEmpresa(double codigoEmpresa);
// Opens a new report window. `modal` is a one-byte Boolean (in DL on 32-bit
// x86; the rest of EDX is not read). Non-zero: compares the server's clock
// with the local one (3 hours either way at most; beyond, a warning box is
// the whole answer), shows the window modally and destroys it before
// returning. Zero: shows the window without waiting and returns; closing it
// hides it, and it is destroyed when the next window opens (or the library
// is unloaded), with its native windows and its last run's data.
void RS_REGISTER_CALL Ex_F_RRastreabilidadeSinteseDesossa(void* unused, uint8_t modal);
void RS_REGISTER_CALL LibExit(void);
// The message of the calling thread's last failed call; "" when the last
// call succeeded. Valid until the thread's next call of an export.
const char* RS_REGISTER_CALL RastreabilidadeLastError(void);

#ifdef __cplusplus
}
#endif
