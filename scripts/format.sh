#!/usr/bin/env bash
# Formats our C++ sources by the root .clang-format; with --check it changes nothing and fails
# when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
if [ "${1:-}" = "--check" ]; then
  mode=(--dry-run --Werror)
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--check]" >&2
  exit 2
fi

# Only what is tracked: build trees and generated files are not ours to format.
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h' |
  xargs -0 -r -n 32 -P 2 clang-format "${mode[@]}"
