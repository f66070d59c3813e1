#!/usr/bin/env bash
# Runs clang-tidy by the root .clang-tidy over every source file in src/, with the compile
# commands of the given build tree (default build/clang). Fails on any finding. The tree only
# needs to be configured: no source of src/ includes a generated file.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/clang}
jobs=${TIDY_JOBS:-2}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure that build first" >&2
  exit 2
fi

git ls-files -z -- 'src/*.cpp' |
  xargs -0 -r -n 4 -P "$jobs" clang-tidy --quiet -p "$build" 2> >(grep -v ' warnings generated\.$' >&2)
