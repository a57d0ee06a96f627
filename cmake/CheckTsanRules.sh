#!/usr/bin/env bash
# Checks the ThreadSanitizer suppressions: a rule may name frames of the outside libraries only.
#
#   CheckTsanRules.sh SUPPRESSIONS SOURCE_DIR BUILD_DIR
#
# A `race:` or `deadlock:` rule matches any frame of a report by function, file or module name, so
# it must be a function pattern anchored at its start (`race:^QtPrivate::...`): a bare name matches
# wherever it appears, and a library's name hides every report that passes through that library,
# the project's callers included. Each pattern is then matched against what the project itself
# defines: the functions of its object files in BUILD_DIR, its source files and its programs and
# libraries. `called_from_lib:` rules name libraries, never one the build makes. Any match fails.
#
# A report's frames also hold the stack that allocated the raced memory, so a rule on an outside
# function that makes, copies or frees the project's own data hides the project's races on that
# data: members of Qt's value types and containers (whose storage the project's code reads and
# writes inline) and constructors and destructors (which run on the project's own objects) are
# refused too.
set -euo pipefail
supp="$1"
src="$2"
build="$3"

status=0
fail() {
  echo "$supp:$1: $2" >&2
  status=1
}

# The project's own names, each once.
names="$(mktemp)"
trap 'rm -f "$names"' EXIT
{
  find "$build" -path '*/CMakeFiles/*' -name '*.o' -print0 |
    xargs -0 -r nm -C --defined-only 2>/dev/null |
    awk '$2 ~ /^[TtDdBbRr]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
  (cd "$src" && find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -not -path './build*' |
    sed "s|^\.|$src|")
  find "$build" -type f \( -name '*.so' -o -perm -u+x \) -not -path '*/CMakeFiles/*' -printf '%f\n'
} | sort -u >"$names"

# A suppression pattern as an extended regular expression: "*" is any text, "^" and "$" anchor,
# everything else is itself.
to_regex() {
  local p="$1" out="" c i
  for ((i = 0; i < ${#p}; i++)); do
    c="${p:i:1}"
    case "$c" in
      '*') out+='.*' ;;
      '^') [[ $i -eq 0 ]] && out+='^' || out+='\^' ;;
      '$') [[ $i -eq $((${#p} - 1)) ]] && out+='$' || out+='\$' ;;
      [][\\.+?\(\)\{\}\|]) out+="\\$c" ;;
      *) out+="$c" ;;
    esac
  done
  printf '%s' "$out"
}

line=0
while IFS= read -r rule || [[ -n $rule ]]; do
  line=$((line + 1))
  rule="${rule%%#*}"
  rule="${rule#"${rule%%[![:space:]]*}"}"
  rule="${rule%"${rule##*[![:space:]]}"}"
  [[ -z $rule ]] && continue
  kind="${rule%%:*}"
  pattern="${rule#*:}"
  case "$kind" in
    called_from_lib)
      if grep -qxF "$pattern" "$names"; then fail "$line" "called_from_lib names the project's own $pattern"; fi
      continue
      ;;
    race | deadlock | mutex | signal | thread | race_top) ;;
    *)
      fail "$line" "unknown rule kind $kind"
      continue
      ;;
  esac
  if [[ $pattern == *.so* ]]; then
    fail "$line" "$rule names a whole library: it hides the project's frames that call into it"
    continue
  fi
  if [[ $pattern != ^* ]]; then
    fail "$line" "$rule is a bare name: anchor it at the start of a function of the library (^Namespace::)"
    continue
  fi
  if [[ $pattern =~ ^\^(QArrayData|QTypedArrayData|QArrayDataPointer|QString|QByteArray|QList|QVector|QStringList|QVariant|QHash|QMultiHash|QMap|QMultiMap|QSet|QSharedDataPointer|QExplicitlySharedDataPointer|QSharedPointer|QWeakPointer|QPointer|QImage|QDateTime|QUrl|QJsonValue|QJsonObject|QJsonArray|QJsonDocument)(::|<) ]]; then
    fail "$line" "$rule names Qt's ${BASH_REMATCH[1]}, which holds the project's own data: it hides the project's races on that data"
    continue
  fi
  # The last two parts of the name (before its parameters): a class and its constructor or destructor.
  name="${pattern#^}"
  name="${name%%(*}"
  name="${name%$}"
  member="${name##*::}"
  owner="${name%::*}"
  owner="${owner##*::}"
  owner="${owner%%<*}"
  if [[ $name == *::* && -n $member && ($member == "$owner" || $member == "~$owner") ]]; then
    fail "$line" "$rule names a constructor or destructor, which runs on the project's own objects: it hides the project's races on them"
    continue
  fi
  regex="$(to_regex "$pattern")"
  if match="$(grep -E -m 1 -- "$regex" "$names")"; then
    fail "$line" "$rule matches the project's own $match"
  fi
done <"$supp"
exit "$status"
