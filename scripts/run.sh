#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts its programs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QV_BUILD_DIR:-$here/build}"

"$here/scripts/setup.sh"
"$here/scripts/build.sh"

# The programs find each other on the session bus; start one when there is none.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  exec dbus-run-session -- "$here/scripts/start-programs.sh" "$build"
fi
exec "$here/scripts/start-programs.sh" "$build"
