#!/usr/bin/env bash
# Starts the suite's programs from a build folder. Programs that are not built yet are skipped.
set -uo pipefail
build="$1"
started=0
for prog in QuvindraDazuMain QvhResident QvhRegister QVMenuBar; do
  if [[ -x "$build/bin/$prog" ]]; then
    echo "Starting $prog"
    "$build/bin/$prog" &
    started=1
  fi
done
if ((started == 0)); then
  echo "The suite's programs are not built yet; the libraries and their tests are in $build."
  exit 0
fi
wait
