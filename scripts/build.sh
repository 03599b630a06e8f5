#!/usr/bin/env bash
# Installs what is needed, builds the page and the native program into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
npm ci --no-audit --no-fund --loglevel=error
cmake -S native -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
