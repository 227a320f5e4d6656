#!/usr/bin/env bash
# The same report at every width, on a plant whose weights have no exact
# binary form and whose sums must print exact (boundary-plant.sql; one
# product has boxes but no pieces).
#
#   run-e2e-boundary.sh <rs_demo_host.exe> <rastreabilidade.dll> <build dir>
#
# The demo host (on win32: 32-bit, register convention; at both widths the
# ERP client's x87 control word with invalid, zero-divide and overflow
# unmasked) opens
# the report window without waiting, prints the day's report to a PDF file
# and to a workbook, and must end with no error and its control word intact.
# The printed PDF must be byte for byte the linux command-line tool's PDF
# for the same choices, and so must the PDF of the Windows command-line tool
# of this build; on win32 also that of the win64 build's tool (under
# wine64) when that build is there, since test.sh builds win64 first.
set -euo pipefail

host_exe=$(realpath "$1")
dll=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
. "$here/e2e-lib.sh"
e2e_start "$build" boundary

linux_tools "$build"
command -v pdfinfo >/dev/null || fail "pdfinfo is missing (scripts/install-deps.sh)"

# ---- the plant, its server clock stopped on its day: the window's and the
# tools' default range is that day, and every PDF carries the same date.
db="$work/boundary-plant.db"
new_database "$db" planta
"$db_tool" run "$db" "$here/boundary-plant.sql" --user planta >>"$work/db.log" 2>&1 ||
  fail "the boundary plant did not load: $(cat "$work/db.log")"
"$db_tool" set-clock "$db" --fixed "2026-01-15 10:00:00" >>"$work/db.log" 2>&1 || fail "set-clock failed"

# Every run in Brazilian Portuguese, as the plants' computers (the host's
# window too: start_demo_host).
export LC_ALL=pt_BR.UTF-8
"$cli" --db "embedded:$db" --user planta --pdf "$work/linux.pdf" >"$work/linux.log" 2>&1 ||
  fail "the linux tool failed: $(cat "$work/linux.log")"
pdfinfo "$work/linux.pdf" >/dev/null || fail "the linux tool's PDF does not read"

# same_pdf FILE WHAT: FILE is the linux tool's PDF, byte for byte.
same_pdf() {
  cp "$1" "$art/$(basename "$1")"
  cmp -s "$work/linux.pdf" "$1" ||
    fail "$2 differs from the linux tool's PDF ($(cmp "$work/linux.pdf" "$1" | head -1)); both in $art"
  echo "$2: the same bytes as the linux tool's PDF" >>"$work/driver.log"
}

# ---- this build's command-line tool under its wine
tool_exe="$build/tools/rastreabilidade.exe"
[ -x "$tool_exe" ] || fail "no $tool_exe (build the rastreabilidade-cli target)"
(cd "$work" && timeout $((120 * time_scale)) "$wine" "$tool_exe" --db "embedded:$(winpath "$db")" --user planta \
  --pdf "$(winpath "$work/tool.pdf")") >"$work/tool.log" 2>&1 || fail "the Windows tool failed: $(cat "$work/tool.log")"
same_pdf "$work/tool.pdf" "the Windows tool ($WINEARCH)"

# ---- the window: without waiting (the server's day is not today, so a
# modal call would stop at the clock warning), printed to files.
start_private_cups
use_arial_substitute
report=Rastreabilidade_Sintese_da_Desossa
hostwin="ERP_-_host_de_demonstração"
start_demo_host "$host_exe" "$dll" "$db" planta
host_error_check
wait_layout "^LAYOUT $hostwin/Relatório_sem_esperar "
sleep 0.5
click_on "$hostwin/Relatório_sem_esperar"
wait_for '^HOST returned without waiting' 30
wait_layout "^TEXT $report/EDIT#1 15/01/2026$" 15
sleep 1
shot 01-window
# imprime FILE [SHOT-PREFIX]: "&Imprime" printed to FILE. Under the emulated
# wine32 a key now and then reaches no dialog: the print dialog or, after it,
# the system's file dialog never shows (a process of wine dies in the
# emulator). There the print is asked again, up to three times, and the
# driver's log says so.
imprime() {
  local attempt rc
  if [ "$time_scale" = 1 ]; then
    keys alt+i
    print_to_file "$@"
    return
  fi
  for attempt in 1 2 3; do
    keys alt+i
    if ! dialog_appears "$print_title"; then
      echo "no print dialog for $1 under the emulation (attempt $attempt)" >>"$work/driver.log"
      shot "no-print-dialog-$attempt"
      continue
    fi
    rc=0
    print_lost_dialog_ok=1 print_to_file "$@" || rc=$?
    [ "$rc" = 3 ] || return "$rc"
    echo "no file dialog for $1 under the emulation (attempt $attempt)" >>"$work/driver.log"
    sleep 1
  done
  fail "no print to $1 in three attempts"
}
imprime "$work/janela.pdf" 02
same_pdf "$work/janela.pdf" "the window's printed PDF ($WINEARCH)"
sleep 1
imprime "$work/janela.xlsx"
/usr/bin/python3 - "$work/janela.xlsx" <<'PY' || fail "the printed workbook is not the day's report"
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
rows = [[c.value for c in r] for r in book["Relatorio"].iter_rows()]
names = {str(v) for r in rows for v in r if v is not None}
for product in ("PICANHA", "ALCATRA", "MAMINHA", "ACEM", "PEITO", "PESCOCO"):
    assert any(product in n for n in names), product + " missing"
PY
sleep 0.5
keys alt+s
wait_layout "^WINDOW 0 .* Rastreabilidade Sintese da Desossa$" 10
click_on "$hostwin/Encerrar"
wait_for '^HOST rc=' 60
wait "$host_pid" || fail "the host exited with an error: $(grep '^HOST' "$log")"
host_pid=""
grep -q '^HOST rc=0$' "$log" || fail "host: $(grep '^HOST' "$log")"
# The word the host read back after setting the client's 0x1332: its
# defined fields (x87_fields in e2e-lib.sh) must be the client's. (The host
# compares the word after the module's calls with the one it read back.)
width=32-bit
[ "$WINEARCH" = win64 ] && width=64-bit
word=$(sed -n "s/^HOST $width, x87 control word \([0-9A-F]\{4\}\)\$/\1/p" "$log")
[ -n "$word" ] || fail "the host logged no x87 control word"
[ "$(x87_fields "$word")" = "$(x87_fields 1332)" ] ||
  fail "the host did not run with the client's control word (it read $word)"
echo "the host's x87 control word: 1332 set, $word read back" >>"$work/driver.log"

# ---- the other width's tool, when its build is there
if [ "$WINEARCH" = win32 ] && [ -x "$(dirname "$build")/win64/tools/rastreabilidade.exe" ]; then
  other="$(dirname "$build")/win64"
  "$wineserver" -k 2>/dev/null || true
  (cd "$work" && WINEARCH=win64 WINEPREFIX="$other/e2e-work/wineprefix" WINESERVER=/usr/lib/wine/wineserver64 \
    timeout 300 /usr/lib/wine/wine64 "$other/tools/rastreabilidade.exe" --db "embedded:$(winpath "$db")" \
    --user planta --pdf "$(winpath "$work/tool64.pdf")") >"$work/tool64.log" 2>&1 ||
    fail "the win64 tool failed: $(cat "$work/tool64.log")"
  same_pdf "$work/tool64.pdf" "the win64 tool"
fi
grep -F -q "$RASTREABILIDADE_PASSWORD" "$log" "$work/host.log" "$layout_file" && fail "the password reached a log"
cat "$work/driver.log"
echo "e2e boundary passed: $(pdfinfo "$work/linux.pdf" | awk '/^Pages:/ {print $2}') page(s), the same bytes at every width"
