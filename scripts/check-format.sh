#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says;
# with --fix, rewrites the files that are not. Lists the files that differ
# and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format.sh: clang-format is not installed (bash scripts/install-deps.sh)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format for each group of files, as many at once as there are
# cores; a file that differs is named in the warnings it prints.
status=0
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null) || status=$?
mapfile -t differ < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ "$status" -ne 0 ] && [ ${#differ[@]} -eq 0 ]; then
  printf '%s\n' "$report" >&2
  echo "check-format.sh: clang-format failed" >&2
  exit 1
fi
if [ ${#differ[@]} -gt 0 ]; then
  printf 'not laid out as .clang-format says: %s\n' "${differ[@]}" >&2
  echo "check-format.sh: run 'bash scripts/check-format.sh --fix'" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files laid out as .clang-format says"
