#!/usr/bin/env bash
# Builds everything and runs every test: native unit and integration tests,
# the page's unit tests, browser tests in Chromium, and the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export NO_AT_BRIDGE=1 GTK_A11Y=none

# The sanitized build (below) compiles while the other tests run, on the cores they leave idle.
# The page is the one build/ made; the update test's programs are sanitized too.
cmake -S native -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKIN_SANITIZE=ON \
  -DPELKIN_BUILD_PAGE=OFF >/dev/null
setsid nice -n 19 cmake --build build-asan --target native_tests update_test_next >build-asan/build.log 2>&1 &
sanitized_build=$!
trap 'kill -- "-$sanitized_build" 2>/dev/null || true' EXIT

echo "== native tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== page unit tests"
npm test --workspace web --silent

echo "== browser and desktop tests"
dbus-run-session -- node --test --test-concurrency=1 tests/

echo "== native tests and the desktop tests of the native side under AddressSanitizer and UndefinedBehaviorSanitizer"
if ! wait "$sanitized_build"; then
  cat build-asan/build.log
  exit 1
fi
# GLib's own slab allocator would hide GObjects from ASan.
export G_SLICE=always-malloc
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
# The files that drive the native side hardest; a sanitizer report of the program fails its test.
PELKIN_BINARY="$PWD/build-asan/pelkin" dbus-run-session -- node --test --test-concurrency=1 \
  tests/e2e/{foundation,idle-session,shell,ssh,studio,update,work-image,canvas-export,web-process,hand-over-stress}.test.mjs
