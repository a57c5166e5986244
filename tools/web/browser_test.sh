#!/usr/bin/env bash
# Runs tools/web/browser_test.mjs on a built page with Debian's Chromium, installing its one npm
# package (playwright-core, which drives a browser it is given and downloads none) on first use.
#   tools/web/browser_test.sh SITE_DIR [test|smoke]   (pictures and figures in SITE_DIR/../browser)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$(cd "$1" && pwd)"
mode="${2:-test}"
command -v chromium >/dev/null || { echo "browser test: no chromium on PATH (apt-get install chromium)" >&2; exit 1; }
if ! command -v npm >/dev/null; then  # Debian's nodejs comes without it
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends npm
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/browser_test.mjs" "$site" "$(dirname "$site")/browser" "$mode"
