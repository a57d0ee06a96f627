#!/usr/bin/env bash
# The suite's desktop entries: its programs with their names and the types they open, so that the
# desktop's menus and "Open With" lists offer them and the desktop's lookup finds the page viewer
# for a PDF or JPEG document where no other program opens it.
#
#   desktop-entries.sh write BIN DIR [STAGE]
#                                      writes the entries of the programs in BIN into DIR (a staged
#                                      install: the programs that will be in BIN are in STAGE now)
#   desktop-entries.sh install BIN     writes them into $XDG_DATA_HOME/applications and refreshes
#                                      the desktop's cache of types (update-desktop-database)
#
# Every entry starts a program of BIN by its absolute path, and names only the suite's own
# programs. An entry of the same name that this script did not write (one the user made) is left as
# it is. No default program is chosen for any type but the suite's own address scheme, and that
# only while nothing handles it.
set -uo pipefail

# Desktop id | program in BIN | name | what the Exec line passes | MIME types | shown in menus
entries=(
  "jp.co.quelt.QuvindraDazu.desktop|QuvindraDazuMain|Quvindra Zove|%u|x-scheme-handler/quvindrahome;|true"
  "jp.co.quelt.Quvindra.Viewer.desktop|Quvindra Viewer|Quvindra Viewer|%F|application/pdf;image/jpeg;|true"
  "jp.co.quelt.Quvindra.QVHJpegCollectionEditor.desktop|QVHJpegCollectionEditor|Quvindra JPEG Editor|||false"
  "jp.co.quelt.ActionPicker.desktop|ActionPicker|Quvindra Quick Menu|||false"
)
# The line that marks an entry as written here.
marker="X-Quelt-Suite=true"
# The scheme the home application answers sign-in replies on, and its entry.
scheme_type="x-scheme-handler/quvindrahome"
scheme_entry="jp.co.quelt.QuvindraDazu.desktop"

fail() {
  echo "desktop-entries: $*" >&2
  exit 1
}

# A value of a desktop entry's string: backslashes doubled.
string_value() {
  local s="$1"
  printf '%s' "${s//\\/\\\\}"
}

# One argument of an Exec line: quoted, with the characters the quoting reserves escaped, then
# escaped as a string value.
exec_argument() {
  local s="$1"
  s="${s//\\/\\\\}"
  s="${s//\"/\\\"}"
  s="${s//\`/\\\`}"
  s="${s//\$/\\\$}"
  printf '"%s"' "$(string_value "$s")"
}

# The entries of the programs of BIN into DIR, each written to a temporary file and renamed. With
# KEEP_OTHERS, a file of an entry's name that lacks the marker is left alone.
write_entries() {
  local bin="$1" dir="$2" keep_others="$3" present="${4:-$1}"
  [[ "$bin" == /* ]] || fail "the program folder $bin is not an absolute path."
  case "$bin" in
  *[[:cntrl:]]*) fail "the program folder's path holds a control character; no desktop entry can name it." ;;
  # The desktop reads a percent sign of an Exec line as a field code, and looks for the program
  # under the unexpanded name.
  *%*) fail "the program folder's path holds a percent sign; no desktop entry can name it. Build in a folder without one." ;;
  esac
  mkdir -p "$dir" || fail "the folder $dir could not be made."
  local row id program name args types shown exe target tmp written=0
  for row in "${entries[@]}"; do
    IFS='|' read -r id program name args types shown <<<"$row"
    exe="$bin/$program"
    if [[ ! -x "$present/$program" ]]; then
      echo "desktop-entries: $present/$program is not there; its entry is left out."
      continue
    fi
    target="$dir/$id"
    if ((keep_others)) && [[ -e "$target" ]] && ! grep -qx "$marker" "$target" 2>/dev/null; then
      echo "desktop-entries: $target is not the suite's own entry; it is left as it is."
      continue
    fi
    tmp="$(mktemp "$dir/.$id.XXXXXX")" || fail "no temporary file in $dir."
    {
      echo "[Desktop Entry]"
      echo "Type=Application"
      echo "Name=$name"
      echo "TryExec=$(string_value "$exe")"
      echo "Exec=$(exec_argument "$exe")${args:+ $args}"
      [[ -n "$types" ]] && echo "MimeType=$types"
      [[ "$shown" == true ]] || echo "NoDisplay=true"
      echo "Terminal=false"
      echo "$marker"
    } >"$tmp" && chmod 0644 "$tmp" && mv -f "$tmp" "$target" || {
      rm -f "$tmp"
      fail "$target could not be written."
    }
    written=$((written + 1))
  done
  echo "desktop-entries: $written entries written into $dir."
}

install_entries() {
  local bin="$1"
  local data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
  local apps="$data_home/applications"
  # Whether anything handles the scheme before the entries are written.
  local scheme_before=""
  if command -v xdg-mime >/dev/null; then
    scheme_before="$(xdg-mime query default "$scheme_type" 2>/dev/null)"
  fi
  write_entries "$bin" "$apps" 1
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$apps" || fail "update-desktop-database could not refresh $apps."
  else
    echo "desktop-entries: update-desktop-database is missing (./scripts/setup.sh installs it); the desktop may not see the entries at once."
  fi
  if ! command -v xdg-mime >/dev/null; then
    echo "desktop-entries: xdg-mime is missing (./scripts/setup.sh installs it)."
    return 0
  fi
  if [[ -z "$scheme_before" && -f "$apps/$scheme_entry" ]] && grep -qx "$marker" "$apps/$scheme_entry"; then
    xdg-mime default "$scheme_entry" "$scheme_type" || fail "xdg-mime could not register $scheme_type."
  fi
  local type app
  for type in application/pdf image/jpeg; do
    app="$(xdg-mime query default "$type" 2>/dev/null)"
    echo "desktop-entries: $type opens in ${app:-no program}."
  done
}

case "${1:-}" in
write)
  (($# == 3 || $# == 4)) || fail "usage: desktop-entries.sh write BIN DIR [STAGE]"
  write_entries "$2" "$3" 0 "${4:-$2}"
  ;;
install)
  (($# == 2)) || fail "usage: desktop-entries.sh install BIN"
  install_entries "$2"
  ;;
*)
  fail "usage: desktop-entries.sh write BIN DIR [STAGE] | install BIN"
  ;;
esac
