#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only what is missing).
# Usage: tools/deps.sh [play|test]
set -euo pipefail
want=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
      nlohmann-json3-dev libfmt-dev libcli11-dev fonts-dejavu-core)
if [ "${1:-play}" = test ]; then
  want+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick
         mono-mcs mono-runtime clang python3)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
