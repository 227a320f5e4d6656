/* fopen for libxlsxwriter's minizip on Windows: the file name is UTF-8 (as
 * everywhere in the module), which the C runtime's narrow fopen would read
 * in the ANSI code page. ioapi.c is compiled with fopen64 defined to this. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

FILE* rs_xlsx_fopen64(const char* name, const char* mode) {
  wchar_t wmode[8];
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, NULL, 0);
  if (n <= 0 || MultiByteToWideChar(CP_UTF8, 0, mode, -1, wmode, 8) <= 0) return NULL;
  wchar_t* wname = (wchar_t*)malloc((size_t)n * sizeof(wchar_t));
  if (!wname) return NULL;
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wname, n);
  FILE* f = _wfopen(wname, wmode);
  free(wname);
  return f;
}
