#!/usr/bin/env bash
# Starts the suite's programs from a build folder on the session bus, makes one scan and reports
# where it was stored. Called by run.sh (which installs, builds and provides a bus); see run.sh --help.
#
#   start-programs.sh BUILD [--pages DIR | --scanner] [--keep]
#
# Without --scanner the scan daemon runs in its no-device mode: its settings file is written into this
# run's own temporary folder and names DIR (default: the sample pages the build generates) as the
# folder its pages come from. Nothing is written outside the build folder, the user's XDG folders
# and that temporary folder.
set -uo pipefail

build="$1"
shift
pages="$build/share/quvindra/samples/nodevice"
scanner=0
keep=0
while (($#)); do
  case "$1" in
  --pages)
    pages="${2:-}"
    shift 2 || {
      echo "--pages needs a folder." >&2
      exit 2
    }
    ;;
  --scanner)
    scanner=1
    shift
    ;;
  --keep)
    keep=1
    shift
    ;;
  *)
    echo "Unknown option $1 (see ./scripts/run.sh --help)." >&2
    exit 2
    ;;
  esac
done

bin="$build/bin"
# How long one stage may take before the run gives up on it, in seconds.
start_bound="${QV_RUN_START_SECONDS:-30}"
scan_bound="${QV_RUN_SCAN_SECONDS:-300}"

fail() {
  echo "run: $*" >&2
  exit 1
}

for prog in QvhResident QvhRegister QvhImgMonitor QvhImgProc; do
  [[ -x "$bin/$prog" ]] || fail "$bin/$prog is not built; the road needs it."
done
for tool in sqlite3 pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || fail "$tool is missing (./scripts/setup.sh installs it)."
done

if ((scanner == 0)); then
  pages="$(cd "$pages" 2>/dev/null && pwd)" || fail "the page folder does not exist."
  shopt -s nullglob nocaseglob
  jpegs=("$pages"/*.jpg)
  shopt -u nullglob nocaseglob
  ((${#jpegs[@]} > 0)) || fail "$pages holds no .jpg pages."
fi

run_dir="$(mktemp -d "${TMPDIR:-/tmp}/quvindra-run.XXXXXX")" || fail "no temporary folder."
pids=()
# Every program of the run inherits this mark, also those the suite starts itself.
export QV_RUN_MARK="$run_dir"

# The suite's programs that the suite started during the run (the home window the set-up wizard's
# End opens, the cloud watcher): found by the run's mark in their environment.
add_started_by_the_suite() {
  local p exe listed
  for p in /proc/[0-9]*; do
    exe="$(readlink "$p/exe" 2>/dev/null)" || continue
    [[ "$exe" == "$bin"/* ]] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "QV_RUN_MARK=$run_dir" || continue
    listed=0
    for entry in "${pids[@]}"; do [[ "${entry%%:*}" == "${p#/proc/}" ]] && listed=1; done
    ((listed)) || pids+=("${p#/proc/}:${exe##*/}")
  done
}

# Programs are asked to quit (an open error window is dismissed; a running scan is let finish); one
# that has not ended within the bound is ended and named.
stop_programs() {
  local pid name
  add_started_by_the_suite
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[i]%%:*}"
    name="${pids[i]#*:}"
    kill -0 "$pid" 2>/dev/null || continue
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "run: $name did not quit within 10 s (see $run_dir/$name.log); it is ended." >&2
      kill -KILL "$pid" 2>/dev/null
      keep_logs=1
    fi
    wait "$pid" 2>/dev/null
  done
  pids=()
}
keep_logs=0
cleanup() {
  stop_programs
  if ((keep_logs)); then
    echo "run: the programs' logs are kept in $run_dir." >&2
  else
    rm -rf "$run_dir"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Without a display the programs' windows (error windows included) go to an off-screen surface.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  export QT_QPA_PLATFORM=offscreen
fi

if ((scanner == 0)); then
  mkdir -p "$run_dir/testmode"
  # The page folder is written as plist text: its characters are escaped.
  escaped="$(printf '%s' "$pages" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')"
  cat >"$run_dir/testmode/QueltQvTestMode.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>NoDeviceMode</key>
	<integer>1</integer>
	<key>RawFolderPath</key>
	<string>$escaped</string>
	<key>SerialNo</key>
	<string>NODEV000001</string>
</dict>
</plist>
EOF
  export QVH_TEST_MODE_DIR="$run_dir/testmode"
  unset QVH_RESIDENT_USB
else
  unset QVH_TEST_MODE_DIR
fi

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
store_dir="$data_home/Quelt/Quvindra Zove/Managed"
store="$store_dir/QuvindraDazu.sqlite"

start() {
  local name="$1"
  "$bin/$name" >"$run_dir/$name.log" 2>&1 &
  pids+=("$!:$name")
  echo "Started $name (process $!)."
}

# Waits until the log of a program holds a line matching a pattern, while the program runs.
wait_for_log() {
  local name="$1" pattern="$2" bound="$3" pid="$4"
  for _ in $(seq 1 $((bound * 10))); do
    grep -q -- "$pattern" "$run_dir/$name.log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The number of contents in the store: 0 while it has none (no file, or no table yet). A store the
# engine holds locked for a moment is waited for: counted as empty, it would make the run take an
# earlier document for the new one.
contents() {
  [[ -f "$store" ]] || {
    echo 0
    return
  }
  local n err
  for _ in $(seq 1 100); do
    if n="$(sqlite3 -readonly -cmd ".timeout 2000" "file:$store?mode=ro" "SELECT count(*) FROM Content;" 2>"$run_dir/contents.err")"; then
      echo "$n"
      return
    fi
    err="$(cat "$run_dir/contents.err")"
    if [[ "$err" == *"no such table"* ]]; then
      echo 0
      return
    fi
    sleep 0.1
  done
  echo "run: the document store $store could not be read: $err" >&2
  echo 0
}

# Waits until a program has joined the bus under its register name (the suite's name table holds
# its process), while it runs.
names="${XDG_CONFIG_HOME:-$HOME/.config}/Quelt/jp.co.quelt.QuvindraXPCService.plist"
wait_registered() {
  local register="$1" pid="$2" bound="$3"
  for _ in $(seq 1 $((bound * 10))); do
    grep -A1 -- "<key>$register</key>" "$names" 2>/dev/null | grep -q -- "<integer>$pid</integer>" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits until the engine has made the library's home folder, which the scan daemon's default
# profile saves into: the engine joins the bus first and makes the folder right after, and a scan
# started in between finds no folder to save in.
wait_home_folder() {
  local bound="$1" url path
  for _ in $(seq 1 $((bound * 10))); do
    if [[ -f "$store" ]]; then
      url="$(sqlite3 -readonly -cmd ".timeout 2000" "file:$store?mode=ro" \
        "SELECT indexPath FROM Folder WHERE folderType = 1 AND parentFolder IS NULL LIMIT 1;" 2>/dev/null)"
      if [[ "$url" == file://* ]]; then
        path="${url#file://}"
        path="$(printf '%b' "${path//%/\\x}")"
        [[ -d "$path" ]] && return 0
      fi
    fi
    kill -0 "$engine_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The programs that have ended, each named with its exit status (they joined the bus or not). Both quit at
# once when this user's suite already runs (an earlier run with --keep, say), so that is said too.
ended_at_once() {
  local entry pid name status ended=()
  for entry in "${pids[@]}"; do
    pid="${entry%%:*}"
    name="${entry#*:}"
    kill -0 "$pid" 2>/dev/null && continue
    wait "$pid" 2>/dev/null
    status=$?
    ended+=("$name (exit status $status)")
  done
  ((${#ended[@]})) || return 0
  fail "$(printf '%s, ' "${ended[@]}" | sed 's/, $//') ended at once. If the suite already runs for this user (a run with --keep leaves it running), end that run first."
}

# Whether the set-up wizard has brought a scanner to the connected state for this user (its status
# file holds WizardLaunched 1). Until then the home application's start is the first start: it starts
# the set-up wizard and quits.
wizard_status="$data_home/Quelt/Quvindra Zove/ResidentNotices/WizardStatus.plist"
wizard_done() {
  [[ -f "$wizard_status" ]] &&
    plistutil -f xml -i "$wizard_status" -o - 2>/dev/null | grep -A1 "<key>WizardLaunched</key>" |
    grep -q "<integer>1</integer>"
}

# The home application of a first start starts the set-up wizard, which the run ends with the others
# (it is found by its registration on the bus).
start_home() {
  start QuvindraDazuMain
  if ((first_start)); then
    local home_pid="${pids[${#pids[@]} - 1]%%:*}" wizard
    for _ in $(seq 1 $((start_bound * 10))); do
      wizard="$(grep -A1 -- "<key>QVXPC_PROCESS_DAZU_WIZARD</key>" "$names" 2>/dev/null |
        sed -n 's/.*<integer>\([0-9]*\)<\/integer>.*/\1/p')"
      if [[ -n "$wizard" && "$wizard" != "$home_pid" ]] && kill -0 "$wizard" 2>/dev/null &&
        [[ "$(cat "/proc/$wizard/comm" 2>/dev/null)" == QVDazuWizard ]]; then
        pids+=("$wizard:QVDazuWizard")
        echo "This is the first start: the set-up wizard is open (process $wizard). It connects your" \
          "scanner, and its End opens the home window."
        return
      fi
      # A home application that has finished launching shows its window: no wizard comes.
      grep -q "applicationDidFinishLaunching" "$run_dir/QuvindraDazuMain.log" 2>/dev/null && return
      sleep 0.1
    done
  fi
}

first_start=0
home_started=0
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$bin/QuvindraDazuMain" ]] && ! wizard_done; then
  first_start=1
fi

start QvhRegister
start QvhResident
engine_pid="${pids[0]%%:*}"
resident_pid="${pids[1]%%:*}"
before="$(contents)"
# With a display the home application shows the library, the new document among it. It starts the
# daemon and the engine itself when they are not on the bus yet, so it waits for both: a second
# daemon would take the scanner from the first. On a first start the set-up wizard takes the scanner
# for its set-up: the home application starts once the scan is stored.
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x "$bin/QuvindraDazuMain" ]]; then
  if wait_registered QVXPC_PROCESS_DBREGISTE "$engine_pid" "$start_bound" &&
    wait_registered QVXPC_PROCESS_DEVICE "$resident_pid" "$start_bound"; then
    ((first_start)) || {
      start_home
      home_started=1
    }
  else
    keep_logs=1
    ended_at_once
    fail "the registration engine and the scan daemon did not join the bus within $start_bound s."
  fi
fi

if ((scanner == 0)); then
  wait_for_log QvhResident "no-device mode's scanner .* is connected" "$start_bound" "$resident_pid" ||
    {
      keep_logs=1
      ended_at_once
      fail "the scan daemon did not connect its no-device scanner within $start_bound s."
    }
  # An engine that quit at once (this user's suite already running, say) is named before the scan.
  kill -0 "$engine_pid" 2>/dev/null || {
    keep_logs=1
    ended_at_once
  }
  wait_registered QVXPC_PROCESS_DBREGISTE "$engine_pid" "$start_bound" && wait_home_folder "$start_bound" ||
    {
      keep_logs=1
      ended_at_once
      fail "the registration engine did not join the bus and make the library's folder within $start_bound s."
    }
  echo "Scanning the pages of $pages."
  kill -USR1 "$resident_pid"
else
  echo "Put paper into the scanner and press its Scan button."
fi

# The scan ends with a new content in the store, or with a stage that gives up.
scan_once() {
  local waited=0
  while ((waited < scan_bound * 10)); do
    if (($(contents) > before)); then return 0; fi
    kill -0 "$resident_pid" 2>/dev/null || {
      echo "the scan daemon ended during the scan."
      return 1
    }
    kill -0 "$engine_pid" 2>/dev/null || {
      echo "the registration engine ended during the scan."
      return 1
    }
    if grep -q "Image monitor\[.*\] is unexcept quit\|Fail to launch OCRControllerProcess" \
      "$run_dir/QvhResident.log"; then
      echo "the image server ended before it reported the scan's pages (stage: image server)."
      return 1
    fi
    if grep -q "Failed to check save folder" "$run_dir/QvhResident.log"; then
      echo "the scan daemon cannot write into the profile's save folder (stage: save folder)."
      return 1
    fi
    if grep -q "Failed to collect properties\|get profile failed\|failed to create settings" \
      "$run_dir/QvhResident.log"; then
      echo "the scan daemon could not prepare the scan (stage: scan settings)."
      return 1
    fi
    sleep 0.1
    ((waited++))
  done
  echo "no document reached the store within $scan_bound s (stage: registration)."
  return 1
}

report() {
  local row id file pdf pages_count first
  row="$(sqlite3 -readonly -separator $'\t' "file:$store?mode=ro" \
    "SELECT Z_PK, fileName FROM Content ORDER BY Z_PK DESC LIMIT 1;")"
  id="${row%%$'\t'*}"
  file="${row#*$'\t'}"
  # Documents live in the store's folder or in the profile's save folder below the user's home.
  pdf="$(find "$store_dir" -type f -name "$file" -print -quit 2>/dev/null)"
  [[ -n "$pdf" ]] || pdf="$(find "$HOME" -maxdepth 4 -type f -name "$file" -newer "$run_dir" -print -quit 2>/dev/null)"
  [[ -n "$pdf" ]] || {
    echo "run: content $id is in the store but its file $file was not found." >&2
    return 1
  }
  pages_count="$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages:[[:space:]]*//p')"
  first="$(pdftotext -l 1 "$pdf" - 2>/dev/null | grep -m1 -v '^[[:space:]]*$')"
  echo "Stored: $pdf"
  echo "Pages: ${pages_count:-unknown}"
  echo "First line: ${first:-(no recognised text)}"
}

while :; do
  if ! why="$(scan_once)"; then
    keep_logs=1
    fail "$why"
  fi
  report || {
    keep_logs=1
    exit 1
  }
  if ((first_start && !home_started)); then
    start_home
    home_started=1
  fi
  before="$(contents)"
  ((keep)) || break
  if ((scanner == 0)); then
    read -r -p "Press Enter to scan again, Ctrl-D to quit: " || break
    kill -USR1 "$resident_pid"
  else
    echo "Press the scanner's Scan button to scan again, Ctrl-C to quit."
  fi
done
