#!/usr/bin/env bash
# End-to-end test of the real windows under wine64 + Xvfb.
#
#   run-e2e.sh <rs_e2e_host.exe> <rs_e2e_forms.dll> <win64 build dir>
#
# Starts a private X server on a free display and a fresh wine prefix under
# the build tree, runs the test host (which loads the DLL as the ERP loads
# the module and shows the test window modally), drives the window with
# real key and mouse events (xdotool), checks the window's event log and
# saves screenshots to <build>/e2e-artifacts/. Exits non-zero on failure.
set -euo pipefail

host_exe=$(realpath "$1")
forms_dll=$(realpath "$2")
build=$(realpath "$3")
art="$build/e2e-artifacts"
work="$build/e2e-work"
log="$work/e2e.log"
rm -rf "$art" "$work/e2e.log"
mkdir -p "$art" "$work"

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
for tool in Xvfb xdotool import convert xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -x "$wine" ] || { echo "e2e: wine64 is missing (scripts/install-deps.sh)"; exit 1; }

export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

fail() {
  echo "e2e FAILED: $*"
  [ -f "$log" ] && { echo "--- window log"; grep -v '^LAYOUT' "$log" || true; }
  import -window root "$art/failure.png" 2>/dev/null || true
  exit 1
}

# ---- a private X server
display=""
for d in $(seq 91 140); do
  if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then display=$d; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

# ---- a wine prefix of our own (the first boot takes a while)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 180 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"
  "$wineserver" -w || true
fi
# Wine draws the title bars itself: there is no window manager here.
timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || fail "wine reg failed"

# ---- helpers
# wait_for PATTERN [SECONDS]: until the window log has a line matching PATTERN.
wait_for() {
  local pattern=$1 limit=${2:-15} i
  for i in $(seq 1 $((limit * 10))); do
    grep -qE "$pattern" "$log" 2>/dev/null && return 0
    [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null && break
    sleep 0.1
  done
  fail "no log line matching '$pattern'"
}
count() { grep -cE "$1" "$log" || true; }
# centre X Y of a control from its LAYOUT line
centre() { awk -v n="$1" '$1=="LAYOUT" && $2==n {print int($3+$5/2), int($4+$6/2); exit}' "$log"; }
click_on() {
  local xy
  xy=$(centre "$1")
  [ -n "$xy" ] || fail "no layout for $1"
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
  sleep 0.3
}
keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
typed() { xdotool type --delay 120 "$1"; sleep 0.3; }
shot() { import -window root "$art/$1.png"; }
crop_control() {  # crop_control NAME FILE: a picture of one control from a screenshot
  local x y w h
  read -r x y w h < <(awk -v n="$1" '$1=="LAYOUT" && $2==n {print $3-4, $4-4, $5+8, $6+8; exit}' "$log")
  convert "$art/$2.png" -crop "${w}x${h}+${x}+${y}" +repage "$art/$2-$1.png"
}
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
