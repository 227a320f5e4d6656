#!/usr/bin/env bash
# The 32-bit wine of the private i386 root (made by scripts/install-deps.sh),
# installed as <root>/usr/lib/wine/wine beside the loader wine.i386. Wine
# starts its other processes through this file too.
#
# Where the kernel runs 32-bit programs the loader runs as it is. Where it
# does not (IA-32 emulation off), each 32-bit process runs under the root's
# qemu-i386 (qemu 10, install-deps.sh) with the emulation shim preloaded
# (scripts/wine32/emulation_shim.c); wine's own re-execution at start is
# then skipped (WINELOADERNOEXEC), as the emulator places the process.
# Both ways use the system's 64-bit wineserver of the same wine release,
# which serves 32-bit processes as in a WoW64 installation.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
#
# RS_WINE32_EMULATE=1 takes the emulator even where the kernel runs 32-bit
# programs, to try the emulated way on such a machine.
export WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
if [ "${RS_WINE32_EMULATE:-0}" != 1 ] && "$root/lib/i386-linux-gnu/ld-linux.so.2" --version >/dev/null 2>&1; then
  exec -a "$here/wine" "$here/wine.i386" "$@"
fi
qemu="$root/opt/qemu/qemu-i386"
[ -x "$qemu" ] || {
  echo "wine32: this machine cannot run 32-bit programs and $qemu is missing (scripts/install-deps.sh)" >&2
  exit 126
}
export WINELOADERNOEXEC=1
# $LIB: the 32-bit loader takes the shim, a 64-bit program started from
# the process (a shell) takes an empty library of the same name.
exec "$qemu" -cpu max -E "LD_PRELOAD=$root/opt/emulation-shim/\$LIB/emulation_shim.so" \
  -0 "$here/wine" "$here/wine.i386" "$@"
