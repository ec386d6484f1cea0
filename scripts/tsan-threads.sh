#!/usr/bin/env bash
# Builds the thread tests and the physics tests of the work done on the pool with ThreadSanitizer
# in a build folder of their own and runs them; any data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/tsan"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=OFF -DVEXO_TSAN=ON >/dev/null
cmake --build "$build" --target test_threads test_physics_pool -j "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cd "$root/tests/threads"
"$build/tests/test_threads" --gtest_brief=1
cd "$root/tests/physics"
# Both suites must be there: a filter that matches nothing passes.
for suite in ParallelNarrowPhaseTest IntegrationTest; do
  cases="$("$build/tests/test_physics_pool" --gtest_list_tests --gtest_filter="$suite.*")"
  if ! grep -q "^  " <<<"$cases"; then
    echo "tsan-threads: no $suite cases in test_physics_pool" >&2
    exit 1
  fi
done
VEXO_TEST_DATA="$PWD/data" "$build/tests/test_physics_pool" --gtest_brief=1 \
  --gtest_filter='ParallelNarrowPhaseTest.*:IntegrationTest.*'
