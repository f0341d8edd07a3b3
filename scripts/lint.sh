#!/usr/bin/env bash
# clang-format and clang-tidy over our own code; prints "lint ok" when both
# pass. clang-tidy reads build/compile_commands.json, so run it after the
# plain build (scripts/test.sh does); without one it configures, and the
# generated headers a file includes must be built for that file to check.
# The fixtures under tests/data are inputs kept as found (include cycles,
# odd layouts), and build folders and moc's output are not our code: neither
# tool looks at them.
# A failure of the one does not hide what the other finds.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
git ls-files -z -- '*.cpp' '*.h' ':!:tests/data/**' ':!:build*/**' | xargs -0 clang-format --dry-run -Werror || status=1
[ -f build/compile_commands.json ] || cmake --preset plain >/dev/null
# Only the translation units of src/, app/ and bench/ of this checkout: the
# pattern is anchored at its absolute path, so build/**/moc_*.cpp and
# mocs_compilation.cpp never match. Headers under src/ come in through
# .clang-tidy's HeaderFilterRegex. LINT_JOBS=4 on a shared machine.
if ! out=$(run-clang-tidy -p build -quiet -j "${LINT_JOBS:-$(nproc)}" "^$PWD/(src|app|bench)/" 2>&1); then
  echo "$out"
  status=1
elif grep -E 'warning:|error:' <<<"$out"; then
  status=1
fi
[ "$status" = 0 ] && echo "lint ok"
exit "$status"
