#!/usr/bin/env bash
# Fails when the given program needs a Qt or SDL library at run time.
set -euo pipefail
binary="$1"
needed=$(readelf -d "$binary" | awk '/NEEDED/ {print $5}')
echo "$binary needs: $needed"
if grep -E -i '(libQt|libSDL)' <<<"$needed"; then
  echo "FAIL: the core pulls in a GUI library"
  exit 1
fi
# A real check, not a blank one: the core's own dependencies must show up.
grep -q 'libspdlog' <<<"$needed"
