# Shared pieces of the end-to-end scripts under wine64 + Xvfb; sourced, not run.
#
#   e2e_start <build dir> <name>
#
# sets up what every script needs: the tools checked, a private X server on
# a free display, the build's one wine prefix (booted once, shared by every
# script of the build: the tests take the CTest resource lock "wine" so that
# only one runs at a time), artifacts in <build>/e2e-artifacts/<name>/ and a
# work folder <build>/e2e-work/<name>/ holding the window log $log. After it:
# wait_for, count, centre, click_on, keys, typed, shot, crop_control, fail.
# Set host_pid to the host's process so that a wait gives up when it dies.

e2e_start() {
  local build=$1 name=$2
  art="$build/e2e-artifacts/$name"
  work="$build/e2e-work/$name"
  log="$work/e2e.log"
  rm -rf "$art" "$log"
  mkdir -p "$art" "$work"

  wine=$(command -v wine64 || true)
  [ -n "$wine" ] || wine=/usr/lib/wine/wine64
  wineserver=$(command -v wineserver || true)
  [ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
  local tool
  for tool in Xvfb xdotool import convert xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh)"; exit 1; }
  done
  [ -x "$wine" ] || { echo "e2e: wine64 is missing (scripts/install-deps.sh)"; exit 1; }

  export WINEPREFIX="$build/e2e-work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

  # a private X server
  local d display=""
  for d in $(seq 91 140); do
    if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then display=$d; break; fi
  done
  [ -n "$display" ] || fail "no free X display"
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  host_pid=""
  trap e2e_cleanup EXIT
  local _
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

  # the build's wine prefix (the first boot takes a while)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 180 "$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"
    "$wineserver" -w || true
  fi
  # Wine draws the title bars itself: there is no window manager here.
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || fail "wine reg failed"
}

e2e_cleanup() {
  [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}

fail() {
  echo "e2e FAILED: $*"
  [ -f "${log:-}" ] && { echo "--- window log"; grep -v '^LAYOUT' "$log" || true; }
  import -window root "$art/failure.png" 2>/dev/null || true
  exit 1
}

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
