#!/usr/bin/env bash
# Installs what is missing, builds Telvaro (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVARO_BUILD_TESTS=OFF \
  -DTELVARO_BUILD_BENCHMARKS=OFF
cmake --build build/release
exec build/release/telvaro/telvaro "$@"
