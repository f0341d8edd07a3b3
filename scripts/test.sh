#!/usr/bin/env bash
# Builds and runs every test twice: a plain build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of the code
# that works on threads of its own (the picture loader, the mail read-ahead)
# under ThreadSanitizer (the tsan preset picks them). The plain build is also
# used on a real desktop: an X server with a window manager of the lane's own
# (scripts/desktop_check.py).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The window tests draw offscreen: no display is needed, and none is used;
# the desktop lane starts its own.
export QT_QPA_PLATFORM=offscreen
status=0
for preset in plain asan tsan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset" || status=1
  if [ "$preset" = plain ]; then
    # clang-format and clang-tidy, on the plain build's compile commands.
    echo "== lint"
    scripts/lint.sh || status=1
    echo "== desktop (plain build, Xvfb and openbox)"
    timeout 1200 python3 scripts/desktop_check.py --build build || status=1
  fi
done
exit $status
