#!/usr/bin/env bash
# The host's whole road under wine64 + Xvfb, on the shipped module itself.
#
#   run-e2e-road.sh <rs_demo_host.exe> <rastreabilidade.dll> <win64 build dir>
#
# An embedded demo database (fixed seed) made with the linux build's
# database tool; the demo host loads the module, connects (DBSyncXE,
# SetEmpresa) and is driven with real clicks and keys (xdotool): the report
# window modally, a production line, a production range typed, orders from
# the order picker (F3, then its button), destinations from the destination
# picker, "&Visualiza" and the preview, "&Imprime" printed to a PDF file,
# which must read as the command-line tool's PDF for the same choices (same
# texts, same page count); then the window without waiting twice (the call
# returns at once, the first window closed and hidden), and LibExit and
# unload with both windows alive: the host must exit 0. Last, a refused
# connection: the module's error reaches the host's log and error box
# without the password. A timer of the host's main window fires under the
# modal report window, the print dialog and the save dialog: it runs with
# the client's x87 control word and its LibExit is refused each time. On
# the embedded road of the 32-bit build the host first opens and closes
# report windows without waiting: its windows (and USER and GDI objects,
# where wine counts them) must stay flat, and the figures are printed
# (bench/report_window_handles.sh runs 1,000 cycles). Every control that draws itself in the window, the
# order picker and the preview has a window text for screen readers.
# Screenshots of the
# window, both pickers and the preview in <build>/e2e-artifacts/road/.
set -euo pipefail

host_exe=$(realpath "$1")
dll=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
. "$here/e2e-lib.sh"
e2e_start "$build" road

linux_tools "$build"
for tool in pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done

# ---- the demo database, its server clock stopped at the test's start: both
# reports then carry the same printing time, and the clock check passes.
db="$work/demo-erp.db"
demo_database "$db" 2000 1
"$db_tool" set-clock "$db" --fixed "$(date '+%Y-%m-%d %H:%M:%S')" >>"$work/db.log" 2>&1 || fail "set-clock failed"
from_day=$(date -d '10 days ago' +%d%m%Y)
from=$(date -d '10 days ago' +%Y-%m-%d)
to=$(date +%Y-%m-%d)

start_private_cups
use_arial_substitute

report=Rastreabilidade_Sintese_da_Desossa
picker=Pesquisa_
hostwin="ERP_-_host_de_demonstração"
cycles=0
[ "$WINEARCH" = win32 ] && [ -z "${RS_E2E_ORACLE_CLIENT:-}" ] && cycles=20
RS_DEMO_PROBE=1 RS_DEMO_CYCLES=$cycles start_demo_host "$host_exe" "$dll" "$db" demo
host_error_check
if [ "$cycles" -gt 0 ]; then
  # gui_objects WHEN: "user gdi windows" from the host's line.
  gui_objects() { sed -nE "s/^HOST GUI $1 $cycles cycles user=([0-9]+) gdi=([0-9]+) windows=([0-9]+).*/\\1 \\2 \\3/p" "$log"; }
  wait_for "^HOST GUI after $cycles cycles " 60
  host_error_check
  read -r user0 gdi0 windows0 <<<"$(gui_objects before)"
  read -r user1 gdi1 windows1 <<<"$(gui_objects after)"
  figures="USER objects $user0 -> $user1, GDI objects $gdi0 -> $gdi1, windows $windows0 -> $windows1"
  echo "e2e road: $cycles report windows opened and closed without waiting: $figures"
  echo "$cycles cycles: $figures" >>"$work/driver.log"
  [ "$windows1" -le "$windows0" ] && [ "$user1" -le $((user0 + 10)) ] && [ "$gdi1" -le $((gdi0 + 10)) ] ||
    fail "the handle count grows over $cycles cycles: $figures"
fi
wait_layout "^LAYOUT $hostwin/Relatório_modal "
sleep 0.5

# ---- the report window, modally
click_on "$hostwin/Relatório_modal"
wait_for '^HOST call modal$' 5
wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 30
wait_layout "^TEXT $report/COMBOBOX#1 <Todas>$" 10
sleep 1
shot 01-window
painted_named "$report"
grep -q "^TEXT $report/EDIT#1 $(date +%d/%m/%Y)$" "$layout_file" ||
  fail "the production range does not start today: $(layout_text "$report/EDIT#1")"

# A production line: the first after "<Todas>" (the list has the focus).
keys Down
wait_layout "^TEXT $report/COMBOBOX#1 [0-9]+ - " 5
line_text=$(layout_text "$report/COMBOBOX#1")
line=${line_text%% - *}
# The production range from ten days ago: typed into the start's mask.
keys Tab
typed "$from_day"
keys Tab Tab
wait_layout "^TEXT $report/EDIT#1 $(date -d '10 days ago' +%d/%m/%Y)$" 5

# Orders: F3 in the order memo opens the picker; mark the first row, OK.
keys F3
wait_layout "^WINDOW 1 .* Pesquisa $" 15
wait_layout "^LAYOUT $picker/LIST#1.row0 " 15
sleep 1
shot 02-order-picker
painted_named "$picker"
# mark_row ROW: a click on the row's mark box.
mark_row() {
  local x="" y h
  read -r x y h < <(awk -v n="$picker/LIST#1.row$1" '$1=="LAYOUT" && $2==n {print $3, $4, $6; exit}' "$layout_file") || true
  [ -n "$x" ] || fail "no row $1 in the picker"
  xdotool mousemove $((x + 20)) $((y + h / 2)) click 1
  sleep 0.4
}
accept_picker() {
  keys alt+o
  wait_layout "^WINDOW 0 .* Pesquisa $" 10
}
mark_row 0
accept_picker
wait_layout "^TEXT $report/MEMO#1 [0-9]+$" 10
first_order=$(layout_text "$report/MEMO#1")
# Its button: the order already in the memo is not offered again.
click_on "$report/Pesquisar_ordens_de_produção_(F3)"
wait_layout "^WINDOW 1 .* Pesquisa $" 15
sleep 1
grep -E "^TEXT $picker/LIST#1.row[0-9]+ " "$layout_file" | grep -qE "\|$first_order\|" &&
  fail "the order picker offers order $first_order, already in the memo"
mark_row 0
accept_picker
wait_layout "^TEXT $report/MEMO#1 $first_order\|[0-9]+$" 10
orders=$(layout_text "$report/MEMO#1" | tr '|' ',')

# Destinations: the picker's button; mark the first two rows, OK.
click_on "$report/Pesquisar_destinos_(F3)"
wait_layout "^WINDOW 1 .* Pesquisa $" 15
wait_layout "^LAYOUT $picker/LIST#1.row1 " 15
sleep 1
shot 03-destination-picker
mark_row 0
mark_row 1
accept_picker
wait_layout "^TEXT $report/MEMO#2 [A-Z]+\|[A-Z]+$" 10
destinations=$(layout_text "$report/MEMO#2" | tr '|' ',')
sleep 0.5
shot 04-window-chosen
echo "choices: line $line, production $from..$to, orders $orders, destinations $destinations" >>"$work/driver.log"

# ---- the command-line tool's PDF of the same choices
"$cli" --db "embedded:$db" --user demo --line "$line" --production "$from..$to" --orders "$orders" \
  --destinations "$destinations" --pdf "$work/cli.pdf" >"$work/cli.log" 2>&1 ||
  fail "the command-line report failed: $(cat "$work/cli.log")"
pages=$(pdfinfo "$work/cli.pdf" | awk '/^Pages:/ {print $2}')

# ---- "&Visualiza": the preview
keys alt+v
wait_layout "^WINDOW 1 .* Visualização$" 60
sleep 2
shot 05-preview
painted_named "Visualização"
keys Escape
wait_layout "^WINDOW 0 .* Visualização$|^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 10
sleep 0.5
grep -q "^WINDOW 1 .* Visualização$" "$layout_file" && fail "Esc did not close the preview"

# ---- "&Imprime": printed to a file as PDF
keys alt+i
printed="$work/impresso.pdf"
print_to_file "$printed" 06
# The host's timer under the print and the save dialog (and the window).
for title in "$print_title" "$save_title" '^Rastreabilidade Sintese da Desossa$'; do
  grep -E "^HOST PROBE ${title:1:-1} x87=[0-9A-F]{4} LibExit refused: .+" "$log" >/dev/null ||
    fail "the host's timer did not run under ${title:1:-1}: $(grep '^HOST PROBE' "$log")"
done
host_error_check
cp "$printed" "$work/cli.pdf" "$art/"
printed_pages=$(pdfinfo "$printed" | awk '/^Pages:/ {print $2}')
[ "$printed_pages" = "$pages" ] || fail "the window printed $printed_pages pages, the tool $pages"
pdftotext -layout "$printed" "$work/impresso.txt"
pdftotext -layout "$work/cli.pdf" "$work/cli.txt"
diff -u "$work/cli.txt" "$work/impresso.txt" >"$art/text-difference.txt" ||
  fail "the window's PDF reads differently from the tool's (see $art/text-difference.txt)"
for text in "$line_text" "Inspetor da Rastreabilidade" "Entradas"; do
  grep -qF "$text" "$work/impresso.txt" || fail "the printed PDF lacks '$text'"
done

# "&Sair" closes the window; the modal call returns.
sleep 0.5
keys alt+s
wait_for '^HOST modal returned .* visible=0 total=0$' 10

# ---- without waiting: the call returns with the window on screen
click_on "$hostwin/Relatório_sem_esperar"
wait_for '^HOST returned without waiting ms=[0-9]+ report windows visible=1 total=1$' 30
wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 10
sleep 1
shot 07-without-waiting
# Closing hides it: it stays, invisible.
keys alt+s
wait_layout "^WINDOW 0 .* Rastreabilidade Sintese da Desossa$" 10
grep -q "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" "$layout_file" && fail "the closed window is still shown"
# A second one: the hidden one is destroyed as it opens.
click_on "$hostwin/Relatório_sem_esperar"
wait_for '^HOST returned without waiting ms=[0-9]+ report windows visible=1 total=1$' 30
sleep 1
shot 08-second-without-waiting

# ---- LibExit and unload with the window alive
click_on "$hostwin/Encerrar"
wait_for '^HOST rc=' 30
host_error_check
grep -q '^HOST before LibExit report windows visible=1 total=1$' "$log" || fail "$(grep '^HOST before' "$log")"
# LibExit leaves the window to the unload, which destroys it.
grep -q '^HOST LibExit ok report windows visible=1 total=1$' "$log" || fail "LibExit: $(grep '^HOST LibExit' "$log")"
grep -q '^HOST FreeLibrary ok report windows visible=0 total=0$' "$log" ||
  fail "unload: $(grep '^HOST FreeLibrary' "$log")"
wait "$host_pid" || fail "the host exited with an error"
host_pid=""
grep -q '^HOST rc=0$' "$log" || fail "host: $(grep '^HOST rc' "$log")"
grep -F -q "$RASTREABILIDADE_PASSWORD" "$log" "$work/host.log" "$layout_file" && fail "the password reached a log"

# ---- a refused connection: the module's structured exception reaches the
# host, which shows and logs its message (never the password) and can still
# release the module.
log="$work/e2e-refused.log"
rm -f "$log"
wrong="wrong$(random_word)"
RASTREABILIDADE_PASSWORD="$wrong" start_demo_host "$host_exe" "$dll" "$db" demo
grep -qE '^HOST ERROR DBSyncXE: .+' "$log" || fail "no refused connection: $(cat "$log")"
grep -q '^HOST SetEmpresa' "$log" && fail "SetEmpresa ran after a failed DBSyncXE"
wait_for_dialog '^ERP$' "error box"
sleep 0.5
shot 09-connect-refused
keys Return
wait_layout "^LAYOUT $hostwin/Encerrar " 10
click_on "$hostwin/Encerrar"
wait_for '^HOST rc=' 30
grep -q '^HOST LibExit ok ' "$log" || fail "LibExit after a refused connection: $(grep '^HOST' "$log")"
grep -q '^HOST rc=1$' "$log" || fail "the host hid the failure: $(grep '^HOST rc' "$log")"
host_pid=""
grep -F -q "$wrong" "$log" "$work/host.log" "$layout_file" && fail "the password reached a log"
echo "refused connection: $(grep '^HOST ERROR' "$log")" >>"$work/driver.log"
echo "e2e road passed; $pages page(s); screenshots in $art"
