#!/usr/bin/env bash
# The main job: builds the Windows programs and runs a demo session of the
# tunnel channel under Wine, then prints what the interface was answered and
# what the demo engine was asked.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
cmake --preset mingw >/dev/null
cmake --build build/windows -j2 --target bridge-harness app-op >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp build/windows/bin/bridge-harness.exe build/windows/bin/app-op.dll "$work/"
export BRENVO_BUILD_DIR="$repo/build/windows"
export BRENVO_ENGINE_LOG="Z:${work//\//\\}\\engine.log"

echo "--- transcript (what the interface was answered)"
grep -v '^#' scripts/demo-session.jsonl |
  scripts/wine-run "$work/bridge-harness.exe"
code=$?
echo "--- demo engine record (what the engine was asked)"
cat "$work/engine.log"
echo "--- exit code $code"
exit $code
