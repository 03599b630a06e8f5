#!/usr/bin/env bash
# Installs every system package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libasan8 libubsan1  # g++'s sanitizer runtimes, for the sanitized build of the tests
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev libnotify-dev
  libcurl4-openssl-dev nlohmann-json3-dev libssh-dev libbrotli-dev libssl-dev
  libsodium-dev libarchive-dev libgtest-dev brotli minisign
  xvfb xauth xdotool x11-utils dbus dunst
  webkit2gtk-driver chromium openssh-server openssh-client
  fonts-wqy-microhei fonts-noto-color-emoji  # CJK and emoji: the page is in Simplified Chinese
  python3 python3-gi gir1.2-keybinder-3.0 libglib2.0-bin
)
# Node.js may come from another source already (it bundles npm then).
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # Keep the package install from starting a system sshd.
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
