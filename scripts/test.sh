#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Beside those tests it builds the
# program tests labelled `tsan` (and the programs they start) with ThreadSanitizer in a second tree,
# and the tests labelled `sanitize` (and what they link) with AddressSanitizer in a third, and runs
# them there in that order (QV_TSAN_PHASE=0 leaves the tsan tree out of a run on the developer's
# machine).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_BUILD_DIR:-$here/build}"
asan="${QV_ASAN_BUILD_DIR:-$here/build-asan}"
tsan="${QV_TSAN_BUILD_DIR:-$here/build-tsan}"
jobs="$(nproc)"
# Many program tests start several programs of the suite (and an X server) at once: half the
# processors' worth of tests run together, so that the machine is busy but not starved.
test_jobs="$(((jobs + 1) / 2))"
# Each checked program test starts several checked programs, each many times slower than unchecked:
# a third of the processors' worth of them run at once.
tsan_jobs="$(((jobs + 2) / 3))"

# The wall time of each phase, printed at the very end (also when a phase stops the run). A phase's
# commands run in a function called from a condition, where `set -e` does not hold: each stops at its
# first failure itself.
phase_names=()
phase_seconds=()
phase() {
  local name="$1" start="$SECONDS" rc=0
  shift
  "$@" || rc=$?
  phase_names+=("$name")
  phase_seconds+=("$((SECONDS - start))")
  return "$rc"
}
print_phase_times() {
  local i
  echo "== wall time of each phase:"
  for i in "${!phase_names[@]}"; do
    printf '   %-34s %3d:%02d\n' "${phase_names[$i]}" "$((phase_seconds[i] / 60))" "$((phase_seconds[i] % 60))"
  done
  # The checked trees build beside other phases: the run's own wall time, not a sum.
  printf '   %-34s %3d:%02d\n' "all" "$((SECONDS / 60))" "$((SECONDS % 60))"
  for i in "${!slowest_phases[@]}"; do
    echo "== the three slowest tests of the ${slowest_phases[$i]}:"
    printf '%s\n' "${slowest_lines[$i]}"
  done
}
# A run that stops early (a failed build, an interrupt) also ends the checked trees' builds that run
# beside it (see start_checked_builds).
checked_builds_pid=""
end_run() {
  if [[ -n $checked_builds_pid ]] && kill -0 "$checked_builds_pid" 2>/dev/null; then
    kill -TERM -- "-$checked_builds_pid" 2>/dev/null || true
  fi
  print_phase_times
}
trap end_run EXIT
trap "exit 130" INT
trap "exit 143" TERM

# The three slowest tests of the run that ctest has just made in a tree, printed at the end beside
# the phase times. Its LastTest.log holds that run alone, test by test (a "N/M Test: <name>" line, the
# output up to "<end of output>", then "Test time = S sec"), where CTestCostData.txt averages over
# every run the tree has seen; a tree's log is removed before its run, so an older run's is never read.
slowest_phases=()
slowest_lines=()
note_slowest_tests() {
  local log="$1/Testing/Temporary/LastTest.log" lines
  [[ -f $log ]] || return 0
  lines="$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); inside = 1; ended = 0; next }
    inside && /^<end of output>$/ { inside = 0; ended = 1; next }
    ended && /^Test time = / { print $4, name; ended = 0 }' "$log" |
    sort -k1,1 -g -r | awk 'NR <= 3 { seconds = $1; $1 = ""; printf "   %8.1f s %s\n", seconds, $0 }')"
  [[ -n $lines ]] || return 0
  slowest_phases+=("$2")
  slowest_lines+=("$lines")
}

# A picture test that fails keeps its picture and its differences from the golden here (its own
# temporary folder goes with it).
export QV_GOLDEN_FAILURES_DIR="$build/golden-failures"
rm -rf "$QV_GOLDEN_FAILURES_DIR"
run_tests() { (cd "$build" && ctest --output-on-failure --parallel "$test_jobs" --timeout 300); }
build_sanitizer_tree() {
  if [[ ! -f "$asan/build.ninja" ]]; then
    cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASAN=ON || return
  fi
  cmake --build "$asan" --parallel "$jobs" --target qv_sanitize_tests
}
run_sanitizer_tests() { (cd "$asan" && ctest -L sanitize --output-on-failure --parallel "$jobs" --timeout 300); }
build_tsan_tree() {
  if [[ ! -f "$tsan/build.ninja" ]]; then
    cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON || return
  fi
  cmake --build "$tsan" --parallel "$jobs" --target qv_tsan_tests
}
# The tests' time-outs are those of the tree, which grows them by its checker's slowdown. Each checked
# process writes its reports to a file of its own in the tree's tsan-reports folder (see
# qv_sanitizer_environment): a report of any of them, a test's or a program's it started, fails the
# phase, also when the test passed.
run_tsan_tests() {
  local reports="$tsan/tsan-reports" rc=0 found=0 file
  rm -rf "$reports" && mkdir -p "$reports" || return
  (cd "$tsan" && ctest -L tsan --output-on-failure --parallel "$tsan_jobs") || rc=$?
  for file in "$reports"/report.*; do
    [[ -f $file ]] || continue
    if grep -q -E "(WARNING|ERROR): ThreadSanitizer" "$file"; then
      found=$((found + 1))
      echo "== ThreadSanitizer report of process ${file##*.} ($file):"
      head -n 200 "$file"
    fi
  done
  echo "== ThreadSanitizer reports of the checked processes: $found"
  [[ $found -eq 0 ]] || rc=1
  return "$rc"
}

phase setup "$here/scripts/setup.sh"
# A run that fails nothing leaves ctest's list of failed tests as an earlier run wrote it, and a
# phase that stops before its tests would leave an earlier run's log to read its times from.
for tree in "$build" "$asan" "$tsan"; do rm -f "$tree"/Testing/Temporary/{LastTestsFailed,LastTest}.log; done
# Each tree takes several gigabytes: the free disk is printed before each is built, so that a build
# that stops on a full disk says so beside its own output.
free_disk() { echo "== free disk before the $1: $(df -h --output=avail "$here" | tail -1 | tr -d ' ')"; }
free_disk build
phase build "$here/scripts/build.sh"

# The checked trees build beside the plain tests, at a lower priority: those tests wait much of their
# time for the programs they start, and the build takes the processors they leave. The tsan tree comes
# first, as its tests take longest; the sanitizer tree then builds beside them. Each build writes its
# own log, printed when the run waits for it.
checked_logs="$build/checked-builds"
rm -rf "$checked_logs" && mkdir -p "$checked_logs"
checked_build() {
  local name="$1" start="$SECONDS" rc=0 file="$checked_logs/${1// /-}"
  shift
  free_disk "$name" >"$file.log"
  "$@" >>"$file.log" 2>&1 || rc=$?
  echo "$rc $((SECONDS - start))" >"$file.done"
}
start_checked_builds() {
  # Its own process group, so that end_run ends the whole build, compilers included.
  set -m
  (
    renice -n 10 -p "$BASHPID" >/dev/null || true
    if [[ "${QV_TSAN_PHASE:-1}" != 0 ]]; then checked_build "tsan build" build_tsan_tree; fi
    checked_build "sanitizer build" build_sanitizer_tree
  ) &
  checked_builds_pid=$!
  set +m
}
# Waits for one checked tree's build, prints its log (all of it when it failed) and records the
# build's own time and the wait, the time the run spent on it alone.
wait_checked_build() {
  local name="$1" start="$SECONDS" rc seconds file="$checked_logs/${1// /-}"
  while [[ ! -f "$file.done" ]]; do
    if ! kill -0 "$checked_builds_pid" 2>/dev/null && [[ ! -f "$file.done" ]]; then
      echo "== the $name ended without a result; its log:"
      cat "$file.log"
      return 1
    fi
    sleep 2
  done
  read -r rc seconds <"$file.done"
  phase_names+=("$name (beside the tests)")
  phase_seconds+=("$seconds")
  phase_names+=("waiting for the $name")
  phase_seconds+=("$((SECONDS - start))")
  if [[ $rc -ne 0 ]]; then
    echo "== the $name failed; its log:"
    cat "$file.log"
    return "$rc"
  fi
  echo "== the $name (log: $file.log), its last lines:"
  tail -n 3 "$file.log"
}
start_checked_builds

status=0
phase tests run_tests || status=1
note_slowest_tests "$build" tests
trees=("$build")
if [[ "${QV_TSAN_PHASE:-1}" != 0 ]]; then
  trees+=("$tsan")
  wait_checked_build "tsan build"
  phase "tsan tests" run_tsan_tests || status=1
  note_slowest_tests "$tsan" "tsan tests"
fi
wait_checked_build "sanitizer build"
trees+=("$asan")
phase "sanitizer tests" run_sanitizer_tests || status=1
note_slowest_tests "$asan" "sanitizer tests"
# The end of one test's output in the first run, as ctest logged it (the log holds the whole run's
# output, test by test, between a "N/M Test: <name>" line and "<end of output>"), then the time it
# took and ctest's verdict (a test stopped at its time-out took the whole of it).
first_run_output() {
  awk -v name="$2" '
    /^[0-9]+\/[0-9]+ Test: / { line = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", line); inside = line == name; next }
    inside && /^<end of output>$/ { inside = 0; verdict = 1; next }
    inside { print; next }
    verdict && /^Test time = / { times = $0; next }
    verdict && /^Test (Failed|Passed)/ { ends = $0; verdict = 0 }
    END { if (times != "") print "== " times " (" ends ")" }' "$1" | tail -n 151
}

# A long log is often read from its end: name every failed test there, with its output once more.
for tree in "${trees[@]}"; do
  failed="$tree/Testing/Temporary/LastTestsFailed.log"
  if [[ $status -ne 0 && -s "$failed" ]]; then
    echo "== failed in $tree:"
    cat "$failed"
    log="$tree/Testing/Temporary/LastTest.log"
    if [[ -f "$log" ]]; then
      while IFS= read -r entry; do
        name="${entry#*:}"
        echo "== first run of $name (its last 150 lines):"
        first_run_output "$log" "$name"
      done <"$failed"
    fi
    # The checked tree's tests wait up to several minutes each: its second run runs them side by side.
    rerun_jobs=1
    [[ $tree == "$tsan" ]] && rerun_jobs="$tsan_jobs"
    (cd "$tree" && ctest --rerun-failed --output-on-failure --timeout 300 --parallel "$rerun_jobs" 2>&1 | tail -n 200) || true
    echo "== (the second run above is shown for its output; the first run's result stands)"
  fi
done
if compgen -G "$QV_GOLDEN_FAILURES_DIR/*-actual.png" >/dev/null; then
  echo "== the failed pictures and their differences from the goldens are in $QV_GOLDEN_FAILURES_DIR"
fi
exit "$status"
