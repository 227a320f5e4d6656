#!/usr/bin/env bash
# End-to-end test of the module's windows as guests of the host, under a
# window manager (openbox), as on a real desktop.
#
#   run-e2e-guest.sh <rs_e2e_host.exe> <rs_e2e_forms.dll> <win64 build dir>
#
# The host makes its main window the active one and calls the DLL, which
# shows a modal window over it. Checked with real input: the modal window is
# owned by the host's window and the host is disabled; Alt+Tab and a click
# on the host leave the modal window active and above the host; it goes and
# comes back with the host when the host is minimised and restored; closing
# it gives the activation back to the host, enabled. Screenshots go to
# <build>/e2e-artifacts/guest/.
set -euo pipefail

host_exe=$(realpath "$1")
forms_dll=$(realpath "$2")
# shellcheck source=e2e-lib.sh
. "$(dirname "$0")/e2e-lib.sh"
e2e_start "$(realpath "$3")" guest
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps.sh)"

# The prefix is shared: wine lets the window manager manage its windows for
# this run only, and the other scripts get their setting back.
managed() { timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f >/dev/null 2>&1; }
wm_pid=""
guest_cleanup() {
  [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null || true
  host_pid=""
  managed N || echo "e2e: could not set the wine prefix back to unmanaged windows"
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  e2e_cleanup
}
trap guest_cleanup EXIT
managed Y || fail "wine reg failed"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"

# X windows by title, the active one, and the stacking order (bottom first).
xid() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
stack_index() {  # stack_index XID: its place in the stacking order, or -1
  local hex
  hex=$(printf '0x%x' "$1")
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,//g' | tr ' ' '\n' |
    awk -v w="$hex" '$1==w {print NR; found=1} END {if (!found) print -1}'
}
form_on_top() {  # form_on_top WHEN: the modal window is active and above the host
  local name f h
  name=$(active_name)
  [ "$name" = "Janela do modulo" ] || fail "$1: the active window is '$name', not the module's window"
  f=$(stack_index "$form")
  h=$(stack_index "$host")
  [ "$f" -gt "$h" ] || fail "$1: the module's window (stacking place $f) is not above the host's ($h)"
}

# ---- run the host
cd "$work"
"$wine" "$host_exe" "$forms_dll" "$(basename "$log")" RsE2E_ShowGuestForm >"$work/host.log" 2>&1 &
host_pid=$!
wait_for '^HOST_READY' 60
grep -qx 'HOST_READY active=1' "$log" || fail "the host's window was not active before the call"
wait_for '^GUEST_ACTIVE' 60
grep -qx 'GUEST_ACTIVE owner_is_host=1 host_enabled=0' "$log" ||
  fail "the modal window is not owned by the disabled host: $(grep '^GUEST_ACTIVE' "$log")"
sleep 1
host=$(xid '^ERP \(host de teste\)$')
form=$(xid '^Janela do modulo$')
[ -n "$host" ] && [ -n "$form" ] || fail "cannot find the host's window ($host) or the module's ($form)"
shot 00-form-over-host
form_on_top "opened"

# Alt+Tab goes to the host's window: the disabled host passes the
# activation back to the modal window, which stays above it.
keys alt+Tab
sleep 1
shot 01-after-alt-tab
form_on_top "after Alt+Tab"

# A click on the host's window, beside the modal window.
read -r fx fy fw fh < <(awk '$1=="LAYOUT" && $2=="form" {print $3, $4, $5, $6; exit}' "$log")
[ -n "${fh:-}" ] || fail "no layout for the module's window"
click_y=$((fy + fh + 60))
[ "$click_y" -lt 700 ] || click_y=$((fy - 60))
xdotool mousemove 40 "$click_y" click 1
sleep 1
shot 02-after-click-on-host
form_on_top "after a click on the host"

# Minimising the host takes the module's window with it; bringing the host
# back brings it back, on top.
xdotool windowminimize "$host"
sleep 1.5
shot 03-host-minimised
[ -z "$(xid '^Janela do modulo$')" ] || fail "the module's window stayed on screen when the host was minimised"
xdotool windowactivate "$host" 2>/dev/null || xdotool windowmap "$host"
sleep 1.5
shot 04-host-restored
form=$(xid '^Janela do modulo$')
[ -n "$form" ] || fail "the module's window did not come back with the host"
form_on_top "after the host came back"

# The module's window still takes the keys: type, then close it (Alt+S).
typed "ok"
keys alt+s
wait_for '^GUEST_CLOSED'
grep -qx 'GUEST_CLOSED result=2 text=ok active_is_host=1 host_enabled=1' "$log" ||
  fail "after closing: $(grep '^GUEST_CLOSED' "$log")"
wait_for '^HOST_AFTER'
grep -qx 'HOST_AFTER active=1 enabled=1' "$log" || fail "host after the call: $(grep '^HOST_AFTER' "$log")"
sleep 1
name=$(active_name)
[ "$name" = "ERP (host de teste)" ] || fail "after closing, the active window is '$name', not the host's"
[ -z "$(xid '^Janela do modulo$')" ] || fail "the module's window is still on screen"
shot 05-closed-host-active

wait_for '^HOST rc=' 30
wait "$host_pid" || fail "the host exited with an error"
host_pid=""
grep -qx 'HOST rc=0 freed=1 enabled=1' "$log" || fail "host: $(grep '^HOST rc' "$log")"
echo "e2e guest passed; screenshots in $art"
