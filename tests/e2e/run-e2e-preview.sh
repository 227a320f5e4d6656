#!/usr/bin/env bash
# End-to-end test of the preview and printing under wine64 + Xvfb.
#
#   run-e2e-preview.sh <rs_e2e_host.exe> <rs_e2e_preview.dll> <win64 build dir>
#
# Creates an embedded demo database with the linux build's database tool,
# starts a private CUPS server with Debian's PDF printer "PDF", runs the real
# report through the test DLL and drives the preview with buttons, keys, a
# typed page and every zoom entry (screenshots at page width and whole page
# in <build>/e2e-artifacts/preview/), prints it to the PDF printer and
# checks the printed PDF with pdftotext, prints it to a file as PDF and
# compares it with the command-line tool's PDF, and compares the GDI and
# PDF renderings of page 1 by text boxes.
set -euo pipefail

host_exe=$(realpath "$1")
dll=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
. "$here/e2e-lib.sh"
e2e_start "$build" preview

linux_tools "$build"
for tool in pdftotext pdfinfo pdftoppm python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

# ---- the demo database and the command-line tool's PDF of the same report
db="$work/demo-erp.db"
demo_database "$db" 2000 1
from=$(date -d '14 days ago' +%Y-%m-%d)
to=$(date +%Y-%m-%d)
# A fixed server clock: the PDF's creation date is the same in both runs.
"$db_tool" set-clock "$db" --fixed "$to 10:00:00" >>"$work/db.log" 2>&1 || fail "set-clock failed"
"$cli" --db "embedded:$db" --user demo --production "$from..$to" --pdf "$work/cli.pdf" >"$work/cli.log" 2>&1 ||
  fail "the command-line report failed: $(cat "$work/cli.log")"
pages=$(pdfinfo "$work/cli.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" -ge 2 ] || fail "the demo report has only $pages page(s)"

# ---- a private CUPS server with the PDF printer
start_private_cups

use_arial_substitute

# ---- run the report window
render="$work/render"
mkdir -p "$render"
rm -f "$render"/*
cd "$work"
RS_E2E_DB="$(winpath "$db")" RS_E2E_USER=demo RS_E2E_FROM="$from" RS_E2E_TO="$to" \
  RS_E2E_RENDER_DIR="$(winpath "$render")" RS_E2E_RENDER_PAGE=1 \
  "$wine" "$host_exe" "$dll" "$(basename "$log")" >"$work/host.log" 2>&1 &
host_pid=$!
wait_for '^WINDOW SHOWN' 120
grep -q '^RENDERED' "$log" || fail "the page was not rendered for the comparison"
sleep 1

# "&Visualiza": the preview opens maximised on page 1 at page width.
keys alt+v
wait_for '^VIEW generated' 60
wait_for '^PREVIEW SHOWN' 5
sleep 1.5
shot 01-page-width
last_view() { grep '^VIEW' "$log" | tail -1; }
expect_view() {  # expect_view WHAT PATTERN
  sleep 0.3
  last_view | grep -qE "$2" || fail "$1: $(last_view)"
}
expect_view "opened" "page=1 of=$pages box=1 vpos=0 .* entry=Largura da Página status=Página 1 de $pages focus=NumEdit1"

# The four page buttons.
click_on SpeedButton5; expect_view "next page button" "SpeedButton5 page=2 .*box=2 "
click_on SpeedButton6; expect_view "last page button" "SpeedButton6 page=$pages .*box=$pages "
click_on SpeedButton4; expect_view "prior page button" "SpeedButton4 page=$((pages - 1)) .*box=$((pages - 1)) "
click_on SpeedButton3; expect_view "first page button" "SpeedButton3 page=1 .*box=1 "

# Keys in the page box (the focus went back to it after each button? the
# buttons never take it).
keys ctrl+g
keys ctrl+End; expect_view "Ctrl+End" "page=$pages .*box=$pages "
keys ctrl+Home; expect_view "Ctrl+Home" "page=1 .*box=1 vpos=0"
keys Next; expect_view "Page Down" "page=1 .*vpos=160 "
keys End; expect_view "End" "page=1 "
bottom=$(last_view | sed -E 's/.* bottom=([0-9]+) .*/\1/')
last_view | grep -q "vpos=$bottom " || fail "End did not show the bottom: $(last_view)"
shot 02-page-bottom
keys Next; expect_view "Page Down at the bottom" "page=2 .*box=2 vpos=0 "
keys Prior; expect_view "Page Up at the top" "page=1 .*box=1 vpos=$bottom "
keys ctrl+shift+Home; expect_view "Ctrl+Shift+Home" "page=1 .*vpos=0 "
keys Down Down; expect_view "Down" "page=1 .*vpos=32 "
keys Up; expect_view "Up" "page=1 .*vpos=16 "

# A typed page and Enter; the focus stays in the page box.
keys Home shift+End
typed "2"
keys Return
expect_view "typed page" "key13 page=2 .*box=2 .*status=Página 2 de $pages focus=NumEdit1"

# Every zoom entry, through the list (Ctrl+Z, then Down picks the next).
i=0
while IFS= read -r entry; do
  i=$((i + 1))
  [ $i = 1 ] && continue
  keys ctrl+z
  keys Down
  expect_view "zoom entry $entry" "^VIEW zoom .*entry=$entry status=.* focus=NumEdit1"
  case "$entry" in
    "Página Inteira") sleep 1; shot 03-whole-page ;;
    "Tamanho Normal") last_view | grep -q "zoom=100 " || fail "Tamanho Normal is not 100%: $(last_view)" ;;
    "100%") last_view | grep -q "zoom=100 " || fail "100% is not 100%: $(last_view)" ;;
    "150%") sleep 1; shot 04-zoom-150 ;;
  esac
done <<'ENTRIES'
Largura da Página
Página Inteira
Tamanho Normal
10%
25%
50%
75%
100%
150%
ENTRIES
# Back to page width (the list's first entry).
keys ctrl+z
keys Home
expect_view "page width again" "entry=Largura da Página"

# "&Imprime" in the preview: the print dialog, OK on the default printer
# PDF; the check reads the document of the job this sent, once the server
# has completed it.
jobs_before=$(jobs_of_pdf) || fail "the print server does not list its jobs"
keys alt+i
wait_for_dialog '^Print$' "print dialog"
sleep 0.5
shot 05-print-dialog
keys Return
printed_job "$jobs_before" 60
pdfinfo "$printed" >/dev/null 2>&1 || fail "the printer's job is no PDF: $printed"
cp "$printed" "$art/printed.pdf"
printed_pages=$(pdfinfo "$printed" | awk '/^Pages:/ {print $2}')
[ "$printed_pages" = "$pages" ] || fail "the printer got $printed_pages pages, the report has $pages"
# The PDF printer names the hyphen glyph so that pdftotext reads it as a
# soft hyphen (U+00AD): read it back as the hyphen it is.
pdftotext -layout "$printed" - | sed 's/\xC2\xAD/-/g' >"$work/printed.txt"
pdftotext -layout "$work/cli.pdf" "$work/cli.txt"
for text in "Linha de Produção:" "Data Produção:" "Inspetor da Rastreabilidade" "Supervisor da Rastreabilidade" \
  "Descrição" "Conservação" "Entradas" "Procedência"; do
  grep -q "$text" "$work/printed.txt" || fail "the printed PDF lacks '$text'"
done
# The report's title, as the tool's PDF reads, blanks squeezed.
first_title=$(grep -m1 -E 'Desossa|Miúdos' "$work/cli.txt" | tr -s ' ' | sed 's/^ //; s/ $//')
[ -n "$first_title" ] || fail "no title in the tool's PDF"
tr -s ' ' <"$work/printed.txt" | grep -qF "$first_title" || fail "the printed PDF lacks '$first_title'"

# Esc closes the preview; the run ends.
keys Escape
wait_for '^DONE visualiza' 10

# "&Imprime" in the report window: the print dialog, "print to file", the
# file dialog (PDF its first format), and a name typed for the file.
# imprime_to_file FILE RUN: the RUN-th press of Imprime writes FILE.
imprime_to_file() {
  local file=$1 run=$2 prefix=""
  [ "$run" = 1 ] && prefix=06
  keys alt+i
  print_to_file "$file" "$prefix"
  for _ in $(seq 1 150); do [ "$(count '^DONE imprime')" -ge "$run" ] && break; sleep 0.2; done
  [ "$(count '^DONE imprime')" -ge "$run" ] || fail "Imprime did not end"
  cp "$file" "$art/"
}

# As PDF: the same bytes as the tool's PDF.
file_pdf="$work/impresso.pdf"
imprime_to_file "$file_pdf" 1
cmp -s "$file_pdf" "$work/cli.pdf" || fail "the printed file is not the command-line tool's PDF"

# A name ending in .xlsx: the run's data as an Excel workbook.
file_xlsx="$work/impresso.xlsx"
imprime_to_file "$file_xlsx" 2
/usr/bin/python3 - "$file_xlsx" <<'PY' || fail "the printed workbook is not the run's workbook"
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
assert wb.sheetnames == ["Relatorio", "Entradas", "Filtros"], wb.sheetnames
assert wb["Relatorio"].max_row > 1, "no report rows"
PY

keys ctrl+F4
wait_for '^HOST rc=' 30
wait "$host_pid" || fail "the host exited with an error"
host_pid=""
grep -q '^ERROR' "$log" && fail "$(grep '^ERROR' "$log")"

# ---- the renderer comparison: GDI (wine64) against the PDF (pdftoppm)
pdftoppm -r 96 -singlefile "$render/page.pdf" "$work/pdf-page"
cp "$render/gdi.ppm" "$work/gdi-page.ppm"
convert "$work/gdi-page.ppm" "$art/08-gdi-page1.png"
convert "$work/pdf-page.ppm" "$art/09-pdf-page1.png"
python3 "$here/compare_renderers.py" "$work/gdi-page.ppm" "$work/pdf-page.ppm" "$render/boxes.txt" |
  tee "$art/renderer-comparison.txt" || fail "the renderers place texts differently (see $art/renderer-comparison.txt)"
echo "e2e preview passed; $pages pages; screenshots in $art"
