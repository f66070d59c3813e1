#!/usr/bin/env bash
# Installs what is missing, then checks everything:
#   - builds Telvaro with AddressSanitizer and UndefinedBehaviorSanitizer (gcc, warnings are
#     errors) and runs every test: the unit tests headless, the GUI tests each under an Xvfb of
#     their own; then runs the tests that wait on real time, Xvfb, libvlc or the program's start
#     (ctest label `timing`: the GUI, app and playback tests) twice more;
#   - builds the test programs that start threads (ctest label `threads`) with ThreadSanitizer
#     and runs them;
#   - builds the libFuzzer targets with clang (all of src/ through a second compiler, with
#     AddressSanitizer and UndefinedBehaviorSanitizer) and runs each over its seeds;
#   - runs clang-tidy over src/ with the compile commands of a clang configuration (tidy needs
#     nothing of it built) and checks the formatting.
# Every check runs even when an earlier one failed; the summary at the end names the failures
# and says how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

mkdir -p build
times=$PWD/build/test-times.txt
: >"$times"
begin=$SECONDS
# Runs a step and notes how long it took (also from the steps that run in the background).
timed() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '%6d s  %s\n' $((SECONDS - start)) "$name" >>"$times"
  return "$status"
}

host=-DTELVARO_SERVER_HOST=127.0.0.1:18080
configure() {
  cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize "$host" >build/configure-sanitize.log &
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DTELVARO_BUILD_BENCHMARKS=OFF "$host" \
    >build/configure-tsan.log &
  # clang-tidy reads this one's compile commands only.
  CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTELVARO_BUILD_TESTS=OFF -DTELVARO_BUILD_BENCHMARKS=OFF "$host" >build/configure-clang.log &
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTELVARO_FUZZ=ON \
    -DTELVARO_BUILD_TESTS=OFF -DTELVARO_BUILD_BENCHMARKS=OFF "$host" >build/configure-fuzz.log &
  local pid status=0
  for pid in $(jobs -p); do
    wait "$pid" || status=1
  done
  if [ "$status" -ne 0 ]; then
    cat build/configure-*.log >&2
    return 1
  fi
}
timed "configure (sanitize, tsan, clang, fuzz)" configure

timed "build, sanitize" cmake --build build/sanitize
# Only the test programs that run under it, and what they need (the program itself: some of
# them run it).
tsan_tests=$(ctest --test-dir build/tsan -N -L threads | sed -n 's/^ *Test *#[0-9]*: *//p')
# shellcheck disable=SC2086 # one target per word
timed "build, thread sanitizer (tests labelled threads)" \
  cmake --build build/tsan --target telvaro_data telvaro $tsan_tests

failed=()
verdict() {
  if [ "$2" -eq 0 ]; then
    echo "=== $1: passed"
  else
    echo "=== $1: FAILED"
    failed+=("$1")
  fi
}
check() {
  local name=$1 status=0
  shift
  echo "=== $name"
  timed "$name" "$@" || status=$?
  verdict "$name" "$status"
}

# Beside the tests, which spend much of their time waiting on Xvfb and libvlc, run clang-tidy,
# then the fuzz targets' build and their seeds. They run at a lower priority, so the tests get
# the processor whenever they need it, and take both cores once the tests are done; their
# reports are shown at the end.
side_log=build/side-checks.log
side_status=build/side-checks.status
rm -f "$side_status"
side_checks() {
  local tidy=0 fuzz=0
  echo "=== clang-tidy"
  TIDY_JOBS=2 timed "clang-tidy (beside the tests)" ./scripts/tidy.sh build/clang || tidy=$?
  echo "=== fuzz targets"
  if timed "build, fuzz targets with clang (beside the tests)" \
    cmake --build build/fuzz --target fuzzers; then
    timed "fuzz targets over their seeds (beside the tests)" \
      ctest --test-dir build/fuzz/fuzz --output-on-failure -j2 || fuzz=$?
  else
    fuzz=1
  fi
  echo "$tidy $fuzz" >"$side_status"
}
(
  renice -n 10 -p "$BASHPID" >/dev/null
  side_checks
) >"$side_log" 2>&1 &
side_pid=$!

check "tests, sanitize build (all)" ctest --test-dir build/sanitize --output-on-failure -j2
for run in 2 3; do
  check "tests labelled timing, sanitize build, run $run of 3" \
    ctest --test-dir build/sanitize --output-on-failure -j2 -L timing
done
check "tests labelled threads, thread sanitizer build" env \
  TSAN_OPTIONS="suppressions=$PWD/tests/playback/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j2 -L threads

wait "$side_pid" || true
cat "$side_log"
tidy_status=1 fuzz_status=1
read -r tidy_status fuzz_status <"$side_status" || true
verdict "clang-tidy" "$tidy_status"
verdict "fuzz targets (clang build, over their seeds)" "$fuzz_status"
check "formatting" ./scripts/format.sh --check

echo "=== Time per step (the steps marked beside the tests ran alongside them):"
cat "$times"
printf '%6d s  in all\n' $((SECONDS - begin))
if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "All checks passed."
