#!/usr/bin/env bash
# The Windows build's workbook under wine: rs_workbook_windows writes the
# run's workbook to a name with Portuguese letters (twice, the second
# replacing the first) and must refuse a missing folder; openpyxl then reads
# the file it left.
#   run-workbook-wine.sh <rs_workbook_windows.exe> <build dir> <python3> <read_workbook.py>
set -euo pipefail
exe=$1 build=$2 python=$3 reader=$4
. "$(dirname "$0")/../e2e/e2e-lib.sh"
e2e_start "$build" workbook

out="$work/saida"
rm -rf "$out" && mkdir -p "$out"
# wine's drive Z: is the Unix root.
timeout $((120 * time_scale)) "$wine" "$exe" "Z:$(printf '%s' "$out" | tr / '\\')" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "rs_workbook_windows failed"; }
cat "$work/run.log"
grep -q "written twice" "$work/run.log" || fail "not written"
grep -q "refused: Cannot write file .*não-existe.*does not exist" "$work/run.log" || fail "missing folder not refused"

file="$out/relatório síntese.xlsx"
[ -f "$file" ] || fail "no '$file' (files: $(ls "$out"))"
[ "$(ls -A "$out" | wc -l)" = 1 ] || fail "files left behind: $(ls -A "$out")"
"$python" "$reader" "$file" >"$work/dump.txt" || { cat "$work/dump.txt"; fail "openpyxl cannot read the workbook"; }
expect() { grep -qP "$1" "$work/dump.txt" || fail "no line matching '$1' in the workbook"; }
expect '^S\tRelatorio\tA2\tA1:L4$'
expect '^S\tEntradas\tA2\t'
expect '^S\tFiltros\t'
expect '^C\tRelatorio\t2\t6\ts\t1234-00/01/  -  - - \t'
expect '^C\tRelatorio\t4\t9\tf\t=SUBTOTAL\(9,I2:I3\)\t43.25\t#,##0.000\t1$'
expect '^C\tRelatorio\t5\t9\tf\t=SUBTOTAL\(9,I2:I4\)\t43.25\t'
expect '^C\tFiltros\t4\t1\ts\tDestino: UE, MI\t'
expect '^C\tEntradas\t2\t5\td\t2026-03-09T00:00:00\t'
echo "workbook under wine: ok"
