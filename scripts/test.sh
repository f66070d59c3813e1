#!/usr/bin/env bash
# Installs what is missing, then checks everything:
#   - builds Telvaro with AddressSanitizer and UndefinedBehaviorSanitizer (gcc, warnings are
#     errors) and runs every test three times in a row: the unit tests headless, the GUI tests
#     under their own Xvfb;
#   - builds everything, tests included, with clang and runs the unit tests of that build;
#   - builds the playback and app tests with ThreadSanitizer and runs them (beside the clang
#     unit tests): the window thread, the player's own thread and libvlc's threads meet there;
#   - runs clang-tidy over src/ (while the tests run) and checks the formatting.
# Every check runs even when an earlier one failed; the summary at the end names the failures.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

host=-DTELVARO_SERVER_HOST=127.0.0.1:18080
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize "$host"
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug "$host"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DTELVARO_BUILD_BENCHMARKS=OFF "$host"
cmake --build build/sanitize
cmake --build build/clang
# Only the test programs that run under it and what they need (the program itself: some of them
# run it).
tsan_tests=$(ninja -C build/tsan -t targets all | sed -n 's/^\(\(playback\|app\)_[A-Za-z0-9]*Test\): phony$/\1/p')
# shellcheck disable=SC2086 # one target per word
cmake --build build/tsan --target telvaro_data telvaro $tsan_tests

failed=()
check() {
  local name=$1
  shift
  echo "=== $name"
  if "$@"; then
    echo "=== $name: passed"
  else
    echo "=== $name: FAILED"
    failed+=("$name")
  fi
}

# clang-tidy takes one core beside the tests, which spend much of their time waiting on Xvfb
# and libvlc; its report is shown once the tests are done.
tidy_log=build/clang-tidy.log
TIDY_JOBS=1 ./scripts/tidy.sh build/clang >"$tidy_log" 2>&1 &
tidy_pid=$!

for run in 1 2 3; do
  check "tests, sanitize build, run $run of 3" ctest --test-dir build/sanitize --output-on-failure -j2
done
# The thread sanitizer's run takes one core beside the clang build's unit tests.
tsan_log=build/tsan-tests.log
TSAN_OPTIONS="suppressions=$PWD/tests/playback/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j1 -R '^(playback|app)_' >"$tsan_log" 2>&1 &
tsan_pid=$!
check "unit tests, clang build" ctest --test-dir build/clang --output-on-failure -j1 -L unit
tsan_status=0
wait "$tsan_pid" || tsan_status=$?
cat "$tsan_log"
check "playback and app tests, thread sanitizer build" test "$tsan_status" -eq 0

tidy_status=0
wait "$tidy_pid" || tidy_status=$?
cat "$tidy_log"
check "clang-tidy" test "$tidy_status" -eq 0
check "formatting" ./scripts/format.sh --check

if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "All checks passed."
