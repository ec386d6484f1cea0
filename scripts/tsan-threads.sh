#!/usr/bin/env bash
# Builds the thread tests and the physics tests with ThreadSanitizer in a build folder of their
# own and runs the thread tests and the physics work done on the pool; any data race fails the
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/tsan"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=OFF -DVEXO_TSAN=ON >/dev/null
cmake --build "$build" --target test_threads test_physics -j "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cd "$root/tests/threads"
"$build/tests/test_threads" --gtest_brief=1
cd "$root/tests/physics"
VEXO_TEST_DATA="$PWD/data" "$build/tests/test_physics" --gtest_brief=1 \
  --gtest_filter='ParallelNarrowPhaseTest.*:IntegrationTest.*'
