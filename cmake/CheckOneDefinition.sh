#!/usr/bin/env bash
# Checks that no two of the build's static libraries define a function of the same name.
#
#   CheckOneDefinition.sh BUILD_DIR ALLOWED
#
# A program that links two such libraries gets one of the two definitions, silently, and the other
# library's callers then run code written for another class or signature (inline members read the
# wrong fields). ALLOWED lists the pairs that may share names, one per line:
#   <library> <library> <function name or *>   # why
set -euo pipefail
build="$1"
allowed="$2"

defs="$(mktemp)"
trap 'rm -f "$defs"' EXIT
for lib in "$build"/lib/*.a; do
  name="$(basename "$lib")"
  nm -C --defined-only "$lib" 2>/dev/null |
    awk -v lib="$name" '$2 == "T" { $1 = ""; $2 = ""; sub(/^  /, ""); print lib "\t" $0 }'
done | sort -u >"$defs"

status=0
while IFS=$'\t' read -r a b symbol; do
  ok=0
  while read -r x y what _; do
    [[ -z "$x" || "$x" == \#* ]] && continue
    if { [[ "$a" == "$x" && "$b" == "$y" ]] || [[ "$a" == "$y" && "$b" == "$x" ]]; } &&
      [[ "$what" == "*" || "$what" == "$symbol" ]]; then
      ok=1
      break
    fi
  done <"$allowed"
  if [[ $ok == 0 ]]; then
    echo "defined in both $a and $b: $symbol" >&2
    status=1
  fi
done < <(awk -F'\t' '{ if ($2 in first) print first[$2] "\t" $1 "\t" $2; else first[$2] = $1 }' "$defs")
exit $status
