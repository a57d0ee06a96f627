#!/usr/bin/env bash
# Formats every C and C++ source of the tree with the project's .clang-format (clang-format -i).
# With --check, changes nothing and fails when a file is not formatted (the test `clang_format`).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
clang_format="${CLANG_FORMAT:-clang-format}"
cd "$here"

# The tree's sources: build folders (build, build-asan, ...) and hidden folders are not part of it.
mapfile -d '' files < <(find . -mindepth 1 \( -name '.*' -o -name 'build*' \) -prune -o -type f \
    \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 | sort -z)

if [[ "${1:-}" == "--check" ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" --dry-run --Werror
    echo "clang-format: ${#files[@]} files formatted"
else
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" -i
fi
