#!/usr/bin/env bash
# End-to-end test of the real windows under wine64 + Xvfb.
#
#   run-e2e.sh <rs_e2e_host.exe> <rs_e2e_forms.dll> <win64 build dir>
#
# Starts a private X server and the build's wine prefix (e2e-lib.sh), runs
# the test host (which loads the DLL as the ERP loads the module and shows
# the test window modally), drives the window with real key and mouse events
# (xdotool), checks the window's event log and saves screenshots to
# <build>/e2e-artifacts/framework/. Exits non-zero on failure.
set -euo pipefail

host_exe=$(realpath "$1")
forms_dll=$(realpath "$2")
# shellcheck source=e2e-lib.sh
. "$(dirname "$0")/e2e-lib.sh"
e2e_start "$(realpath "$3")" framework

box_visible() { xdotool search --onlyvisible --name '^Rastreabilidade$' >/dev/null 2>&1; }

# ---- run the host
cd "$work"
"$wine" "$host_exe" "$forms_dll" "$(basename "$log")" >"$work/host.log" 2>&1 &
host_pid=$!
wait_for '^ENTER edtTexto' 60
sleep 1
shot 00-opened

# Enter walks the tab order: edit -> memo (no line break) -> numeric edit
# -> wraps to the grid, where it walks the columns.
click_on edtTexto
typed "abc"
keys Return
wait_for '^ENTER edtObs'
typed "linha"
keys Return
wait_for '^ENTER NumEdit1'
typed "1234.5"
keys Return
wait_for '^ENTER grdDados'
keys Return Return Return
wait_for '^GRIDCOL 0'
[ "$(grep -E '^GRIDCOL' "$log" | tr '\n' ' ')" = "GRIDCOL 1 GRIDCOL 2 GRIDCOL 0 " ] || fail "grid columns did not go 1, 2, 0"
grep -qx 'MEMO linha' "$log" || fail "the memo got a line break or lost its text"
shot 01-form-numedit-unfocused
crop_control NumEdit1 01-form-numedit-unfocused

# The numeric edit with the focus shows its plain text, all selected.
click_on NumEdit1
wait_for '^ENTER NumEdit1.*' 5
shot 02-numedit-focused
crop_control NumEdit1 02-numedit-focused

# Alt+V in an edited box: its exit runs first, then the guarded handler;
# a second Alt+V while the handler runs is dropped without a message.
click_on edtTexto
keys End
typed "x"
keys alt+v
wait_for '^RUN 1 START'
sleep 0.4
keys alt+v
shot 03-handler-running
wait_for '^RUN 1 END' 15
sleep 0.5
box_visible && fail "a message box appeared for the dropped press"
prev=$(grep -B1 -E '^RUN 1 START' "$log" | head -1)
[ "$prev" = "EXIT edtTexto" ] || fail "the handler started before the edit's exit handling (line before: '$prev')"
grep -qx 'HOST_ENABLED 0' "$log" || fail "the host's window was not disabled during the modal window"

# A failing handler: the standard error box, the window stays, the next
# press runs.
keys alt+i
wait_for '^RUN 2 FAIL'
for _ in $(seq 1 50); do box_visible && break; sleep 0.1; done
box_visible || fail "no error box for the failing handler"
shot 04-error-box
keys Return
for _ in $(seq 1 50); do box_visible || break; sleep 0.1; done
box_visible && fail "the error box did not close"
# The window's menu shortcuts: Ctrl+P prints (through the same guard).
keys ctrl+p
wait_for '^RUN 3 END'
grep -qx 'RUN 3 START B_Imprime' "$log" || fail "Ctrl+P did not press Imprime"
[ "$(count '^RUN [0-9]+ START')" = 3 ] || fail "expected exactly three handler runs"

# A resting pointer shows the button's hint.
click_on edtTexto
xy=$(centre B_Visualiza)
# shellcheck disable=SC2086
xdotool mousemove $xy
sleep 2
shot 05-hint

# Ctrl+F4 (the menu's Sair) closes the window; the host unloads the DLL.
keys ctrl+F4
wait_for '^HOST rc=' 30
wait "$host_pid" || fail "the host exited with an error"
host_pid=""

final=$(grep -E '^FINAL' "$log")
expect="FINAL edtTexto=abcx memo=linha num=1234,50 display=1.234,50 runs=3 gridcol=0"
[ "$final" = "$expect" ] || fail "final state: '$final', expected '$expect'"
grep -qx 'HOST rc=0 freed=1 enabled=1' "$log" || fail "host: $(grep '^HOST' "$log")"
echo "e2e passed; screenshots in $art"
