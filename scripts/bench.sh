#!/usr/bin/env bash
# Builds everything and prints the benchmark figures. Benchmarks never fail on time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
export NO_AT_BRIDGE=1 GTK_A11Y=none

echo "== desktop: start-up, memory, bridge round trip, serving the page"
dbus-run-session -- node tests/bench/desktop.mjs

echo "== memory: the program's tree at start, after the hand-over and every view; a bare window; Chromium --app"
dbus-run-session -- node tests/bench/memory.mjs

echo "== page: what the login window loads, first paint in Chromium"
node tests/bench/page.mjs

echo "== code view: bytes of its first opening, time to a ready editor in Chromium and in the program"
dbus-run-session -- node tests/bench/code-view.mjs
echo "== canvas: 200 layers in Chromium, dragging one; export of a 4096 × 4096 result"
node tests/bench/canvas.mjs

echo "== chat: a 400 KB reply streamed in 20-byte chunks, parsed as it grows and shown in Chromium"
node tests/bench/chat-stream.mjs

echo "== engine: dh_list_models through the dispatcher; quick commands beside 100 pipeline pollers"
build/tests/bench_engine

echo "== ssh: one metrics round and 20 hosts polled at once against a local sshd, beside the OpenSSH client"
build/tests/bench_ssh

echo "== update: a check against a loopback update server; a whole install of a program-sized package; peak memory against endless replies"
build/tests/bench_update
