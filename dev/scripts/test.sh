#!/usr/bin/env bash
# Builds every configuration and runs every test: native (plain, ASan+UBSan,
# TSan) and Windows under Wine. Ends with one line "N passed, N failed".
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cd "$repo"
bash dev/scripts/setup.sh || exit 1

passed=0
failed=0
status=0

# Runs ctest in a build folder and adds its counts to the totals.
run_ctest() {
  local folder=$1
  shift
  local log
  log=$(mktemp)
  (cd "$folder" && ctest --output-on-failure -j2 --timeout 300 "$@") 2>&1 | tee "$log"
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "no test summary from $folder"
    failed=$((failed + 1))
    status=1
  else
    local bad total
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    [ "$bad" -eq 0 ] || status=1
  fi
  rm -f "$log"
}

# Builds one preset; a build that fails counts as one failed test.
build_ok() {
  local preset=$1
  echo "=== build $preset"
  if ! cmake --preset "$preset" >/dev/null; then
    failed=$((failed + 1)); status=1; return 1
  fi
  if ! cmake --build "build/${2}" -j2 ${3:+--target "$3"} >"build/${2}.log" 2>&1; then
    grep -E 'error|FAILED' "build/${2}.log" | head -n 40
    failed=$((failed + 1)); status=1; return 1
  fi
}

mkdir -p build
if build_ok native native; then run_ctest build/native; fi
# The slow load time-out is shown by the plain builds only.
if build_ok native-asan native-asan; then run_ctest build/native-asan -E load_timeout; fi
# ThreadSanitizer does not see the loader's own lock, which orders the test's
# walk over the loaded libraries before the freeing of the late load.
if build_ok native-tsan native-tsan; then
  run_ctest build/native-tsan -E 'load_timeout|ALoadThatEndsAfterTheTimeOutIsFreed'
fi
# The Windows build is installed: the host sessions run the bundle.
if build_ok mingw windows install; then
  prefix="$repo/build/windows/wineprefix"
  dev/scripts/wine-prefix "$prefix"
  # One Wine server for the whole run makes each program start in ~0.2 s.
  WINEPREFIX="$prefix" wineserver -p 60
  # Wine's service processes start with the first program and inherit its
  # handles: let a throwaway program start them, not a test.
  WINEPREFIX="$prefix" dev/scripts/wine-run cmd /c exit </dev/null >/dev/null 2>&1 || true
  run_ctest build/windows
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
fi

echo "${passed} passed, ${failed} failed"
exit $status
