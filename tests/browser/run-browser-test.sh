#!/usr/bin/env bash
# Runs the headless Chromium check of the web pages against the given vormelle-tool. Installs playwright-core
# from the lock file when it is missing, and fails clearly (never hangs) when npm cannot reach its registry.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="$1"

if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  echo "Installing playwright-core into $here/node_modules (npm ci)"
  if ! (cd "$here" && timeout 180 env npm_config_fetch_retries=1 npm_config_fetch_timeout=20000 \
        npm ci --no-audit --no-fund --loglevel=error); then
    echo "FAILED: npm ci could not install playwright-core (is the npm registry reachable?)" >&2
    exit 1
  fi
fi
if [ ! -x /usr/bin/chromium ]; then
  echo "FAILED: /usr/bin/chromium is missing (scripts/install-deps installs it)" >&2
  exit 1
fi
exec timeout 240 node "$here/web_pages.test.mjs" "$tool"
