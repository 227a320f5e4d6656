#!/usr/bin/env bash
# The demo: builds the module, creates an embedded ERP database, runs a
# session through the library's exports, printing each step, then fills the
# database with a demo plant and writes the report of the last two weeks as
# PDF.
#
#   scripts/demo.sh            the session and the PDF (out/demo/relatorio.pdf)
#   scripts/demo.sh --window   the report window itself: the shipped 32-bit
#                              module in the 32-bit demo host under the
#                              32-bit wine, on the demo plant
#
# With --window and a display ($DISPLAY) the host opens there: press
# "Relatório modal" or "Relatório sem esperar", choose, preview, print;
# "Encerrar" calls LibExit and unloads the module. Without a display a
# private X server runs a scripted walk (the report window, a production
# line and two weeks, the preview) and saves screenshots in out/demo/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

window=0
case "${1:-}" in
  "") ;;
  --window) window=1 ;;
  *)
    echo "usage: scripts/demo.sh [--window]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
if [ $window = 1 ]; then
  cmake --build build/linux --target rastreabilidade-db
  cmake --preset win32 >/dev/null
  cmake --build build/win32 --target rastreabilidade rs_demo_host
else
  cmake --build build/linux --target rastreabilidade rastreabilidade-db rastreabilidade-demo-session rastreabilidade-cli
fi

out="$here/out/demo"
mkdir -p "$out"
db="$out/demo-erp.db"
rm -f "$db" "$db-wal" "$db-shm"

# Fresh credentials for this demo database only; nothing is kept in the code.
random_word() { head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F'; }
export RASTREABILIDADE_PASSWORD="demo$(random_word)"
export RASTREABILIDADE_ROLE_PASSWORD="R$(random_word)"

build/linux/tools/rastreabilidade-db create "$db" --user demo

if [ $window = 0 ]; then
  build/linux/tools/rastreabilidade-demo-session build/linux/module/rastreabilidade.so "$db" --user demo

  # The report of the last two weeks of a generated plant, as PDF.
  build/linux/tools/rastreabilidade-db demo "$db" --lots 2000 --seed 1
  pdf="$out/relatorio.pdf"
  build/linux/tools/rastreabilidade --db "embedded:$db" --user demo \
    --production "$(date -d '14 days ago' +%Y-%m-%d)..$(date +%Y-%m-%d)" --pdf "$pdf"
  echo "report: $pdf ($(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') pages)"
  exit 0
fi

# ---- the report window: the shipped DLL in the 32-bit host under wine32
build/linux/tools/rastreabilidade-db demo "$db" --lots 2000 --seed 1
host_exe="$here/build/win32/tools/rs_demo_host.exe"
dll="$here/build/win32/module/rastreabilidade.dll"
# shellcheck source=../tests/e2e/e2e-lib.sh
. "$here/tests/e2e/e2e-lib.sh"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # On the user's display, in a wine prefix of its own (the first start
  # prepares it, which takes a while), in Portuguese like the plant's
  # computers.
  wine_for_build "$here/build/win32"
  export WINEPREFIX="$here/build/win32/demo-wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  log="$out/host.log"
  rm -f "$log"
  echo "the report window opens on $DISPLAY; the host's steps go to $log"
  rc=0
  (cd "$out" && LC_ALL=pt_BR.UTF-8 RS_DEMO_DB="$(winpath "$db")" RS_DEMO_USER=demo RS_DEMO_COMPANY=1 \
    "$wine" "$host_exe" "$dll" --log "$(winpath "$log")") || rc=$?
  echo "host exited with $rc"
  exit $rc
fi

# No display: a private X server and a scripted walk.
e2e_start "$here/build/win32" demo-window
art="$out"  # the screenshots go next to the demo's other outputs
rm -f "$art"/window-*.png
use_arial_substitute
start_demo_host "$host_exe" "$dll" "$db" demo
host_error_check
hostwin="ERP_-_host_de_demonstração"
# The window without waiting: the host's own loop runs it, as the ERP's
# menu does.
wait_layout "^LAYOUT $hostwin/Relatório_sem_esperar " 10
click_on "$hostwin/Relatório_sem_esperar"
wait_for '^HOST returned without waiting' 30
wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 30
xdotool mousemove 1010 760
sleep 1
shot window-1-report
keys Down  # the first production line
keys Tab   # and the last two weeks, typed into the date's mask
typed "$(date -d '14 days ago' +%d%m%Y)"
keys Tab
xdotool mousemove 1010 760  # no hint under the pointer in the pictures
sleep 0.5
shot window-2-choices
keys alt+v
wait_layout "^WINDOW 1 .* Visualização$" 60
sleep 2
shot window-3-preview
keys Escape
sleep 0.5
keys alt+s
wait_layout "^WINDOW 0 .* Rastreabilidade Sintese da Desossa$" 10
click_on "$hostwin/Encerrar"
wait_for '^HOST rc=' 30
wait "$host_pid" || fail "the host exited with an error"
host_pid=""
cp "$log" "$out/host.log"
echo "the scripted walk through the report window (no display here):"
for f in "$out"/window-*.png; do echo "  $f"; done
echo "  $out/host.log (the host's steps)"
