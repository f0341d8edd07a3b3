#!/usr/bin/env bash
# One writer creates every file and folder the program makes
# (src/platform/file_writer.*): it opens a folder once and works relative to
# it, so nothing another program plants in a shared folder is followed. Any
# other place in src/ or app/ that creates a file, a folder or a new name
# fails here; the profile's lock file is the one exception.
#   scripts/check-file-writers.sh        the program's sources
#   scripts/check-file-writers.sh ROOT   the src/ and app/ below ROOT
set -u
root=${1:-"$(dirname "$0")/.."}
cd "$root" || exit 2
creating='O_CREAT|O_TMPFILE|\bcreat\(|mkstemp|mkdtemp|\btmpfile\(|ofstream|std::fstream|ios(_base)?::(out|app|trunc)|\bfopen\(|freopen|QSaveFile|QTemporaryFile|QTemporaryDir|(QFile|QIODevice|QIODeviceBase)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)|\bmkdir(at)?\(|mkpath|create_director(y|ies)|copy_file|copy_symlink|(fs|filesystem)::copy\(|create_(hard_link|symlink|directory_symlink)|\bsymlink(at)?\(|\blinkat\(|\bsave\([^&)]'
# The writer itself, the profile's lock (a file that is only ever held),
# and the guard that forbids the calls to system code.
allowed='^src/platform/file_writer\.(h|cpp):|^src/platform/system_guard\.h:[0-9]+:#pragma GCC poison|^app/profile\.cpp:[0-9]+:.*O_RDWR \| O_CREAT \| O_CLOEXEC, 0644'
dirs=()
for d in src app; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -gt 0 ] || { echo "no src/ or app/ under $root"; exit 2; }
# Comment lines name the calls without making them.
if out=$(grep -rnE --include='*.cpp' --include='*.h' "$creating" "${dirs[@]}" |
         grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|\*)' | grep -vE "$allowed"); then
  echo "files or folders made outside the writer (platform/file_writer.h):"; echo "$out"; exit 1
fi
echo "one writer ok"
