#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only what is missing).
# Usage: tools/deps.sh [play|test] [--check]
#   --check: install nothing; name every package still missing and exit 1 if there is one.
set -euo pipefail
set_name="${1:-play}"
check_only=false
[ "${2:-}" = --check ] && check_only=true
want=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
      nlohmann-json3-dev libfmt-dev libcli11-dev fonts-dejavu-core)
if [ "$set_name" = test ]; then
  want+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick
         mono-mcs mono-runtime python3
         # The fuzzers: clang with its libFuzzer and sanitizer runtimes (the runtimes are only
         # "recommended" by clang, so a --no-install-recommends install lacks them), and the
         # symbolizer that turns a sanitizer's report into file and line numbers.
         clang libclang-rt-14-dev llvm-14
         # The browser build and its test (tools/web.sh): the compiler, apt-get source's unpacker
         # for the libraries' Debian sources, and the browser with the runtime that drives it.
         emscripten dpkg-dev chromium nodejs)
fi
missing_packages() {
  local p
  for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_packages)
if $check_only; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "tools/deps.sh: missing Debian packages: ${missing[*]}" >&2
    echo "  install them with: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
