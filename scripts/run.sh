#!/usr/bin/env bash
# Builds everything and starts Pelkin. Without a display it runs on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Pelkin on a virtual X display (Xvfb)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- build/pelkin "$@"
fi
exec build/pelkin "$@"
