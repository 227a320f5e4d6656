#!/usr/bin/env bash
# A long report run in the report window of the shipped module, under
# wine64 + Xvfb: the progress display comes up with "&Cancela" while the
# statements run, Alt+C stops the run on the server, the window says the
# run was cancelled and is usable again (a shorter run then reaches the
# preview), and the host ends normally.
#
#   run-e2e-cancel.sh <rs_demo_host.exe> <rastreabilidade.dll> <win64 build dir>
#
# The plant is large enough (150,000 entry lots, six weeks) for the run to
# last seconds. Screenshots in <build>/e2e-artifacts/cancel/.
set -euo pipefail

host_exe=$(realpath "$1")
dll=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e-lib.sh
. "$here/e2e-lib.sh"
e2e_start "$build" cancel

linux_tools "$build"
db="$work/large-plant.db"
demo_database "$db" 150000 2

report=Rastreabilidade_Sintese_da_Desossa
cancela="$report/Cancelar_a_execução_do_relatório"
hostwin="ERP_-_host_de_demonstração"
start_demo_host "$host_exe" "$dll" "$db" demo
host_error_check
wait_layout "^LAYOUT $hostwin/Relatório_modal "
sleep 0.5
click_on "$hostwin/Relatório_modal"
wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 30
wait_layout "^TEXT $report/COMBOBOX#1 <Todas>$" 10
sleep 1

# Six weeks of production: the longest run the plant offers.
click_on "$report/EDIT#1"
keys Home
typed "$(date -d '42 days ago' +%d%m%Y)"
keys Tab
wait_layout "^TEXT $report/EDIT#1 $(date -d '42 days ago' +%d/%m/%Y)$" 5
keys alt+v
wait_layout "^LAYOUT $cancela " 10
sleep 0.5
shot 01-running
grep -q "^LAYOUT $report/Exibir_o_relatório_em_vídeo " "$layout_file" ||
  fail "the window's commands are gone during the run"

# Cancela through its accelerator: the run stops, the window says so.
keys alt+c
wait_layout "^WINDOW 1 .* Rastreabilidade$" 30
sleep 0.5
shot 02-cancelled
grep -q "^WINDOW 1 .* Visualização$" "$layout_file" && fail "the preview opened after the run was cancelled"
keys Return
sleep 1.5
grep -q "^WINDOW 1 .* Rastreabilidade$" "$layout_file" && fail "the message box stayed up"
grep -q "^LAYOUT $cancela " "$layout_file" && fail "the progress display stayed up after the run"

# The window works again: today's production alone, to the preview.
click_on "$report/EDIT#1"
keys Home
typed "$(date +%d%m%Y)"
keys Tab
wait_layout "^TEXT $report/EDIT#1 $(date +%d/%m/%Y)$" 5
keys alt+v
wait_layout "^WINDOW 1 .* Visualização$" 120
sleep 1
shot 03-preview-after-cancel
keys Escape
sleep 1.5
keys alt+s
wait_for '^HOST modal returned' 15
host_error_check

click_on "$hostwin/Encerrar"
wait "$host_pid" || fail "the host ended with an error (see $log)"
host_pid=""
echo "e2e_wine_cancel: passed"
