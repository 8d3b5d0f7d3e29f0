#!/usr/bin/env bash
# Runs one fuzzer for longer than the test suite does, growing a corpus of its
# own under build/native-asan/fuzz/corpus-<name> (the seeds in dev/fuzz/corpus stay
# as they are). Findings land in build/native-asan/fuzz/findings-<name>/.
#
#   bash dev/fuzz/run.sh codec|channel [seconds, default 3600] [more libFuzzer flags]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
name=${1:?usage: dev/fuzz/run.sh codec|channel [seconds] [libFuzzer flags]}
seconds=${2:-3600}
shift $(($# < 2 ? $# : 2))
build="$repo/build/native-asan"
cd "$repo"
cmake --preset native-asan >/dev/null
cmake --build "$build" -j2 --target "${name}_fuzzer"
corpus="$build/fuzz/corpus-$name"
findings="$build/fuzz/findings-$name"
mkdir -p "$corpus" "$findings"
exec "$build/bin/${name}_fuzzer" "$corpus" "$repo/dev/fuzz/corpus/$name" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -dict="$repo/dev/fuzz/$name.dict" -artifact_prefix="$findings/" \
  -print_final_stats=1 "$@"
