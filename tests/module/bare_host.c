/* The smallest host of the library: it loads it and ends the way most hosts
 * end, by exiting with the library still loaded. Optional steps, in this
 * order, each named by an argument:
 *
 *   bare_host <library> [use <database file> <user>] [libexit] [dlclose]
 *
 *   use      DBSyncXE on the embedded database with the user's password
 *            from RASTREABILIDADE_PASSWORD, then SetEmpresa(2.5)
 *   libexit  LibExit
 *   dlclose  unload the library before exiting
 *
 * Exit code 0 when every step succeeded and the process ended normally; a
 * crash in the library's unload handlers at exit ends it with a signal. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "module/rastreabilidade.h"

typedef void(RS_REGISTER_CALL* DBSyncXEFn)(void*, void*, const char*);
typedef void(RS_REGISTER_CALL* SetEmpresaFn)(double);
typedef void(RS_REGISTER_CALL* LibExitFn)(void);
typedef const char*(RS_REGISTER_CALL* LastErrorFn)(void);

/* The position of the step's argument, or 0. */
static int wanted(int argc, char** argv, const char* step) {
  for (int i = 2; i < argc; ++i)
    if (strcmp(argv[i], step) == 0) return i;
  return 0;
}

static void* symbol(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (!p) {
    fprintf(stderr, "bare_host: %s is not exported\n", name);
    exit(3);
  }
  return p;
}

static void check(LastErrorFn lastError, const char* call) {
  const char* error = lastError();
  if (error && *error) {
    fprintf(stderr, "bare_host: %s failed: %s\n", call, error);
    exit(4);
  }
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <library> [use <database file> <user>] [libexit] [dlclose]\n", argv[0]);
    return 2;
  }
  void* handle = dlopen(argv[1], RTLD_NOW);
  if (!handle) {
    fprintf(stderr, "bare_host: %s\n", dlerror());
    return 1;
  }
  LastErrorFn lastError = (LastErrorFn)symbol(handle, "RastreabilidadeLastError");
  const int use = wanted(argc, argv, "use");
  if (use) {
    const char* password = getenv("RASTREABILIDADE_PASSWORD");
    if (use + 2 >= argc || !password) {
      fprintf(stderr, "bare_host: use needs <database file> <user> and RASTREABILIDADE_PASSWORD\n");
      return 2;
    }
    char text[2048];
    snprintf(text, sizeof text, "SERVER NAME=embedded:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=12",
             argv[use + 1], argv[use + 2], password);
    ((DBSyncXEFn)symbol(handle, "DBSyncXE"))(NULL, NULL, text);
    check(lastError, "DBSyncXE");
    ((SetEmpresaFn)symbol(handle, "SetEmpresa"))(2.5);
    check(lastError, "SetEmpresa");
  }
  if (wanted(argc, argv, "libexit")) {
    ((LibExitFn)symbol(handle, "LibExit"))();
    check(lastError, "LibExit");
  }
  if (wanted(argc, argv, "dlclose") && dlclose(handle) != 0) {
    fprintf(stderr, "bare_host: dlclose: %s\n", dlerror());
    return 1;
  }
  return 0;
}
