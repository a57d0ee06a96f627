#!/usr/bin/env bash
# Installs what is missing, builds the suite, starts its programs and makes one scan.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_BUILD_DIR:-$here/build}"

usage() {
  cat <<EOF
Usage: ./scripts/run.sh [--pages DIR | --scanner] [--keep]

Installs the Debian packages the suite needs, builds it into $build, starts the scan daemon
QvhResident and the registration engine QvhRegister on your session bus (on a private bus of the
run's own when there is none; the image-processing server is started by the daemon for each scan)
and, when a display is present, the home application QuvindraDazuMain, scans once and prints
where the stored PDF is, its page count and the first line of its text.

Without a scanner the daemon runs in its no-device mode: the pages come from a folder of JPEG
files, by default the sample pages the build generates (two A4 sheets at 300 dpi, the first English
on both sides, the second with a Japanese front and a blank back) in
$build/share/quvindra/samples/nodevice. Sides of one sheet are named NAME-1.jpg (front) and
NAME-2.jpg (back); other files are paired in name order.

  --pages DIR   scan the JPEG pages in DIR in place of the samples
  --scanner     use a real scanner on USB: no no-device mode; press the scanner's Scan button
  --keep        keep the programs running after the scan; press Enter (or the scanner's button)
                to scan again, Ctrl-D or Ctrl-C to quit
  --help        show this text

To scan again, run the script again (it builds nothing new) or use --keep.

The run writes only into the build folder, your XDG folders (the suite's settings and document
store: \$XDG_DATA_HOME/Quelt/Quvindra Zove, preferences: \$XDG_CONFIG_HOME/Quelt, work files:
\$XDG_CACHE_HOME/Quelt/Quvindra Zove, the desktop entries of the home application, the page viewer,
the JPEG editor and the quick menu: \$XDG_DATA_HOME/applications) and a temporary folder of its own,
which holds the programs' logs and is kept when a stage fails. It needs root only to install
packages.
EOF
}

for arg in "$@"; do
  if [[ "$arg" == --help || "$arg" == -h ]]; then
    usage
    exit 0
  fi
done

"$here/scripts/setup.sh"
"$here/scripts/build.sh"
# The desktop's menus and its lookup of programs for a type offer the suite's programs.
"$here/scripts/desktop-entries.sh" install "$build/bin"

# The programs find each other on the session bus; start one when there is none.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  exec dbus-run-session -- "$here/scripts/start-programs.sh" "$build" "$@"
fi
exec "$here/scripts/start-programs.sh" "$build" "$@"
