#!/bin/bash
# Where the time of the main road's scans goes: runs mainroad_bench under `perf record` (the scan
# daemon, the image monitor, the image server's workers and the registration engine are its
# children, so perf follows them) and prints
#   - the bench's own figures, as it prints them;
#   - the processor time of each program, and of the workers by library and by function;
#   - each worker's timeline in quarter seconds: samples (at 299 a second, so 75 a busy thread),
#     threads seen and the busiest libraries, which shows the waits (no samples), the one-thread
#     stages and the stages that run on several threads.
#
# bench/mainroad/profile-road.sh BUILD_DIR OUT_DIR [mainroad_bench options]
#   e.g. bench/mainroad/profile-road.sh build /tmp/road-profile --sheets 1 --repetitions 3
# Needs perf (linux-perf) and a build configured with -DQV_BUILD_BENCH=ON. Exits 1 when it cannot run.
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 1
fi
build=$(cd "$1" && pwd)
out=$2
shift 2
bench="$build/bin/mainroad_bench"
command -v perf >/dev/null || { echo "perf is missing (apt-get install linux-perf)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no $bench: configure with -DQV_BUILD_BENCH=ON and build mainroad_bench" >&2; exit 1; }
mkdir -p "$out"
rm -rf "$out/road"

perf record --no-buildid-cache -F 299 -g -o "$out/perf.data" -- "$bench" "$@" --keep "$out/road" >"$out/bench.txt" 2>"$out/bench.err"
cat "$out/bench.txt"
# The reports below are cut short with head.
set +o pipefail

echo
echo "== processor time by program (samples; 299 are one processor second)"
perf report -i "$out/perf.data" --sort comm -F sample,comm --stdio -g none 2>/dev/null |
    grep -v '^#' | grep . | sort -rn | head -12

echo
echo "== the image server's workers by library"
perf report -i "$out/perf.data" --comm QvhImgProc --sort dso -F sample,dso --stdio -g none 2>/dev/null |
    grep -v '^#' | grep . | sort -rn | head -15

echo
echo "== the image server's workers: the top functions"
perf report -i "$out/perf.data" --comm QvhImgProc --sort dso,sym -F sample,dso,sym --stdio -g none 2>/dev/null |
    grep -v '^#' | grep . | sort -rn | head -25

perf script -i "$out/perf.data" -F comm,pid,tid,time,ip,sym,dso --hide-call-graph 2>/dev/null >"$out/samples.txt"

echo
echo "== each worker's timeline (seconds from the run's start)"
awk '
    # comm pid/tid time: ip sym (dso)
    {
        for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+\/[0-9]+$/) break
        if (i > NF) next
        comm = $1; for (k = 2; k < i; ++k) comm = comm " " $k
        split($i, id, "/"); t = $(i + 1); sub(/:$/, "", t)
        dso = $NF; gsub(/[()]/, "", dso); n = split(dso, part, "/"); dso = part[n]
        if (start == "") start = t
        if (comm != "QvhImgProc") next
        pid = id[1]; b = int((t - start) * 4)
        total[pid]++
        key = pid SUBSEP b
        count[key]++
        if (!((key SUBSEP id[2]) in seen)) { seen[key SUBSEP id[2]] = 1; threads[key]++ }
        lib[key SUBSEP dso]++
        if (!(pid in first) || b < first[pid]) first[pid] = b
        if (!(pid in last) || b > last[pid]) last[pid] = b
    }
    END {
        for (pid in total) {
            if (total[pid] < 100) continue
            printf "worker %s: %d samples\n", pid, total[pid]
            for (b = first[pid]; b <= last[pid]; ++b) {
                key = pid SUBSEP b
                if (!(key in count)) continue
                top = ""; for (round = 0; round < 2; ++round) {
                    best = ""; most = 0
                    for (k in lib) {
                        split(k, f, SUBSEP)
                        if (f[1] SUBSEP f[2] != key || index(top, f[3] " ") == 1 || index(top, " " f[3] " ")) continue
                        if (lib[k] > most) { most = lib[k]; best = f[3] }
                    }
                    if (best != "") top = top best " " most " "
                }
                printf "  %6.2f s  %3d samples  %d threads  %s\n", b / 4, count[key], threads[key], top
            }
        }
    }' "$out/samples.txt"
