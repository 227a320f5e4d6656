#!/usr/bin/env bash
# The report windows a host opens without waiting and the user closes, in
# one host session: the shipped module under wine (the win32 build: the
# 32-bit wine, under qemu-i386 where the kernel runs no 32-bit programs),
# driven by the demo host (RS_DEMO_CYCLES). Prints the process's windows and
# its USER and GDI objects (GetGuiResources; wine's answers 0) before the
# cycles, every 100 cycles and after, with the time a cycle took. Run by
# hand, not by CTest:
#
#   bench/report_window_handles.sh <win32 build dir> [cycles, default 1000] [library]
#
# `library` defaults to the build's rastreabilidade.dll (another build's
# DLL compares a version of the module with this one).
set -euo pipefail
build=$(realpath "$1")
cycles=${2:-1000}
dll=$(realpath "${3:-$build/module/rastreabilidade.dll}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/e2e-lib.sh
. "$here/../tests/e2e/e2e-lib.sh"
e2e_start "$build" bench-handles
linux_tools "$build"
db="$work/demo-erp.db"
demo_database "$db" 200 1
RS_DEMO_CYCLES=$cycles start_demo_host "$build/tools/rs_demo_host.exe" "$dll" "$db" demo
host_error_check
# About a second a cycle under the emulator.
wait_for "^HOST GUI after $cycles cycles " $((cycles * 3 + 60))
host_error_check
grep '^HOST GUI ' "$log"
