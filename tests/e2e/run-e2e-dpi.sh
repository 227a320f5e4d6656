#!/usr/bin/env bash
# The shipped module on screens above 100%, under wine + Xvfb.
#
#   run-e2e-dpi.sh <rs_demo_host.exe> <rastreabilidade.dll> <build dir>
#
# For each resolution in RS_E2E_DPIS (default 96 120 144 192: 100%, 125%,
# 150%, 200%) the wine prefix's LogPixels is set and the demo host, declared
# DPI-aware, opens the report window, the destination picker and the preview. The
# window must come at its design size scaled (client area 507 by 329 at 96
# dpi), a date edit likewise; the preview's page, measured on the
# screenshot, must fill the view's width less the gap at "Largura da
# Página" and be an A4 page's real width (210 mm at the resolution) at
# "100%". Screenshots of the three windows at each resolution in
# <build>/e2e-artifacts/dpi/ (dpiN-window, dpiN-picker, dpiN-preview-width,
# dpiN-preview-100), for a person to look at. The prefix goes back to 96 dpi
# at the end, since the other scripts share it.
set -euo pipefail

host_exe=$(realpath "$1")
dll=$(realpath "$2")
build=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# room for the picker at 200% (1052 by 760 pixels and its frame)
e2e_screen=2048x1536x24
# shellcheck source=e2e-lib.sh
. "$here/e2e-lib.sh"
e2e_start "$build" dpi
linux_tools "$build"

set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    timeout $((60 * time_scale)) "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
      echo "e2e: could not set LogPixels under $key" >>"$work/driver.log"
  done
}
restore_dpi() {
  set_dpi 96 || true
  e2e_cleanup
}
trap restore_dpi EXIT

db="$work/demo-erp.db"
demo_database "$db" 300 1

report=Rastreabilidade_Sintese_da_Desossa
hostwin="ERP_-_host_de_demonstração"
demo_host_options=--dpi-aware

# window_rect CAPTION: x y w h of the visible top-level window with that
# caption (blanks at its ends not compared).
window_rect() { awk -v c="$1" '$1=="WINDOW" && $2==1 { t=$7; for (i=8;i<=NF;i++) t=t" "$i; if (t==c) {print $3, $4, $5, $6; exit} }' "$layout_file"; }
layout_rect() { awk -v n="$1" '$1=="LAYOUT" && $2==n {print $3, $4, $5, $6; exit}' "$layout_file"; }
# near WANT GOT TOLERANCE
near() { [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le "$3" ]; }
scaled() { echo $((($1 * $2 + 48) / 96)); }

# page_span SHOT X Y W: the first and last column of the longest run of
# white pixels on row Y of the screenshot, from X over W columns (the page
# on the viewer's grey).
page_span() {
  convert "$art/$1.png" -crop "${4}x1+$2+$3" +repage -depth 8 txt:- |
    awk -F'[,: ]+' 'NR>1 { white = ($0 ~ /#FFFFFF/); if (white) { if (start < 0) start = $1; if ($1 - start + 1 > best) { best = $1 - start + 1; from = start; to = $1 } } else start = -1 }
                    BEGIN { start = -1; best = 0 } END { print from, to }'
}

# page_top SHOT X Y H: the first white row in the column X, from Y over H
# rows (the page's top edge, whether the page scrolls or is centred).
page_top() {
  convert "$art/$1.png" -crop "1x${4}+$2+$3" +repage -depth 8 txt:- |
    awk -F'[,: ]+' 'NR>1 && /#FFFFFF/ {print $2; exit}'
}
# page_row SHOT: a row just below the page's top edge, above any text.
page_row() {
  local top
  top=$(page_top "$1" $((vx + vw / 2)) "$vy" "$vh")
  [ -n "$top" ] || fail "no page in $1"
  echo $((vy + top + gap / 2))
}

for dpi in ${RS_E2E_DPIS:-96 120 144 192}; do
  echo "---- $dpi dpi" >>"$work/driver.log"
  set_dpi "$dpi"
  log="$work/e2e-$dpi.log"
  rm -f "$log"
  start_demo_host "$host_exe" "$dll" "$db" demo
  host_error_check
  grep -q '^HOST dpi-aware ok$' "$log" || fail "the host is not DPI-aware: $(grep '^HOST dpi' "$log")"
  wait_layout "^LAYOUT $hostwin/Relatório_modal " 30
  sleep 0.5

  # ---- the report window: its client area and a date edit at the scale
  click_on "$hostwin/Relatório_modal"
  wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 60
  wait_layout "^TEXT $report/COMBOBOX#1 <Todas>$" 15
  sleep 1
  read -r wx wy ww wh < <(window_rect "Rastreabilidade Sintese da Desossa") || fail "no report window"
  read -r _ _ ew eh < <(layout_rect "$report/EDIT#1") || fail "no date edit"
  echo "report window ${ww}x$wh at $wx,$wy; date edit ${ew}x$eh" >>"$work/driver.log"
  # the frame adds a few pixels (wine's own title bar and border)
  near "$ww" "$(scaled 507 "$dpi")" $((dpi / 6)) || fail "$dpi dpi: the window is $ww wide, not about $(scaled 507 "$dpi")"
  near "$ew" "$(scaled 97 "$dpi")" 2 || fail "$dpi dpi: the date edit is $ew wide, not $(scaled 97 "$dpi")"
  near "$eh" "$(scaled 21 "$dpi")" 2 || fail "$dpi dpi: the date edit is $eh high, not $(scaled 21 "$dpi")"
  import -window root -crop "${ww}x$wh+$wx+$wy" +repage "$art/dpi$dpi-window.png"

  # ---- the destination picker (its button)
  click_on "$report/Pesquisar_destinos_(F3)"
  wait_layout "^WINDOW 1 .* Pesquisa $" 30
  wait_layout "^LAYOUT Pesquisa_/LIST#1.row0 " 30
  sleep 1
  read -r px py pw ph < <(window_rect "Pesquisa") || fail "no picker"
  echo "picker ${pw}x$ph" >>"$work/driver.log"
  near "$pw" "$(scaled 526 "$dpi")" $((dpi / 6)) || fail "$dpi dpi: the picker is $pw wide, not about $(scaled 526 "$dpi")"
  import -window root -crop "${pw}x$ph+$px+$py" +repage "$art/dpi$dpi-picker.png"
  keys Escape
  wait_layout "^WINDOW 0 .* Pesquisa $" 15

  # ---- the preview: page width, then 100%
  keys alt+v
  wait_layout "^WINDOW 1 .* Visualização$" 90
  sleep 2
  shot "dpi$dpi-preview-width"
  # the page area, found by the name it carries for screen readers
  viewer=$(awk '$1=="PAINTED" && index($2, "Visualização/")==1 && / Páginas do relatório$/ {print $2; exit}' "$layout_file")
  read -r vx vy vw vh < <(layout_rect "$viewer") || fail "no layout for the preview's page area"
  gap=$(scaled 30 "$dpi")
  read -r from to < <(page_span "dpi$dpi-preview-width" "$vx" "$(page_row "dpi$dpi-preview-width")" "$vw") || fail "no page seen"
  echo "page width: page from $from to $to in a view $vx..$((vx + vw)) (gap $gap)" >>"$work/driver.log"
  near "$from" $((vx + gap)) 3 || fail "$dpi dpi: at page width the page starts at $from, not $((vx + gap))"
  near "$to" $((vx + vw - gap - 1)) 3 || fail "$dpi dpi: at page width the page ends at $to, not $((vx + vw - gap - 1))"

  # Each entry chosen takes the zoom and sends the focus to the page box:
  # the last entry ("150%"), then the one before it ("100%").
  keys ctrl+z End
  keys ctrl+z Up
  sleep 1.5
  shot "dpi$dpi-preview-100"
  read -r from to < <(page_span "dpi$dpi-preview-100" "$vx" "$(page_row "dpi$dpi-preview-100")" "$vw") || fail "no page seen"
  a4=$(((210 * dpi * 10 + 127) / 254))
  echo "100%: page from $from to $to, $((to - from + 1)) wide (A4 at $dpi dpi: $a4)" >>"$work/driver.log"
  near $((to - from + 1)) "$a4" 3 || fail "$dpi dpi: at 100% the page is $((to - from + 1)) wide, not $a4"
  keys Escape
  wait_layout "^WINDOW 1 .* Rastreabilidade Sintese da Desossa$" 15
  sleep 0.5
  keys alt+s
  wait_for '^HOST modal returned' 15
  click_on "$hostwin/Encerrar"
  wait_for '^HOST rc=' 30
  wait "$host_pid" || fail "the host exited with an error"
  host_pid=""
done
echo "e2e dpi passed; screenshots in $art"
