#!/usr/bin/env bash
# Configures (once) and builds the whole suite into build/ (or $QV_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_BUILD_DIR:-$here/build}"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# The generator programs first (a small part of the tree): their training then starts at the
# beginning of the whole build and runs beside it, instead of waiting for what it needs to be built
# among everything else.
cmake --build "$build" --parallel "$(nproc)" --target qv_generators
cmake --build "$build" --parallel "$(nproc)"
