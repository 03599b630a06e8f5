#!/usr/bin/env bash
# Builds everything and runs every test: native unit and integration tests,
# the page's unit tests, browser tests in Chromium, and the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export NO_AT_BRIDGE=1 GTK_A11Y=none

echo "== native tests"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== page unit tests"
npm test --workspace web --silent

echo "== browser and desktop tests"
dbus-run-session -- node --test --test-concurrency=1 tests/
