#!/usr/bin/env bash
# retry-under-emulation.sh ATTEMPTS SCRIPT ARGS...: runs an end-to-end
# script up to ATTEMPTS times until it passes, printing every attempt's
# output. Used only where the 32-bit wine runs under qemu-i386: there a wine
# process now and then dies inside the emulator ("qemu: uncaught target
# signal 11") whatever it runs, more often on a loaded machine. A fault of
# the module fails every attempt; a kernel that runs 32-bit code gets one.
set -uo pipefail
attempts=$1
shift
for attempt in $(seq 1 "$attempts"); do
  if bash "$@"; then
    [ "$attempt" -gt 1 ] && echo "e2e: passed on attempt $attempt of $attempts under the emulated wine32"
    exit 0
  fi
  echo "e2e: attempt $attempt of $attempts failed under the emulated wine32"
done
exit 1
