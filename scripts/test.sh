#!/usr/bin/env bash
# Installs what is missing, builds Telvaro with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test: the unit tests headless, the GUI tests under their own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DTELVARO_SERVER_HOST=127.0.0.1:18080
cmake --build build/sanitize
cd build/sanitize
ctest --output-on-failure -j2
