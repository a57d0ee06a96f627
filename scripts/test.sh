#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the tests labelled
# `sanitize` (and what they link) with AddressSanitizer in a second tree and runs them there.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_BUILD_DIR:-$here/build}"
asan="${QV_ASAN_BUILD_DIR:-$here/build-asan}"
jobs="$(nproc)"

"$here/scripts/setup.sh"
"$here/scripts/build.sh"
status=0
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300) || status=1

if [[ ! -f "$asan/build.ninja" ]]; then
  cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASAN=ON
fi
cmake --build "$asan" --parallel "$jobs" --target qv_sanitize_tests
(cd "$asan" && ctest -L sanitize --output-on-failure --parallel "$jobs" --timeout 300) || status=1

# A long log is often read from its end: name every failed test there, with its output once more.
for tree in "$build" "$asan"; do
  failed="$tree/Testing/Temporary/LastTestsFailed.log"
  if [[ $status -ne 0 && -s "$failed" ]]; then
    echo "== failed in $tree:"
    cat "$failed"
    (cd "$tree" && ctest --rerun-failed --output-on-failure --timeout 300 2>&1 | tail -n 200) || true
    echo "== (the second run above is shown for its output; the first run's result stands)"
  fi
done
exit "$status"
