# Shared pieces of the end-to-end scripts under wine + Xvfb; sourced, not run.
#
#   e2e_start <build dir> <name>
#
# sets up what every script needs: the tools checked, the wine of the
# build's width (wine_for_build), a private X server on a display that the X
# server itself found free (-displayfd: it skips every display whose socket
# is taken, also the abstract sockets that chroots on one machine share),
# the build's one wine prefix (booted once, shared by every script of the
# build: the tests take the CTest resource lock "wine" so that only one runs
# at a time; a checkout's build folder is its own, so two runs of the suite
# from two checkouts never share one), artifacts in
# <build>/e2e-artifacts/<name>/ and a work folder <build>/e2e-work/<name>/
# holding the window log $log. After it:
# wait_for, count, centre, click_on, keys, typed, shot, crop_control, fail,
# winpath, dialog_visible, and for printing start_private_cups,
# use_arial_substitute and print_to_file.
# Set host_pid to the host's process so that a wait gives up when it dies.

e2e_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# wine_for_build <build dir>: sets wine, wineserver, WINEARCH and
# time_scale for the build's target. win32: the 32-bit wine of the private
# i386 root (scripts/install-deps.sh), which runs natively where the kernel
# runs 32-bit programs and under user-mode emulation elsewhere (then every
# wait is given time_scale times longer); RS_WINE32_EMULATE=1 takes the
# emulator on a kernel that runs 32-bit programs too, so that both ways can
# be tried on one machine. win64: the system's wine64.
wine_for_build() {
  local target
  target=$(sed -n 's/^RS_TARGET:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null)
  time_scale=1
  if [ "$target" = win32 ]; then
    wine="$e2e_source_dir/third_party/wine32/root/usr/lib/wine/wine"
    wineserver=/usr/lib/wine/wineserver64
    export WINEARCH=win32
    [ -x "$wine" ] || { echo "e2e: the 32-bit wine is missing (scripts/install-deps.sh)"; exit 1; }
    local native=0
    "$e2e_source_dir/third_party/wine32/root/lib/i386-linux-gnu/ld-linux.so.2" --version >/dev/null 2>&1 && native=1
    if [ "${RS_WINE32_EMULATE:-0}" = 1 ] || [ "$native" = 0 ]; then
      [ -x "$e2e_source_dir/third_party/wine32/root/opt/qemu/qemu-i386" ] ||
        { echo "e2e: the 32-bit wine must run under qemu-i386, and the root's qemu-i386 is missing (scripts/install-deps.sh)"; exit 1; }
      if [ "$native" = 0 ]; then
        echo "e2e: this machine's kernel runs no 32-bit programs; the 32-bit wine runs under qemu-i386"
      else
        echo "e2e: RS_WINE32_EMULATE=1: the 32-bit wine runs under qemu-i386 on a kernel that runs it natively"
      fi
      # wine.sh decides by the same variable
      export RS_WINE32_EMULATE=1
      time_scale=2
    else
      echo "e2e: the 32-bit wine runs natively"
    fi
  else
    wine=$(command -v wine64 || true)
    [ -n "$wine" ] || wine=/usr/lib/wine/wine64
    wineserver=$(command -v wineserver || true)
    [ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
    export WINEARCH=win64
    [ -x "$wine" ] || { echo "e2e: wine64 is missing (scripts/install-deps.sh)"; exit 1; }
  fi
  export WINESERVER=$wineserver
}

e2e_start() {
  local build=$1 name=$2
  # The same script through the Oracle client keeps its own folders.
  [ -n "${RS_E2E_ORACLE_CLIENT:-}" ] && name="$name-oracle"
  art="$build/e2e-artifacts/$name"
  work="$build/e2e-work/$name"
  log="$work/e2e.log"
  rm -rf "$art" "$log" "$work/driver.log"
  mkdir -p "$art" "$work"

  local tool
  for tool in Xvfb xdotool import convert xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh)"; exit 1; }
  done
  wine_for_build "$build"
  # RS_E2E_WINEDEBUG: wine's debug channels for a diagnosis (e.g. +seh); its
  # output goes to the script's host.log.
  export WINEPREFIX="$build/e2e-work/wineprefix" WINEDEBUG="${RS_E2E_WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
  xvfb_pid=""  # set once the X server runs (e2e_cleanup)
  # Wine names Unix files in the locale's character set: without a locale
  # (a bare environment) a name such as "relatório.xlsx" cannot be made.
  # Scripts that need the plants' locale set theirs for the host.
  [ -n "${LC_ALL:-}" ] || export LC_ALL=C.UTF-8

  # A private X server. It picks the display itself and writes its number
  # to the file once it accepts connections: a display chosen by looking
  # at /tmp would miss a server in another chroot, whose abstract socket
  # holds the same number on this machine.
  local displayed="$work/xvfb.display" _
  rm -f "$displayed"
  host_pid=""
  trap e2e_cleanup EXIT
  # e2e_screen: the screen's size, for a script that needs a bigger one.
  Xvfb -displayfd 3 -screen 0 "${e2e_screen:-1024x768x24}" -nolisten tcp 3>"$displayed" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    grep -q '^[0-9][0-9]*$' "$displayed" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$displayed" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$displayed")"
  xdpyinfo >/dev/null 2>&1 || fail "no X server answers on $DISPLAY"

  wine_prefix_ready
  # Wine draws the title bars itself: there is no window manager here.
  timeout $((60 * time_scale)) "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || fail "wine reg failed"
}

# wine_prefix_ready: $WINEPREFIX booted whole. A prefix is made under a
# name of its own and takes its place only when wineboot has finished: an
# interrupted boot (a run killed, a lost X server) leaves a folder with a
# registry but without its system DLLs, which would fail every later run.
# A prefix without the completion mark (from a boot before the mark, or
# one that a wine made by itself) is made again.
wine_prefix_ready() {
  local ready="$WINEPREFIX/.rs-prefix-complete" fresh
  [ -f "$ready" ] && return 0
  fresh="$WINEPREFIX.new.$$"
  rm -rf "$WINEPREFIX" "$fresh"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # leftovers of interrupted boots
  rm -rf "$WINEPREFIX".new.*
  if ! WINEPREFIX="$fresh" timeout $((180 * time_scale)) "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
    WINEPREFIX="$fresh" "$wineserver" -k 2>/dev/null || true
    rm -rf "$fresh"
    fail "wineboot failed (see $work/wineboot.log)"
  fi
  # the registry is written when the server ends
  WINEPREFIX="$fresh" timeout $((120 * time_scale)) "$wineserver" -w || true
  [ -f "$fresh/system.reg" ] && [ -f "$fresh/drive_c/windows/system32/kernel32.dll" ] || {
    rm -rf "$fresh"
    fail "wineboot left no whole prefix (see $work/wineboot.log)"
  }
  touch "$fresh/.rs-prefix-complete"
  mv "$fresh" "$WINEPREFIX" || fail "the new wine prefix could not take its place"
}

# linux_tools <win64 build dir>: db_tool and cli, the linux build's database
# tool and command-line report beside it.
linux_tools() {
  local linux_build
  linux_build=$(dirname "$1")/linux
  db_tool="$linux_build/tools/rastreabilidade-db"
  cli="$linux_build/tools/rastreabilidade"
  [ -x "$db_tool" ] && [ -x "$cli" ] || fail "build the linux preset's rastreabilidade-db and rastreabilidade first"
}

random_word() { head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F'; }

# new_database FILE USER: a new empty ERP database made with db_tool, with
# credentials made up for this run and exported for the tools and the host
# (RASTREABILIDADE_PASSWORD, RASTREABILIDADE_ROLE_PASSWORD).
new_database() {
  local file=$1 user=$2
  export RASTREABILIDADE_PASSWORD="e2e$(random_word)"
  export RASTREABILIDADE_ROLE_PASSWORD="R$(random_word)"
  rm -f "$file" "$file-wal" "$file-shm"
  "$db_tool" create "$file" --user "$user" >"$work/db.log" 2>&1 || fail "database create failed"
}

# demo_database FILE LOTS SEED: a new demo plant (user "demo").
demo_database() {
  local file=$1 lots=$2 seed=$3
  new_database "$file" demo
  "$db_tool" demo "$file" --lots "$lots" --seed "$seed" >>"$work/db.log" 2>&1 || fail "demo data failed"
}

e2e_cleanup() {
  [ -n "${host_pid:-}" ] && kill "$host_pid" 2>/dev/null || true
  if [ -n "${cupsd_pid:-}" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    # the server's log stays with the test's work folder
    cp "$cups/log/error_log" "$work/cups-error_log" 2>/dev/null || true
  fi
  case "${cups:-}" in /tmp/rs-e2e-cups.*) rm -rf "$cups" ;; esac
  "$wineserver" -k 2>/dev/null || true
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

fail() {
  echo "e2e FAILED: $*"
  [ -f "${log:-}" ] && { echo "--- window log"; grep -v '^LAYOUT' "$log" || true; }
  [ -s "${work:-}/driver.log" ] && { echo "--- driver log"; cat "$work/driver.log"; }
  echo "--- visible windows"
  xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null || true
  [ -s "${work:-}/host.log" ] && { echo "--- wine's last words"; grep -v 'setlocale' "$work/host.log" | tail -15; }
  import -window root "$art/failure.png" 2>/dev/null || true
  exit 1
}

# wait_for PATTERN [SECONDS]: until the window log has a line matching PATTERN.
wait_for() {
  local pattern=$1 limit=${2:-15} i
  for i in $(seq 1 $((limit * time_scale * 10))); do
    grep -qE "$pattern" "$log" 2>/dev/null && return 0
    [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null && break
    sleep 0.1
  done
  fail "no log line matching '$pattern'"
}
count() { grep -cE "$1" "$log" || true; }
# centre X Y of a control from its LAYOUT line (in the window log, or in
# $layout_file when a script sets it: the demo host's description of its
# windows, replaced whole on each change)
layout_source() { echo "${layout_file:-$log}"; }
centre() { awk -v n="$1" '$1=="LAYOUT" && $2==n {print int($3+$5/2), int($4+$6/2); exit}' "$(layout_source)"; }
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
  read -r x y w h < <(awk -v n="$1" '$1=="LAYOUT" && $2==n {print $3-4, $4-4, $5+8, $6+8; exit}' "$(layout_source)")
  convert "$art/$2.png" -crop "${w}x${h}+${x}+${y}" +repage "$art/$2-$1.png"
}

# winpath PATH: the Windows name of a Linux path under wine (drive Z:).
winpath() { echo "Z:${1//\//\\}"; }
# dialog_visible TITLE-PATTERN: a visible window with that title exists.
dialog_visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# dialog_appears TITLE-PATTERN: whether it shows within 10 s.
dialog_appears() {
  local _
  for _ in $(seq 1 $((100 * time_scale))); do dialog_visible "$1" && return 0; sleep 0.1; done
  return 1
}
# wait_for_dialog TITLE-PATTERN WHAT: waits up to 10 s for it, or fails.
wait_for_dialog() { dialog_appears "$1" || fail "no $2"; }

# start_private_cups: a private CUPS server with a PDF printer "PDF" (the
# PostScript printer of Debian's cups-pdf, its PPD) as the default printer;
# wine's print dialog then offers it. Sets CUPS_SERVER, and pdf_out: the
# folder where the printer leaves job N's document as job-N.pdf, whole or
# not at all (printed_job waits for it). Everything the server uses is its
# own: a socket and no port, its spool, state and logs, and its programs'
# folder, whose backend writes into pdf_out. (Debian's cups-pdf backend
# reads one system-wide configuration and writes into the user's home, which
# two runs on one machine would share.) CUPS runs its filters as an
# unprivileged user, which must read the spool: the server's folders are
# made under /tmp (a checkout under /root is closed to that user) and
# removed when the script ends (e2e_cleanup).
start_private_cups() {
  local tool dir
  for tool in cupsd lpadmin lpstat pdfinfo gs; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
  done
  cups=$(mktemp -d /tmp/rs-e2e-cups.XXXXXXXX) || fail "no folder for the CUPS server"
  chmod 755 "$cups"
  mkdir -p "$cups/etc/ppd" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/out" "$cups/bin/backend"
  chmod -R a+rX "$cups"
  chmod 1777 "$cups/spool/tmp"
  # the system's filters and helpers, and a backend of this server's own
  for dir in cgi-bin daemon driver filter monitor notifier; do
    [ -e "/usr/lib/cups/$dir" ] && ln -s "/usr/lib/cups/$dir" "$cups/bin/$dir"
  done
  cat >"$cups/bin/backend/rs-pdf" <<BACKEND
#!/bin/sh
# rs-pdf JOB USER TITLE COPIES OPTIONS [FILE]: the job's PostScript as
# $cups/out/job-JOB.pdf, renamed into place when whole.
[ \$# -eq 0 ] && { echo 'file rs-pdf "Unknown" "PDF file per job"'; exit 0; }
part="$cups/out/.job-\$1.pdf"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dCompatibilityLevel=1.4 -dAutoRotatePages=/PageByPage \\
  -dPDFSETTINGS=/prepress -sOutputFile="\$part" -f "\${6:--}" >&2 || { rm -f "\$part"; exit 1; }
mv "\$part" "$cups/out/job-\$1.pdf"
BACKEND
  # run as root (mode 0700), as CUPS runs a backend that is not world-executable
  chmod 700 "$cups/bin/backend/rs-pdf"
  cat >"$cups/etc/cupsd.conf" <<CONF
Listen $cups/cups.sock
Browsing No
WebInterface No
LogLevel info
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat >"$cups/etc/cups-files.conf" <<CONF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
ServerBin $cups/bin
DataDir /usr/share/cups
FileDevice No
Sandboxing Relaxed
CONF
  cupsd -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" -f >"$work/cupsd.log" 2>&1 &
  cupsd_pid=$!
  export CUPS_SERVER="$cups/cups.sock"
  local _
  for _ in $(seq 1 50); do lpstat -r >/dev/null 2>&1 && break; sleep 0.2; done
  lpstat -r >/dev/null 2>&1 || fail "cupsd did not start: $(cat "$work/cupsd.log" "$cups/log/error_log" 2>/dev/null)"
  lpadmin -p PDF -v rs-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E ||
    fail "lpadmin failed: $(tail -5 "$cups/log/error_log" 2>/dev/null)"
  lpadmin -d PDF
  pdf_out="$cups/out"
}

# jobs_of_pdf: the ids of every job the private server's printer "PDF" has
# had, one a line.
jobs_of_pdf() { lpstat -W all -o PDF | sed -nE 's/^PDF-([0-9]+) .*/\1/p' | sort -n; }

# printed_job BEFORE [SECONDS]: waits for the one job that the printer "PDF"
# got after the jobs listed in BEFORE (jobs_of_pdf's answer then), until the
# server reports it completed, and sets printed to its PDF (pdf_out). Fails
# when no job comes, a second one comes, or it ends in any other state.
printed_job() {
  local before=$1 limit=${2:-60} jobs job="" state="" _
  for _ in $(seq 1 $((limit * time_scale * 5))); do
    if jobs=$(jobs_of_pdf 2>/dev/null); then
      jobs=$(grep -vxF -f <(echo "$before") <<<"$jobs" || true)
      [ "$(grep -c . <<<"$jobs")" -le 1 ] || fail "the printer got more than one job: $(echo $jobs)"
      job=$jobs
      if [ -n "$job" ]; then
        # completed jobs are listed only by -W completed
        if lpstat -W completed -o PDF 2>/dev/null | grep -q "^PDF-$job "; then state=completed; break; fi
      fi
    fi
    sleep 0.2
  done
  [ -n "$job" ] || fail "the printer got no job ($(tail -5 "$cups/log/error_log" 2>/dev/null))"
  [ "$state" = completed ] || fail "job $job did not complete ($(lpstat -l -W all -o PDF 2>&1 | tail -5); $(tail -5 "$cups/log/error_log" 2>/dev/null))"
  printed="$pdf_out/job-$job.pdf"
  [ -s "$printed" ] || fail "job $job completed without its PDF ($(tail -5 "$cups/log/error_log" 2>/dev/null))"
  echo "the printer's job $job: $printed" >>"$work/driver.log"
}

# use_arial_substitute: Arial is not installed under wine; its metric twin
# Liberation Sans (fonts-liberation) stands in, as Arial itself would on
# Windows.
use_arial_substitute() {
  timeout $((60 * time_scale)) "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f >/dev/null 2>&1 ||
    fail "wine reg failed"
}

# print_to_file FILE [SHOT-PREFIX]: the system's print dialog is open (or
# opening): ticks "Print to file", OK, types FILE's name into the file
# dialog and waits until FILE is written whole (as PDF when its name ends
# in .pdf). With SHOT-PREFIX, screenshots of both dialogs. With
# print_lost_dialog_ok set, a file dialog that never shows returns 3. The check box's
# place in wine's dialog: PRINT_TO_FILE_X/Y from the dialog's corner. The
# dialogs' titles in English or in Portuguese (a wine started in pt_BR).
print_title='^(Print|Imprimir)$'
save_title='^(Save As|Salvar &?[Cc]omo)$'  # wine's pt_BR title keeps its &
print_to_file() {
  local file=$1 prefix=${2:-} win X Y WIDTH HEIGHT SCREEN _
  wait_for_dialog "$print_title" "print dialog"
  sleep 0.5
  win=$(xdotool search --onlyvisible --name "$print_title" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  echo "print dialog at $X,$Y ${WIDTH}x$HEIGHT" >>"$work/driver.log"
  xdotool mousemove $((X + ${PRINT_TO_FILE_X:-287})) $((Y + ${PRINT_TO_FILE_Y:-88})) click 1
  sleep 0.5
  [ -n "$prefix" ] && shot "$prefix-print-to-file"
  keys Return
  if ! dialog_appears "$save_title"; then
    # the caller asks again (print_lost_dialog_ok set) or the test fails
    [ -n "${print_lost_dialog_ok:-}" ] && return 3
    fail "no file dialog for print to file"
  fi
  sleep 0.5
  [ -n "$prefix" ] && shot "$prefix-save-as"
  rm -f "$file"
  keys ctrl+a
  typed "$(winpath "$file")"
  keys Return
  for _ in $(seq 1 $((150 * time_scale))); do
    if [ -s "$file" ]; then
      case "$file" in
        *.pdf) pdfinfo "$file" >/dev/null 2>&1 && return 0 ;;
        *) return 0 ;;
      esac
    fi
    sleep 0.2
  done
  fail "print to file wrote nothing whole to $file"
}

# start_demo_host HOST.EXE LIBRARY DB-FILE USER: the demo host under wine64
# on the embedded database DB-FILE (through the Oracle driver and the client
# stand-in when RS_E2E_ORACLE_CLIENT names its oci.dll) as USER (the password in
# RASTREABILIDADE_PASSWORD), logging to $log and describing its windows in
# $layout_file, with the host options in demo_host_options (--dpi-aware);
# sets host_pid. The host connects at once (DBSyncXE,
# SetEmpresa); this waits until it has or has failed (host_error_check).
# Wine runs in Brazilian Portuguese, as the plants' computers do: the
# window's numbers and dates then read as the command-line tool's.
start_demo_host() {
  local exe=$1 library=$2 db=$3 user=$4
  layout_file="$work/layout.txt"
  rm -f "$layout_file"
  local -a connection=(RS_DEMO_DB="$(winpath "$db")")
  if [ -n "${RS_E2E_ORACLE_CLIENT:-}" ]; then
    # Through the Oracle driver, as a plant connects: the client library
    # (the stand-in oci.dll, serving DB-FILE) in a folder of its own on the
    # PATH, the connection naming a connect identifier.
    local client="$work/oracle-client" identifier=//standin.e2e:1521/ERP
    mkdir -p "$client"
    cp "$RS_E2E_ORACLE_CLIENT" "$client/oci.dll"
    connection=(RS_DEMO_SERVER="$identifier" WINEPATH="$(winpath "$client")"
                RS_OCI_STANDIN_DATABASES="$identifier=$(winpath "$db")")
  fi
  (cd "$work" && env LC_ALL=pt_BR.UTF-8 "${connection[@]}" RS_DEMO_USER="$user" RS_DEMO_COMPANY=1 \
    "$wine" "$exe" "$library" --log "$(winpath "$log")" --layout "$(winpath "$layout_file")" ${demo_host_options:-}) \
    >"$work/host.log" 2>&1 &
  host_pid=$!
  wait_for '^HOST (SetEmpresa .* ok|ERROR)' 120
}
# x87_fields HEX: the defined fields of an x87 control word given in hex
# (exception masks, precision, rounding, infinity control), in hex; the
# reserved bits read differently on the processor and under an emulator
# (base/floating_point_guard.h).
x87_fields() { printf '%04X\n' $((0x$1 & 0x1F3F)); }
# host_error_check: fails with the host's message when a module call failed.
host_error_check() { ! grep -q '^HOST ERROR' "$log" || fail "$(grep '^HOST ERROR' "$log")"; }
# wait_layout PATTERN [SECONDS]: until the host's window description has a
# line matching PATTERN.
wait_layout() {
  local pattern=$1 limit=${2:-15} _
  for _ in $(seq 1 $((limit * time_scale * 10))); do
    grep -qE "$pattern" "$layout_file" 2>/dev/null && return 0
    [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null && break
    sleep 0.1
  done
  fail "no window description line matching '$pattern'"
}
# painted_named WINDOW: every control of WINDOW (its token, as in LAYOUT
# lines) that draws itself has a window text, the name a screen reader or
# UI automation reads for it, unless it is a spacer or a rule too thin to
# point at (10 pixels or less across); the names go to the driver log.
# PAINTED lines come from the window description, else the window log.
painted_named() {
  local unnamed
  grep "^PAINTED $1/" "$(layout_source)" >>"$work/driver.log" || fail "no painted control listed for $1"
  unnamed=$(awk -v w="$1/" '$1=="PAINTED" && index($2, w)==1 && NF==4 && $3>10 && $4>10 {print $2}' "$(layout_source)")
  [ -z "$unnamed" ] || fail "painted controls of $1 with no name: $(echo $unnamed)"
}
# layout_text NAME: the text the host read from the control NAME.
layout_text() { awk -v n="$1" '$1=="TEXT" && $2==n {sub(/^TEXT [^ ]* ?/, ""); print; exit}' "$layout_file"; }
