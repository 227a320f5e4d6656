#!/usr/bin/env bash
# End-to-end test of the lookup dialogs under wine64 + Xvfb.
#
#   run-e2e-lookup.sh <rs_e2e_host.exe> <rs_e2e_lookup.dll> <win64 build dir>
#
# The DLL makes an embedded demo database, runs the module's load sequence
# and opens the destination picker twice and the single pick once; this
# script drives them with real mouse and key events (xdotool), checks the
# answers in the log and that every control drawn by the module has a
# name for screen readers, and saves screenshots to <build>/e2e-artifacts/lookup/.
set -euo pipefail

host_exe=$(realpath "$1")
lookup_dll=$(realpath "$2")
# shellcheck source=e2e-lib.sh
. "$(dirname "$0")/e2e-lib.sh"
e2e_start "$(realpath "$3")" lookup

# row_at GRID I DX: a point DX pixels into row I of a grid, from the first
# two rows' rectangles (rows are evenly spaced).
row_at() {
  awk -v g="$1" -v i="$2" -v dx="$3" '
    $1=="LAYOUT" && $2==g".row0" && !a {x=$3; y=$4; h=$6; a=1}
    END { if (a) print x+dx, int(y + h*i + h/2) }' "$log"
}
click_row() {  # click_row GRID I DX [COUNT]
  local xy
  xy=$(row_at "$1" "$2" "$3")
  [ -n "$xy" ] || fail "no rows logged for $1"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click --repeat "${4:-1}" --delay 80 1
  sleep 0.4
}
expect_line() { grep -qx "$1" "$log" || fail "expected '$1', got: $(grep -E "^${1%% *}" "$log" || echo nothing)"; }

cd "$work"
"$wine" "$host_exe" "$lookup_dll" "$(basename "$log")" >"$work/host.log" 2>&1 &
host_pid=$!
wait_for '^SHOWN destinos$' 120
painted_named destinos
expect_line 'WINDOWS_AFTER_LOAD 0'
sleep 1
# The first search shows the active destinations only (EUA is inactive).
shot 10-destinos-ativos

# Both states: seven rows by code ARA CHL CHN EUA HL RUS UE, EUA in red.
sleep 1
click_on chkInativos
wait_for "^CLICK chkInativos" 5
sleep 0.5
# Marks: CHN and EUA with the mouse on their boxes, RUS with the space bar
# on a data cell.
click_row cxGrid1 2 20
click_row cxGrid1 3 20
click_row cxGrid1 5 120
keys space
shot 11-marked-inactive-red
crop_control cxGrid1 11-marked-inactive-red

# Descrição twice: descending, UE RUS EUA HL CHN CHL ARA; the marks follow
# their rows.
click_on cxGrid1.head2
sleep 0.6  # two clicks apart, not one double click
click_on cxGrid1.head2
shot 12-sorted-descending
# Invert (UE HL CHL ARA marked), then ARA (last row) unmarked by mouse.
click_on b_InverterSelecao
click_row cxGrid1 6 20
shot 13-inverted
crop_control cxGrid1 13-inverted
keys alt+o
# The answer in the statement's order, not the grid's.
wait_for '^RESULT1 '
expect_line 'RESULT1 CHL,HL,UE'

# Second call: type a search, Enter keeps the focus in the box (two rows),
# a double click marks and accepts.
wait_for '^SHOWN destinos2$' 30
sleep 0.5
typed "chi"
keys Return
sleep 0.5
shot 20-searched
click_row cxGrid1 1 120 2
wait_for '^RESULT2 '
expect_line 'RESULT2 CHN'

# The single pick: ROWID hidden; order by Descrição, search, Enter on a row.
wait_for '^SHOWN single$' 30
painted_named single
sleep 0.5
shot 30-single-pick
click_on DBGrid1.head1
click_on Word_Search
typed "abate"
keys Return
sleep 0.5
shot 31-single-searched
click_row DBGrid1 1 60
keys Return
wait_for '^RESULT3 '
expect_line 'RESULT3 PN'

wait_for '^HOST rc=' 30
wait "$host_pid" || fail "the host exited with an error"
host_pid=""
expect_line 'RELEASED 1'
grep -q '^HOST rc=0 freed=1' "$log" || fail "host: $(grep '^HOST' "$log")"
echo "e2e lookup passed; screenshots in $art"
