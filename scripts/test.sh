#!/usr/bin/env bash
# Every test: installs what is needed, builds the four targets (and the
# sanitizer build of the Linux tests) and runs their tests.
#   linux       unit and integration tests
#   linux-asan  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   linux-i386  the exports' binary interface, under qemu-i386
#   win64       the 64-bit DLL: its exports and the host's road under wine64
#   win32       the shipped DLL: its exports, imports and version resource,
#               and every end-to-end test under the 32-bit wine (last: the
#               width comparison reads the linux and win64 builds' tools)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# lap WHAT: notes WHAT's time (minutes:seconds since the last lap), for the
# phases' times at the end.
mark=$SECONDS
times=()
lap() {
  local t=$((SECONDS - mark))
  mark=$SECONDS
  times+=("$1 $((t / 60)):$(printf '%02d' $((t % 60)))")
}

bash scripts/install-deps.sh || exit 1
lap install-deps

presets=(linux linux-asan linux-i386 win64 win32)
[ -n "${RS_TEST_PRESETS:-}" ] && read -r -a presets <<<"$RS_TEST_PRESETS"

passed=0
failed=0
broken=()
for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >"build-$preset.log" 2>&1 || ! cmake --build --preset "$preset" >>"build-$preset.log" 2>&1; then
    tail -n 60 "build-$preset.log"
    broken+=("$preset (build)")
    failed=$((failed + 1))
    lap "$preset build (failed)"
    continue
  fi
  rm -f "build-$preset.log"
  lap "$preset build"
  echo "=== $preset: tests"
  log=$(mktemp)
  ctest --preset "$preset" -j2 --timeout 900 2>&1 | tee "$log"
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
  rm -f "$log"
  lap "$preset tests"
  if [ -z "$summary" ]; then
    broken+=("$preset (no test summary)")
    failed=$((failed + 1))
    continue
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  [ "$bad" -gt 0 ] && broken+=("$preset")
done

echo "times (minutes:seconds): $(IFS=,; echo "${times[*]}" | sed 's/,/, /g'); all $((SECONDS / 60)):$(printf '%02d' $((SECONDS % 60)))"
if [ ${#broken[@]} -gt 0 ]; then
  echo "failing: ${broken[*]}"
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
